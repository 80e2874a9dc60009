#include "store/queryresult.h"

#include <QSqlRecord>
#include <algorithm>
#include <optional>

#include "core/apperror.h"

namespace {
constexpr int kPageSize = 256;
constexpr std::size_t kMaxCachedPages = 64;
// Beyond this many changed groups one pass over the table costs less than a lookup for each.
constexpr std::size_t kMaxRereadGroups = 64;

// SQLite's order of stored values (no value, numbers, texts, blobs; texts by their UTF-8
// bytes), which the grouped statements sort their keys in.
int storageClass(const QVariant& v) {
    if (v.isNull()) return 0;
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            return 1;
        case QMetaType::QByteArray:
            return 3;
        default:
            return 2;
    }
}

int compareStored(const QVariant& a, const QVariant& b) {
    const int ca = storageClass(a), cb = storageClass(b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
    if (ca == 1) {
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const QByteArray x = ca == 2 ? a.toString().toUtf8() : a.toByteArray();
    const QByteArray y = cb == 2 ? b.toString().toUtf8() : b.toByteArray();
    return x < y ? -1 : x > y ? 1 : 0;
}
}  // namespace

QueryResult::QueryResult(Database& db, const NamedQuery& query, QObject* parent)
    : QObject(parent), db_(db), query_(query) {}

void QueryResult::close() {
    clearRows();
    columnNames_.clear();  // a file put in place may order the table's columns otherwise
    columnKinds_.clear();
}

void QueryResult::clearRows() {
    open_ = false;
    rowCount_ = 0;
    current_ = -1;
    pages_.clear();
    lastKeys_.clear();
    whole_.clear();
    changedGroups_.clear();
}

void QueryResult::addViewer(std::function<bool()> isOnView) {
    viewers_.push_back(std::move(isOnView));
}

bool QueryResult::onView() const {
    return viewers_.empty() ||
           std::any_of(viewers_.begin(), viewers_.end(), [](const auto& v) { return v(); });
}

void QueryResult::markStale(const Params& params, bool thenLast) {
    stale_ = true;
    staleParams_ = params;
    staleThenLast_ = thenLast;
}

void QueryResult::markGroupsChanged(const std::vector<QVariant>& keys, bool thenLast) {
    if (!open_ || stale_ || query_.groupText.isEmpty()) {
        markStale(params_, thenLast);
        return;
    }
    // A group changed again before it was shown is read once: many days of one month count once.
    for (const QVariant& key : keys) {
        const bool known =
            std::any_of(changedGroups_.begin(), changedGroups_.end(),
                        [&](const QVariant& k) { return compareStored(k, key) == 0; });
        if (!known) changedGroups_.push_back(key);
    }
    if (changedGroups_.size() > kMaxRereadGroups) {
        markStale(params_, thenLast);
        return;
    }
    staleThenLast_ = thenLast;
}

void QueryResult::reopenIfStale() {
    if (!isStale()) return;
    const bool thenLast = staleThenLast_;
    if (stale_) {
        const Params params = staleParams_;  // open() clears the stale state
        open(params);
    } else {
        rereadGroups();
    }
    if (thenLast) last();
}

void QueryResult::rereadGroups() {
    std::vector<QVariant> keys;
    keys.swap(changedGroups_);
    for (const QVariant& key : keys) {
        Param group(QStringLiteral("group"), 0);
        group.value = key;  // the key as stored
        QSqlQuery& q = db_.run(query_.groupText, {group});
        std::optional<Row> fresh;
        if (q.next()) {
            fresh.emplace(columnNames_.size());
            for (int c = 0; c < columnCount(); ++c) (*fresh)[c] = q.value(c);
        }
        q.finish();
        // The rows are in key order: the group's row is where its key belongs.
        int at = 0;
        for (int count = whole_.size(); count > 0;) {
            const int half = count / 2;
            if (compareStored(whole_.value(at + half, 0), key) < 0) {
                at += half + 1;
                count -= half + 1;
            } else {
                count = half;
            }
        }
        const bool present = at < whole_.size() && compareStored(whole_.value(at, 0), key) == 0;
        if (present && fresh)
            whole_.replace(at, *fresh);
        else if (present)
            whole_.erase(at);
        else if (fresh)
            whole_.insert(at, *fresh);
    }
    rowCount_ = whole_.size();
    current_ = rowCount_ > 0 ? 0 : -1;
    emit reopened();
}

void QueryResult::open(const Params& params) {
    clearRows();
    stale_ = false;
    params_ = params;
    Params firstParams = params_;
    if (paged()) firstParams.emplace_back(QStringLiteral("zz_limit"), kPageSize);
    // A paged result reads its first page now, which also tells the column names; a small one
    // is read whole.
    QSqlQuery& q = db_.run(paged() ? query_.pages.first : query_.text, firstParams);
    // The names and kinds of the columns, once: the same statement on the same file gives the
    // same columns every time. A paged result's rowid, read last, is not one of them.
    if (columnNames_.empty()) {
        const QSqlRecord record = q.record();
        rowWidth_ = record.count();
        const int shown = paged() ? rowWidth_ - 1 : rowWidth_;
        for (int c = 0; c < shown; ++c) {
            columnNames_.push_back(record.fieldName(c).trimmed());
            columnKinds_.push_back(query_.kindOf(columnNames_.back()));
        }
        keyColumns_.clear();
        for (const QString& key : query_.pages.keys)
            keyColumns_.push_back(key == u"zz_row" ? rowWidth_ - 1 : columnIndex(key));
    }
    std::vector<Row> rows;
    whole_ = CompactRows(rowWidth_);
    while (q.next()) {
        if (paged())
            rows.push_back(rowOf(q));
        else
            whole_.append(rowOf(q));
    }
    q.finish();
    whole_.squeeze();
    int count = paged() ? static_cast<int>(rows.size()) : whole_.size();
    if (paged()) {
        if (count == kPageSize)
            rememberLastKeys(0, [&](int c) { return rows.back()[static_cast<std::size_t>(c)]; });
        pages_.emplace(0, std::move(rows));
        if (count == kPageSize) {
            QSqlQuery& counted = db_.run(query_.countText, params_);
            count = counted.next() ? counted.value(0).toInt() : 0;
            counted.finish();
        }
    }
    rowCount_ = count;
    open_ = true;
    current_ = rowCount_ > 0 ? 0 : -1;
    emit reopened();  // followers read the new current row from it
}

void QueryResult::rememberLastKeys(int page, const std::function<QVariant(int)>& valueAt) const {
    // The page after one whose keys are not known is read from further back.
    Row keys;
    for (const int c : keyColumns_) {
        keys.push_back(valueAt(c));
        if (keys.back().isNull()) return;
    }
    lastKeys_[page] = std::move(keys);
}

QueryResult::Row QueryResult::rowOf(QSqlQuery& q) const {
    Row r(static_cast<std::size_t>(rowWidth_));
    for (int c = 0; c < rowWidth_; ++c) r[c] = q.value(c);
    return r;
}

int QueryResult::columnIndex(const QString& name) const {
    const QString wanted = name.trimmed();
    for (std::size_t c = 0; c < columnNames_.size(); ++c)
        if (columnNames_[c].compare(wanted, Qt::CaseInsensitive) == 0) return static_cast<int>(c);
    return -1;
}

void QueryResult::fetchPage(int page) const {
    if (pages_.size() >= kMaxCachedPages) pages_.clear();
    // The nearest page before whose last row is known; the rows after it are read forward from
    // there, so a jump costs the rows jumped over once and every page after it is a seek.
    int known = page - 1;
    while (known >= 0 && !lastKeys_.contains(known)) --known;
    Params pageParams = params_;
    pageParams.emplace_back(QStringLiteral("zz_limit"), (page - known) * kPageSize);
    if (known < 0) {
        readPages(query_.pages.first, pageParams, 0, page);
    } else {
        const Row& keys = lastKeys_.at(known);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            Param key(QStringLiteral("after_%1").arg(k), 0);
            key.value = keys[k];
            pageParams.push_back(std::move(key));
        }
        readPages(query_.pages.after, pageParams, known + 1, page);
    }
    // Rows the order's comparison could not place (a file's odd values) are still shown: the
    // page is then counted out from the first row.
    const auto expected =
        static_cast<std::size_t>(std::min(kPageSize, rowCount_ - page * kPageSize));
    if (pages_[page].size() < expected) {
        Params offsetParams = params_;
        offsetParams.emplace_back(QStringLiteral("zz_limit"), kPageSize);
        offsetParams.emplace_back(QStringLiteral("zz_offset"), page * kPageSize);
        pages_.erase(page);
        readPages(query_.pages.offset, offsetParams, page, page);
    }
}

void QueryResult::readPages(const QString& text, const Params& params, int from, int wanted) const {
    QSqlQuery& q = db_.run(text, params);
    std::vector<Row> rows;
    rows.reserve(kPageSize);
    for (int i = 0; q.next(); ++i) {
        const int page = from + i / kPageSize;
        if (page == wanted) rows.push_back(rowOf(q));
        if (i % kPageSize == kPageSize - 1)
            rememberLastKeys(page, [&](int c) { return q.value(c); });
    }
    q.finish();
    pages_[wanted] = std::move(rows);
}

const QueryResult::Row& QueryResult::pagedRow(int index) const {
    static const Row kEmpty;
    const int page = index / kPageSize;
    auto it = pages_.find(page);
    if (it == pages_.end()) {
        fetchPage(page);
        it = pages_.find(page);
        if (it == pages_.end()) return kEmpty;
    }
    const auto offset = static_cast<std::size_t>(index % kPageSize);
    return offset < it->second.size() ? it->second[offset] : kEmpty;
}

void QueryResult::eachRow(const std::vector<int>& columns,
                          const std::function<void(const std::vector<QVariant>&)>& visit) const {
    if (!open_) return;
    std::vector<QVariant> values(columns.size());
    auto valid = [&](int c) { return c >= 0 && c < columnCount(); };
    if (!paged()) {
        for (int r = 0; r < whole_.size(); ++r) {
            for (std::size_t i = 0; i < columns.size(); ++i)
                values[i] = valid(columns[i]) ? whole_.value(r, columns[i]) : QVariant();
            visit(values);
        }
        return;
    }
    QSqlQuery& q = db_.run(query_.text, params_);
    while (q.next()) {
        for (std::size_t i = 0; i < columns.size(); ++i)
            values[i] = valid(columns[i]) ? q.value(columns[i]) : QVariant();
        visit(values);
    }
    q.finish();
}

QVariant QueryResult::value(int rowIndex, int column) const {
    if (!open_ || rowIndex < 0 || rowIndex >= rowCount_ || column < 0 || column >= columnCount())
        return {};
    if (!paged()) return whole_.value(rowIndex, column);
    const Row& r = pagedRow(rowIndex);
    return static_cast<std::size_t>(column) < r.size() ? r[column] : QVariant();
}

QString QueryResult::text(int rowIndex, int column) const {
    if (column < 0 || column >= columnCount()) return {};
    return textforms::textOf(columnKinds_[column], value(rowIndex, column));
}

QString QueryResult::text(int rowIndex, const QString& columnName) const {
    const int column = columnIndex(columnName);
    if (open_ && column < 0)
        throw AppError(QStringLiteral("フィールド '%1' が見つかりません").arg(columnName));
    return text(rowIndex, column);
}

QString QueryResult::currentText(const QString& columnName) const {
    return text(current_, columnName);
}

void QueryResult::setCurrent(int r) {
    if (r == current_) return;
    current_ = r;
    emit currentRowChanged(current_);
}

void QueryResult::first() { setCurrent(rowCount_ > 0 ? 0 : -1); }
void QueryResult::next() {
    if (current_ + 1 < rowCount_) setCurrent(current_ + 1);
}
void QueryResult::last() { setCurrent(rowCount_ - 1); }
void QueryResult::moveTo(int r) {
    if (rowCount_ == 0) return setCurrent(-1);
    setCurrent(std::clamp(r, 0, rowCount_ - 1));
}

#include "store/queryresult.h"

#include <QSqlRecord>
#include <algorithm>

#include "store/apperror.h"

namespace {
constexpr int kPageSize = 256;
constexpr std::size_t kMaxCachedPages = 64;
}  // namespace

QueryResult::QueryResult(Database& db, const NamedQuery& query, QObject* parent)
    : QObject(parent),
      db_(db),
      query_(query),
      pageText_(
          QStringLiteral("SELECT * FROM (%1) LIMIT :zz_limit OFFSET :zz_offset").arg(query.text)) {}

void QueryResult::close() {
    open_ = false;
    rowCount_ = 0;
    current_ = -1;
    pages_.clear();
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

void QueryResult::reopenIfStale() {
    if (!stale_) return;
    const Params params = staleParams_;  // open() clears the stale state
    const bool thenLast = staleThenLast_;
    open(params);
    if (thenLast) last();
}

void QueryResult::open(const Params& params) {
    close();
    stale_ = false;
    params_ = params;
    const bool paged = !query_.countText.isEmpty();
    Params firstParams = params_;
    if (paged) {
        firstParams.emplace_back(QStringLiteral("zz_limit"), kPageSize);
        firstParams.emplace_back(QStringLiteral("zz_offset"), 0);
    }
    // A paged result reads its first page now, which also tells the column names; a small one
    // is read whole.
    QSqlQuery& q = db_.run(paged ? pageText_ : query_.text, firstParams);
    const QSqlRecord record = q.record();
    columnNames_.clear();
    columnKinds_.clear();
    for (int c = 0; c < record.count(); ++c) {
        columnNames_.push_back(record.fieldName(c).trimmed());
        columnKinds_.push_back(query_.kindOf(columnNames_.back()));
    }
    int rows = 0;
    std::vector<Row> page;
    while (q.next()) {
        Row r(columnNames_.size());
        for (int c = 0; c < record.count(); ++c) r[c] = q.value(c);
        page.push_back(std::move(r));
        if (!paged && page.size() == static_cast<std::size_t>(kPageSize)) {
            pages_.emplace(rows / kPageSize, std::move(page));
            page.clear();
        }
        ++rows;
    }
    q.finish();
    if (paged)
        pages_.emplace(0, std::move(page));
    else if (!page.empty() || rows == 0)
        pages_.emplace(rows / kPageSize, std::move(page));
    if (paged && rows == kPageSize) {
        QSqlQuery& count = db_.run(query_.countText, params_);
        rows = count.next() ? count.value(0).toInt() : 0;
        count.finish();
    }
    rowCount_ = rows;
    open_ = true;
    current_ = rowCount_ > 0 ? 0 : -1;
    emit reopened();  // followers read the new current row from it
}

int QueryResult::columnIndex(const QString& name) const {
    const QString wanted = name.trimmed();
    for (std::size_t c = 0; c < columnNames_.size(); ++c)
        if (columnNames_[c].compare(wanted, Qt::CaseInsensitive) == 0) return static_cast<int>(c);
    return -1;
}

void QueryResult::fetchPage(int page) const {
    if (query_.countText.isEmpty()) return;  // read whole at open
    if (pages_.size() >= kMaxCachedPages) pages_.clear();
    Params pageParams = params_;
    pageParams.emplace_back(QStringLiteral("zz_limit"), kPageSize);
    pageParams.emplace_back(QStringLiteral("zz_offset"), page * kPageSize);
    QSqlQuery& q = db_.run(pageText_, pageParams);
    std::vector<Row> rows;
    rows.reserve(kPageSize);
    const int columns = columnCount();
    while (q.next()) {
        Row r(columns);
        for (int c = 0; c < columns; ++c) r[c] = q.value(c);
        rows.push_back(std::move(r));
    }
    q.finish();
    pages_[page] = std::move(rows);
}

const QueryResult::Row& QueryResult::row(int index) const {
    const int page = index / kPageSize;
    auto it = pages_.find(page);
    static const Row kEmpty;
    if (it == pages_.end()) {
        fetchPage(page);
        it = pages_.find(page);
        if (it == pages_.end()) return kEmpty;
    }
    const auto offset = static_cast<std::size_t>(index % kPageSize);
    return offset < it->second.size() ? it->second[offset] : kEmpty;
}

QVariant QueryResult::value(int rowIndex, int column) const {
    if (!open_ || rowIndex < 0 || rowIndex >= rowCount_ || column < 0 || column >= columnCount())
        return {};
    const Row& r = row(rowIndex);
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

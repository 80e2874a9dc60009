// CSV files read into days: the program's own export, other programs' exports and spreadsheets.
#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <array>
#include <set>

#include "core/apperror.h"
#include "imports/cellvalues.h"
#include "imports/csvrecords.h"
#include "imports/importsources.h"

namespace imports {

namespace {
// Between the memos of a day's rows, where a sheet writes several, and the most a day's memo
// holds (as the memo box does).
const QString kMemoJoint = QStringLiteral(" / ");
constexpr qsizetype kMaxMemoLength = 1000000;
// Most cells have no space around them: those are their own trimmed form, with no call.
QStringView trimmed(QStringView text) {
    if (text.isEmpty() || (!text.front().isSpace() && !text.back().isSpace())) return text;
    return text.trimmed();
}

QString dayText(const QDate& day) { return day.toString(QStringLiteral("yyyy/MM/dd")); }

// A value of a day and the row that gave it.
template <typename T>
struct Given {
    T value{};
    int row = 0;
    QTime at;
};

// Whether a reading at next replaces the one kept: the later by time, else the later row.
bool laterReading(const QTime& kept, const QTime& next) {
    return !(kept.isValid() && next.isValid() && next < kept);
}

// What the rows of one day have given so far.
struct DayValues {
    std::map<QString, Given<qint64>> stepsBySource;  // daily: the source's last row; else a sum
    std::optional<Given<Decimal4>> weight, bodyFat;
    std::optional<Given<QString>> memo;
    QSet<QString> joinedMemos;  // a day of parts: each memo once, however many rows repeat it
    std::optional<QDateTime> registeredAt;
    QString problem;
    qint64 rows = 0;
    qint64 stepRows = 0;  // rows whose steps are in a sum
    int firstRow = 0;
};

enum class Field { Steps, Weight, BodyFat };

QString fieldName(Field field) {
    switch (field) {
        case Field::Steps:
            return QStringLiteral("歩数");
        case Field::Weight:
            return QStringLiteral("体重");
        case Field::BodyFat:
            return QStringLiteral("体脂肪率");
    }
    return {};
}

// The unit of a value column, from its header; a unit its quantity cannot have is refused.
Unit headerUnit(const CsvLayout& layout, int column, Quantity quantity) {
    if (column < 0) return kKilograms;
    const QString header = layout.header.value(column);
    QString unknown;
    const auto unit = unitOfHeader(header, quantity, kKilograms, &unknown);
    if (!unit)
        throw AppError(
            QStringLiteral("見出しの %1 の列 %2 の単位 %3 は読めません (%4)")
                .arg(fieldName(quantity == Quantity::Weight ? Field::Weight : Field::BodyFat),
                     quotedValue(header), quotedValue(unknown),
                     quantity == Quantity::Weight
                         ? QStringLiteral("kg、lb、g のどれかにしてください")
                         : QStringLiteral("% にしてください")));
    return *unit;
}

// Samsung Health's row of all sources, the day's total with what two devices counted of the same
// walk counted once: source_type -2 in the step trend, the device "VfS0qUERdZ" in the pedometer's
// day summary (the same in every account's export: it names no device of the user's).
bool isAllSourcesRow(const QString& source) { return source == u"-2" || source == u"VfS0qUERdZ"; }

// The day's steps: of its sources, the all-sources row where there is one, else the largest.
std::pair<qint64, QString> stepsOfDay(const DayValues& d, bool intervals) {
    auto best = d.stepsBySource.begin();
    const auto all = std::find_if(d.stepsBySource.begin(), d.stepsBySource.end(),
                                  [](const auto& source) { return isAllSourcesRow(source.first); });
    if (all != d.stepsBySource.end()) {
        best = all;
    } else {
        for (auto it = d.stepsBySource.begin(); it != d.stepsBySource.end(); ++it)
            if (it->second.value > best->second.value) best = it;
    }
    QStringList origin;
    if (intervals && d.stepRows > 1) origin << QStringLiteral("%1 行の合計").arg(d.stepRows);
    if (d.stepsBySource.size() > 1)
        origin << (all != d.stepsBySource.end()
                       ? QStringLiteral("%1 ソースのうち全記録元の合計の行")
                       : QStringLiteral("%1 ソースのうち多い方"))
                      .arg(d.stepsBySource.size());
    return {best->second.value, origin.join(QStringLiteral("、"))};
}
}  // namespace

SourceRead readCsv(const Input& input, const CsvLayout& layout, const Progress& progress) {
    const QString& path = input.name;
    const CsvColumns& c = layout.columns;
    if (!layout.ambiguous.isEmpty())
        throw AppError(QStringLiteral("%1 の見出し (%2 行目): %3")
                           .arg(path)
                           .arg(layout.headerLine)
                           .arg(layout.ambiguous.join(QStringLiteral("。"))));
    if (c.date < 0)
        throw AppError(QStringLiteral("%1 の見出し (%2 行目) に日付の列が見つかりません。%3")
                           .arg(path)
                           .arg(layout.headerLine)
                           .arg(knownFormats()));
    if (c.steps < 0 && c.weight < 0 && c.bodyFat < 0 && !layout.ownExport)
        throw AppError(
            QStringLiteral("%1 の見出し (%2 行目: %3) に歩数・体重・体脂肪率の列が見つかりません")
                .arg(path)
                .arg(layout.headerLine)
                .arg(quotedValue(layout.header.join(u','))));
    const Unit weightUnit = headerUnit(layout, c.weight, Quantity::Weight);
    const Unit fatUnit = headerUnit(layout, c.bodyFat, Quantity::BodyFat);
    CsvRecords records(input, layout.encoding, layout.separator);
    for (int line = 1; line <= layout.headerLine; ++line) records.next();  // the header and above
    const bool decimalComma = layout.separator != u',';
    SourceRead read;
    read.notes << layoutNote(layout);
    std::map<QDate, DayValues> days;
    // The rows of a day mostly follow one another: the day last found is looked at first.
    std::map<QDate, DayValues>::iterator lastDay = days.end();
    QString lastDateText;
    std::optional<CellDay> lastDate;
    bool lastDateHasTime = false;       // kept with the date: asking its time is a call every row
    Given<qint64>* daySteps = nullptr;  // the last day's steps, when no column names sources
    std::optional<bool> intervals;      // decided by the first dated row
    const int lastColumnRead = std::max({c.date, c.steps, c.weight, c.bodyFat, c.memo,
                                         c.registeredAt, c.time, c.sourceType, c.utcOffset});
    if (c.time >= 0) intervals = true;
    bool afterBlank = false;
    int blocks = 0;  // titles and headers of a sheet's later blocks, passed over
    while (const std::vector<QStringView>* fields = records.nextViews()) {
        const int row = records.record();
        if (progress && row % 4096 == 0 && !progress(records.position(), records.size()))
            throw Cancelled{};
        const std::vector<QStringView>& f = *fields;
        if (std::all_of(f.begin(), f.end(), [](QStringView v) { return trimmed(v).isEmpty(); })) {
            afterBlank = true;  // a blank row is no row
            continue;
        }
        auto field = [&](int column) {
            return column >= 0 && static_cast<std::size_t>(column) < f.size()
                       ? f[static_cast<std::size_t>(column)]
                       : QStringView();
        };
        auto cell = [&](int column) { return trimmed(field(column)); };
        // A file of many rows a day writes each day's date on every row: read once a day.
        const QStringView dateText = cell(c.date);
        if (c.utcOffset >= 0) {
            lastDate = dayAtOffset(dateText, cell(c.utcOffset));  // each row its own offset
            lastDateHasTime = lastDate.has_value();
        } else if (dateText != lastDateText) {
            lastDateText = dateText.toString();
            lastDate = readCellDay(dateText, layout.zone);
            lastDateHasTime = lastDate && lastDate->at.isValid();
        }
        std::optional<CellDay> when = lastDate;
        if (when && c.time >= 0) {
            const auto at = readCellTime(cell(c.time));
            if (!at || lastDateHasTime)
                when.reset();
            else if (layout.zone == WrittenZone::Local)
                when->at = *at;  // the day as written, at its time
            else
                when = combinedDay(when->day, *at, layout.zone);
        }
        // After a blank line, lines without a day: a sheet's next block (a title such as 第2週,
        // the same header again), read on after them as lines above a header are; or another
        // table, with a header of its own (a dashboard's export holds several), where the
        // reading ends.
        if (afterBlank && !when && read.rowsRead > 0) {
            const auto filled = std::count_if(f.begin(), f.end(),
                                              [](QStringView v) { return !trimmed(v).isEmpty(); });
            const bool sameHeader = static_cast<qsizetype>(f.size()) >= layout.header.size() &&
                                    std::equal(layout.header.begin(), layout.header.end(),
                                               f.begin(), [](const QString& name, QStringView v) {
                                                   return name.trimmed() == trimmed(v);
                                               });
            if (sameHeader || filled <= 1) {
                if (blocks++ < kKeptReasons)
                    read.notes << QStringLiteral("%1 行目は次のまとまりの%2のため、読み飛ばします")
                                      .arg(row)
                                      .arg(sameHeader ? QStringLiteral("見出し")
                                                      : QStringLiteral("表題"));
                continue;  // still after the blank: a title may come before the header
            }
            read.notes << QStringLiteral("%1 行目から後は別の表のため、読みません").arg(row);
            break;
        }
        afterBlank = false;
        ++read.rowsRead;
        if (!when) {
            const QString written = c.time >= 0
                                        ? cell(c.date).toString() + u' ' + cell(c.time).toString()
                                        : cell(c.date).toString();
            read.undatedRows.add(
                QStringLiteral("%1 行目: 日付 %2 を読めません").arg(row).arg(quotedValue(written)));
            continue;
        }
        if (!intervals) intervals = when->at.isValid();
        if (lastDay == days.end() || lastDay->first != when->day) {
            const auto [found, added] = days.try_emplace(when->day);
            if (added && days.size() > kMaxDays)
                throw AppError(QStringLiteral("%1 の日数が多すぎるため読めません (%2 日まで)")
                                   .arg(path)
                                   .arg(kMaxDays));
            lastDay = found;
            daySteps = nullptr;
        }
        DayValues& d = lastDay->second;
        if (++d.rows == 1) d.firstRow = row;
        // More fields than the header names (an unquoted "8,123"), or too few to reach a column
        // read: the row's values stand at other places than their names, so none is the day's.
        std::size_t given = f.size();
        while (given > 0 && trimmed(f[given - 1]).isEmpty()) --given;
        if (given > static_cast<std::size_t>(layout.header.size()) ||
            f.size() <= static_cast<std::size_t>(lastColumnRead)) {
            d.problem = QStringLiteral(
                            "%1 行目: 値が %2 個あり、見出しの %3 列と合いません "
                            "(引用符のない桁区切りなど)")
                            .arg(row)
                            .arg(given)
                            .arg(layout.header.size());
            continue;
        }
        auto problem = [&](Field which, QStringView text) {
            d.problem = QStringLiteral("%1 行目: %2 %3 を読めません")
                            .arg(row)
                            .arg(fieldName(which), quotedValue(text.toString()));
        };
        if (const QStringView text = cell(c.steps); !isNoValue(text)) {
            if (const auto count = readCellSteps(text)) {
                // Without a source column a day has one source: looked up on its first row.
                bool first = false;
                if (c.sourceType >= 0 || !daySteps) {
                    const auto [kept, added] = d.stepsBySource.try_emplace(
                        c.sourceType >= 0 ? cell(c.sourceType).toString() : QString());
                    daySteps = &kept->second;
                    first = added;
                }
                Given<qint64>& steps = *daySteps;
                if (*intervals) {
                    if (steps.value > kMaxStoredCount - *count)
                        d.problem = QStringLiteral("歩数の合計が大きすぎます");
                    else
                        steps.value += *count;
                    ++d.stepRows;
                    steps.row = row;
                } else if (first || laterReading(steps.at, when->at)) {
                    steps = {*count, row, when->at};
                }
            } else {
                problem(Field::Steps, text);
            }
        }
        auto measure = [&](int column, std::optional<Given<Decimal4>>& target, Quantity quantity,
                           Unit unit) {
            const QStringView text = cell(column);
            if (isNoValue(text)) return;
            const auto value = readCellQuantity(text, quantity, decimalComma, unit);
            if (!value) {
                problem(quantity == Quantity::Weight ? Field::Weight : Field::BodyFat, text);
                return;
            }
            if (!target || laterReading(target->at, when->at))
                target = Given<Decimal4>{*value, row, when->at};
        };
        if (c.weight >= 0) measure(c.weight, d.weight, Quantity::Weight, weightUnit);
        if (c.bodyFat >= 0) measure(c.bodyFat, d.bodyFat, Quantity::BodyFat, fatUnit);
        if (c.memo >= 0) {
            // As written, spaces and all: the user's own words. A day of readings takes its
            // latest row's, as it does their values; a day of parts (rows with times summed)
            // takes each part's memo, in their order.
            const QString memo = field(c.memo).toString();
            if (!d.memo || layout.ownExport || (!*intervals && !memo.isEmpty()) ||
                d.memo->value.isEmpty()) {
                d.memo = Given<QString>{memo, row, {}};
            } else if (*intervals && !memo.isEmpty() && memo != d.memo->value &&
                       !d.joinedMemos.contains(memo)) {
                if (d.joinedMemos.isEmpty()) d.joinedMemos.insert(d.memo->value);
                if (d.memo->value.size() + kMemoJoint.size() + memo.size() > kMaxMemoLength)
                    d.problem = QStringLiteral("%1 行目: この日のメモが長すぎます (%2 文字まで)")
                                    .arg(row)
                                    .arg(kMaxMemoLength);
                else
                    d.memo->value += kMemoJoint + memo;
                d.joinedMemos.insert(memo);
            }
        }
        if (layout.ownExport) {
            const QString at = cell(c.registeredAt).toString();
            for (const char* format : {"yyyy/MM/dd H:mm:ss", "yyyy/MM/dd"}) {
                const QDateTime registered = QDateTime::fromString(at, QString::fromLatin1(format));
                if (registered.isValid()) d.registeredAt = registered;
            }
        }
    }
    if (!records.decodedCleanly())
        read.notes << QStringLiteral(
            "文字コードに合わない文字がありました。文字コードの指定を確かめてください");

    const bool summed = intervals.value_or(false);
    if (summed)
        read.notes << QStringLiteral(
            "行に時刻があるため、歩数は日ごとの合計です。体重と体脂肪率はその日の最後の測定です");
    else if (c.weight >= 0 || c.bodyFat >= 0)
        read.notes << QStringLiteral("体重と体脂肪率は、同じ日に複数あればその日の最後の測定です");
    for (const auto& [day, d] : days) {
        SourceDay& out = read.days[day];
        out.problem = d.problem;
        // The rows whose values the day takes; the others are replaced by them.
        std::set<int> used;
        if (!d.stepsBySource.empty()) {
            const auto [steps, origin] = stepsOfDay(d, summed);
            out.steps = steps;
            out.origin = origin;
            if (summed)
                used.insert(-1);  // every row of a sum is used; they count as one below
            else
                for (const auto& [source, given] : d.stepsBySource) used.insert(given.row);
        }
        if (d.weight) {
            out.weightKg = d.weight->value;
            used.insert(d.weight->row);
        }
        if (d.bodyFat) {
            out.bodyFatPercent = d.bodyFat->value;
            used.insert(d.bodyFat->row);
        }
        if (d.memo) {
            out.memo = d.memo->value;
            if (!summed) used.insert(d.memo->row);  // a sum's parts are counted as its rows
        }
        out.registeredAt = d.registeredAt;
        // With a source column, only the chosen source's row makes the day.
        const qint64 making =
            summed ? static_cast<qint64>(used.size()) + std::max<qint64>(d.stepRows - 1, 0)
            : c.sourceType >= 0 && !d.stepsBySource.empty() ? 1
                                                            : static_cast<qint64>(used.size());
        const qint64 replaced = d.rows - std::max<qint64>(making, 1);
        if (replaced > 0)
            read.replacedRows.add(
                QStringLiteral("%1: %2 行のうち %3 行は、同じ日のほかの行 (%4) の値を使います")
                    .arg(dayText(day))
                    .arg(d.rows)
                    .arg(replaced)
                    .arg(c.sourceType >= 0
                             ? QStringLiteral("全記録元の合計か、歩数が最も多い記録元")
                             : QStringLiteral("時刻が後の行、または後の行")),
                replaced);
    }
    return read;
}

}  // namespace imports

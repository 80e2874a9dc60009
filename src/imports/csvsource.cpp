// CSV files read into days: the program's own export, other programs' exports and spreadsheets.
#include <QDateTime>
#include <algorithm>
#include <tuple>

#include "imports/cellvalues.h"
#include "imports/csvrecords.h"
#include "imports/importsources.h"
#include "store/apperror.h"

namespace imports {

namespace {
QString dayText(const QDate& day) { return day.toString(QStringLiteral("yyyy/MM/dd")); }

// The row that gives a day its values so far, and why it wins over another row of the day.
struct DayRow {
    int row = 0;
    QTime at;
    bool allSources = false;
    qint64 steps = -1;
};

// Whether the next row of a day takes the day's place, and the reason given for the row that
// does not.
std::pair<bool, QString> nextWins(const DayRow& kept, const DayRow& next, bool perSource) {
    if (perSource) {
        if (kept.allSources != next.allSources)
            return {next.allSources, QStringLiteral("全記録元の合計の行")};
        if (!next.allSources)
            return {next.steps > kept.steps, QStringLiteral("歩数が最も多い記録元の行")};
    }
    if (kept.at.isValid() && next.at.isValid() && next.at < kept.at)
        return {false, QStringLiteral("時刻が後の行")};
    if (kept.at.isValid() && next.at.isValid() && next.at > kept.at)
        return {true, QStringLiteral("時刻が後の行")};
    return {true, QStringLiteral("後の行")};
}
}  // namespace

SourceRead readCsv(const QString& path, const CsvLayout& layout, const Progress& progress) {
    const CsvColumns& c = layout.columns;
    if (c.date < 0)
        throw AppError(QStringLiteral("\"%1\" の見出し (%2 行目) に日付の列が見つかりません。%3")
                           .arg(path)
                           .arg(layout.headerLine)
                           .arg(knownFormats()));
    CsvRecords records(path, layout.encoding, layout.separator);
    for (int line = 1; line <= layout.headerLine; ++line) records.next();  // the header and above
    const bool perSource = c.sourceType >= 0;
    const bool decimalComma = layout.separator != u',';
    SourceRead read;
    read.notes << layoutNote(layout);
    std::map<QDate, DayRow> rowOfDay;
    bool afterBlank = false;
    while (const std::optional<QStringList> fields = records.next()) {
        const int row = records.record();
        if (progress && row % 4096 == 0 && !progress(records.position(), records.size()))
            throw Cancelled{};
        const QStringList& f = *fields;
        if (std::all_of(f.begin(), f.end(),
                        [](const QString& v) { return v.trimmed().isEmpty(); })) {
            afterBlank = true;  // a blank row is no row
            continue;
        }
        const auto when = readCellDay(f.value(c.date));
        // A blank line and then a line without a day: the table is over, another one starts
        // (a dashboard's export holds several).
        if (afterBlank && !when && read.rowsRead > 0) {
            read.notes << QStringLiteral("%1 行目から後は別の表のため、読みません").arg(row);
            break;
        }
        afterBlank = false;
        ++read.rowsRead;
        if (!when) {
            read.undatedRows.add(QStringLiteral("%1 行目: 日付 %2 を読めません")
                                     .arg(row)
                                     .arg(quotedValue(f.value(c.date))));
            continue;
        }
        auto cell = [&](int column) { return column < 0 ? QString() : f.value(column).trimmed(); };
        SourceDay d;
        DayRow here{row, when->at, false, -1};
        if (const QString steps = cell(c.steps); !steps.isEmpty()) {
            if (const auto count = readCellSteps(steps)) {
                d.steps = *count;
                here.steps = *count;
            } else {
                d.problem = QStringLiteral("歩数 %1 を読めません").arg(quotedValue(steps));
            }
        }
        if (perSource) here.allSources = cell(c.sourceType) == u"-2";
        for (auto [column, target, quantity] :
             {std::tuple{c.weight, &d.weightKg, Quantity::Weight},
              std::tuple{c.bodyFat, &d.bodyFatPercent, Quantity::BodyFat}}) {
            const QString text = cell(column);
            if (text.isEmpty()) continue;
            if (const auto value = readCellQuantity(text, quantity, decimalComma))
                *target = *value;
            else
                d.problem = QStringLiteral("%1 %2 を読めません")
                                .arg(quantity == Quantity::Weight ? QStringLiteral("体重")
                                                                  : QStringLiteral("体脂肪率"),
                                     quotedValue(text));
        }
        if (layout.ownExport) {
            d.memo = f.value(c.memo);
            const QString at = cell(c.registeredAt);
            for (const char* format : {"yyyy/MM/dd H:mm:ss", "yyyy/MM/dd"}) {
                const QDateTime registered = QDateTime::fromString(at, QString::fromLatin1(format));
                if (registered.isValid()) d.registeredAt = registered;
            }
        }
        const QDate day = when->day;
        if (const auto earlier = rowOfDay.find(day); earlier != rowOfDay.end()) {
            const auto [wins, reason] = nextWins(earlier->second, here, perSource);
            const int winner = wins ? row : earlier->second.row;
            read.replacedRows.add(QStringLiteral("%1 行目: %2 は %3 行目 (%4) を使います")
                                      .arg(wins ? earlier->second.row : row)
                                      .arg(dayText(day))
                                      .arg(winner)
                                      .arg(reason));
            if (!wins) continue;
        } else if (rowOfDay.size() >= kMaxDays) {
            throw AppError(QStringLiteral("\"%1\" の日数が多すぎるため読めません (%2 日まで)")
                               .arg(path)
                               .arg(kMaxDays));
        }
        rowOfDay[day] = here;
        read.days[day] = d;
    }
    if (!records.decodedCleanly())
        read.notes << QStringLiteral(
            "文字コードに合わない文字がありました。文字コードの指定を確かめてください");
    return read;
}

}  // namespace imports

// JSON exports, recognised by what their records hold:
// - Garmin Connect's daily summaries (UDSFile_*.json): an array of days, each with calendarDate
//   ("2026-11-03", or an object with "date") and totalSteps; one record a day, local days.
// - Fitbit's steps (steps-*.json): an array of {"dateTime": "11/03/26 07:01:00", "value": "12"},
//   one a minute without an offset: summed per day. The times are UTC unless the user says
//   otherwise: an archive's monthly file of a Japanese account begins at 15:00:00, the
//   account's midnight in UTC, and ends before 15:00 a month later. Fitbit writes every measure a
//   minute in that shape (distance-*.json in centimetres, calories-*.json, very_active_minutes-
//   *.json, ...): only the file's name tells which, so only a steps-*.json is read as steps.
// - Fitbit's weight (weight-*.json): {"weight", "bmi", "fat", "date": "11/03/26", "time"}, the
//   weight in the account's unit, kg or lb, which the file does not name: the unit is the one
//   whose weight with the record's BMI makes a human height; a record where neither or both do
//   is skipped with its reason. Body fat in percent; the day's last reading by time.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtMath>

#include "imports/cellvalues.h"
#include "imports/importsources.h"
#include "store/apperror.h"

namespace imports {

namespace {
constexpr qint64 kMaxJsonBytes = 64 << 20;

QString kindOf(const QJsonValue& v) {
    if (v.isArray()) return QStringLiteral("配列");
    if (v.isObject()) {
        QStringList keys = v.toObject().keys();
        if (keys.size() > 5) keys = keys.mid(0, 5) << QStringLiteral("…");
        return QStringLiteral("オブジェクト (%1)").arg(keys.join(QStringLiteral(", ")));
    }
    return QStringLiteral("値");
}

// A whole number the JSON gives as a number or as a text of digits.
std::optional<qint64> wholeOf(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (d < 0 || d > 9e15 || d != std::floor(d)) return std::nullopt;
        return static_cast<qint64>(d);
    }
    if (v.isString()) return readCellSteps(v.toString());
    return std::nullopt;
}

// A decimal the JSON gives as a number or a text, in unit.
std::optional<Decimal4> decimalOf(const QJsonValue& v, Quantity quantity, Unit unit) {
    if (v.isDouble())
        return readCellQuantity(QString::number(v.toDouble(), 'f', 6), quantity, false, unit);
    if (v.isString()) return readCellQuantity(v.toString(), quantity, false, unit);
    return std::nullopt;
}

// Fitbit's "11/03/26" and "07:01:00" (month/day/two-digit year).
std::optional<CellDay> fitbitMoment(const QString& date, const QString& time,
                                    WrittenZone zone = WrittenZone::Local) {
    const QDate day = QDate::fromString(date.trimmed(), QStringLiteral("MM/dd/yy")).addYears(100);
    const QTime at = time.isEmpty() ? QTime(0, 0)
                                    : QTime::fromString(time.trimmed(), QStringLiteral("HH:mm:ss"));
    return combinedDay(day, at, zone);
}

void bounded(const SourceRead& read, const QString& name) {
    if (read.days.size() > kMaxDays)
        throw AppError(QStringLiteral("%1 の日数が多すぎるため読めません (%2 日まで)")
                           .arg(name)
                           .arg(kMaxDays));
}

SourceRead garmin(const QJsonArray& days, const QString& name) {
    SourceRead read;
    read.notes << QStringLiteral("形式: Garmin Connect の日ごとのまとめ (UDSFile)");
    for (const QJsonValue& v : days) {
        const QJsonObject o = v.toObject();
        ++read.rowsRead;
        QJsonValue date = o.value(u"calendarDate");
        if (date.isObject()) date = date.toObject().value(u"date");
        const auto when = readCellDay(date.toString());
        if (!when) {
            read.undatedRows.add(QStringLiteral("日付 %1 を読めません")
                                     .arg(quotedValue(date.toVariant().toString())));
            continue;
        }
        SourceDay& d = read.days[when->day];
        const QJsonValue steps = o.value(u"totalSteps");
        if (steps.isNull() || steps.isUndefined()) continue;
        if (const auto count = wholeOf(steps))
            d.steps = *count;
        else
            d.problem = QStringLiteral("歩数 %1 を読めません")
                            .arg(quotedValue(steps.toVariant().toString()));
        bounded(read, name);
    }
    return read;
}

SourceRead fitbitSteps(const QJsonArray& minutes, const QString& name, WrittenZone clock) {
    SourceRead read;
    read.chosenClock = clock;
    read.notes << QStringLiteral(
                      "形式: Fitbit の歩数 (steps-*.json、時刻ごとの合計)。時刻は%1"
                      "として読みます")
                      .arg(clock == WrittenZone::Utc ? QStringLiteral(" UTC ")
                                                     : QStringLiteral("この PC の時刻"));
    std::map<QDate, qint64> rows;
    for (const QJsonValue& v : minutes) {
        const QJsonObject o = v.toObject();
        ++read.rowsRead;
        const QString written = o.value(u"dateTime").toString();
        const auto when =
            fitbitMoment(written.section(u' ', 0, 0), written.section(u' ', 1), clock);
        if (!when) {
            read.undatedRows.add(QStringLiteral("日時 %1 を読めません").arg(quotedValue(written)));
            continue;
        }
        SourceDay& d = read.days[when->day];
        bounded(read, name);
        const auto count = wholeOf(o.value(u"value"));
        if (!count) {
            d.problem = QStringLiteral("%1 の歩数 %2 を読めません")
                            .arg(written, quotedValue(o.value(u"value").toVariant().toString()));
            continue;
        }
        if (d.steps.value_or(0) > kMaxStoredCount - *count) {
            d.problem = QStringLiteral("歩数の合計が大きすぎます");
            continue;
        }
        d.steps = d.steps.value_or(0) + *count;
        d.origin = QStringLiteral("%1 行の合計").arg(++rows[when->day]);
    }
    return read;
}

// A Fitbit file of {"dateTime", "value"} records: steps when its name says so, else refused with
// the measure its name gives.
SourceRead fitbitMeasure(const QJsonArray& records, const Input& input, WrittenZone clock) {
    const QString file = input.fileName.toLower();
    if (file.startsWith(u"steps-") && file.endsWith(u".json"))
        return fitbitSteps(records, input.name, clock);
    const QString measure = file.section(u'-', 0, 0);
    throw AppError(
        file.contains(u'-') && !measure.isEmpty()
            ? QStringLiteral("%1 は Fitbit の「%2」の記録で、歩数ではないため取り込みません。"
                             "歩数は steps-*.json のファイルです")
                  .arg(input.name, measure.left(40))
            : QStringLiteral("%1 は Fitbit 形式の記録ですが、何の値かはファイル名でしか分からず、"
                             "この名前からは分かりません。歩数は steps-*.json の名前のまま"
                             "取り込んでください")
                  .arg(input.name));
}

SourceRead fitbitWeights(const QJsonArray& logs, const QString& name) {
    SourceRead read;
    read.notes << QStringLiteral(
        "形式: Fitbit の体重 (weight-*.json)。単位 (kg か lb) は BMI から決めます");
    std::map<QDate, QTime> weighedAt;
    for (const QJsonValue& v : logs) {
        const QJsonObject o = v.toObject();
        ++read.rowsRead;
        const auto when = fitbitMoment(o.value(u"date").toString(), o.value(u"time").toString());
        if (!when) {
            read.undatedRows.add(QStringLiteral("日付 %1 を読めません")
                                     .arg(quotedValue(o.value(u"date").toString())));
            continue;
        }
        const auto known = weighedAt.find(when->day);
        if (known != weighedAt.end() && when->at < known->second) continue;  // an earlier reading
        weighedAt[when->day] = when->at;
        SourceDay& d = read.days[when->day];
        bounded(read, name);
        const double written = o.value(u"weight").toDouble(-1);
        const double bmi = o.value(u"bmi").toDouble(-1);
        // The height (m) the weight in kg and the BMI make; a grown person is 1.3–2.3 m tall.
        auto human = [&](double kg) {
            const double height = std::sqrt(kg / bmi);
            return bmi > 0 && height >= 1.3 && height <= 2.3;
        };
        const bool asKg = human(written), asLb = human(written * 0.45359237);
        if (written <= 0 || asKg == asLb) {
            d.problem = QStringLiteral("体重 %1 の単位 (kg か lb か) が BMI %2 から決められません")
                            .arg(written)
                            .arg(bmi);
            continue;
        }
        d.weightKg = decimalOf(o.value(u"weight"), Quantity::Weight, asKg ? kKilograms : kPounds);
        if (o.contains(u"fat"))
            d.bodyFatPercent = decimalOf(o.value(u"fat"), Quantity::BodyFat, kPercent);
    }
    return read;
}
}  // namespace

SourceRead readJsonExport(const Input& input, const Progress& progress,
                          std::optional<WrittenZone> clock) {
    const std::unique_ptr<QIODevice> device = input.open();
    if (progress && !progress(0, 1)) throw Cancelled{};
    const QByteArray bytes = device->read(kMaxJsonBytes + 1);
    if (bytes.size() > kMaxJsonBytes)
        throw AppError(QStringLiteral("%1 は大きすぎるため読めません (JSON は %2 MB まで)")
                           .arg(input.name)
                           .arg(kMaxJsonBytes >> 20));
    requireWholeEnd(*device, input.name);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (document.isNull())
        throw AppError(QStringLiteral("%1 を JSON として読めません (%2 バイト目: %3)")
                           .arg(input.name)
                           .arg(error.offset)
                           .arg(error.errorString()));
    const QJsonArray records = document.array();
    const QJsonObject first = records.isEmpty() ? QJsonObject() : records.first().toObject();
    SourceRead read;
    if (first.contains(u"calendarDate") && first.contains(u"totalSteps"))
        read = garmin(records, input.name);
    else if (first.contains(u"dateTime") && first.contains(u"value"))
        read = fitbitMeasure(records, input, clock.value_or(WrittenZone::Utc));
    else if (first.contains(u"logId") && first.contains(u"weight"))
        read = fitbitWeights(records, input.name);
    else
        throw AppError(
            QStringLiteral("%1 は読める形式の JSON ではありません (最上位が%2%3)。%4")
                .arg(input.name,
                     document.isArray() ? QStringLiteral("配列") : kindOf(document.object()),
                     document.isArray() && !records.isEmpty()
                         ? QStringLiteral("、その要素は%1").arg(kindOf(records.first()))
                         : QString(),
                     knownFormats()));
    if (progress) progress(1, 1);
    return read;
}

}  // namespace imports

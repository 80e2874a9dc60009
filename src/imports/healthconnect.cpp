// Android Health Connect's export (a zip holding health_connect_export.db, SQLite): steps
// records (count over start_time … end_time, milliseconds since the epoch, on the clock of their
// zone offset) counted once a moment, by the app ranked first for activity in the export's
// priority table (apps not ranked there are not counted, as Health Connect counts them not;
// without the table, the apps in the order they were added); weight records in
// grams and body fat records in percent, the day's last reading by time. Read as every outside
// database is: a private copy of one committed moment, inert, every value's type checked.
#include <sqlite3.h>

#include <QDir>

#include "core/apperror.h"
#include "imports/activitydatabase.h"
#include "imports/importsources.h"
#include "imports/momentsteps.h"
#include "store/namedqueries.h"

// The statements this reader runs on Health Connect's export: steps records (their local start,
// length and app), the apps ranked for steps, weights and body fat readings, the apps' names.
namespace {
const NamedQuery& healthConnectStepSamples() {
    // Times on the clock of the place each was taken (its zone offset), as Health Connect's
    // days are; where a record has no offset, the computer's.
    static const NamedQuery q{
        QStringLiteral("healthConnectStepSamples"),
        QStringLiteral(
            R"(SELECT CASE WHEN typeof(start_time)='integer' AND typeof(end_time)='integer' )"
            R"(AND abs(start_time)<1e15 AND abs(end_time)<1e15 THEN 1 ELSE 0 END AS timed, )"
            R"(start_time + CASE WHEN typeof(start_zone_offset)='integer' AND )"
            R"(abs(start_zone_offset)<=86400 THEN start_zone_offset*1000 ELSE )"
            R"((strftime('%s',start_time/1000,'unixepoch','localtime')-start_time/1000)*1000 )"
            R"(END AS local_start, end_time - start_time AS length, )"
            R"(CASE WHEN typeof(app_info_id)='integer' THEN app_info_id END AS app, )"
            R"(CASE WHEN typeof(count)='integer' THEN count END AS steps FROM steps_record_table)"),
        {{QStringLiteral("timed"), FieldKind::Integer},
         {QStringLiteral("local_start"), FieldKind::Integer},
         {QStringLiteral("length"), FieldKind::Integer},
         {QStringLiteral("app"), FieldKind::Integer},
         {QStringLiteral("steps"), FieldKind::Integer}}};
    return q;
}

const NamedQuery& healthConnectActivityPriority() {
    // The apps of the activity category (1, steps among it) in the order the user ranked them.
    static const NamedQuery q{
        QStringLiteral("healthConnectActivityPriority"),
        QStringLiteral(R"(SELECT substr(app_id_priority_order,1,100000) AS ids FROM )"
                       R"(health_data_category_priority_table WHERE health_data_category=1 AND )"
                       R"(typeof(app_id_priority_order)='text')"),
        {{QStringLiteral("ids"), FieldKind::Text}}};
    return q;
}

namespace {
// A reading of one value a moment: its local day, time and the value as exact decimal text.
NamedQuery healthConnectReadings(const char* name, const char* column, const char* table) {
    return NamedQuery{
        QString::fromLatin1(name),
        QStringLiteral(
            R"(SELECT CASE WHEN typeof(time)='integer' THEN )"
            R"(datetime(time/1000,'unixepoch','localtime') END AS at, )"
            R"(CASE WHEN typeof(%1) IN ('integer','real') THEN printf('%.6f',%1) END AS value, )"
            R"(substr(quote(%1),1,40) AS written FROM %2 ORDER BY time)")
            .arg(QString::fromLatin1(column), QString::fromLatin1(table)),
        {{QStringLiteral("at"), FieldKind::Text},
         {QStringLiteral("value"), FieldKind::Text},
         {QStringLiteral("written"), FieldKind::Text}}};
}
}  // namespace

const NamedQuery& healthConnectWeights() {
    static const NamedQuery q =
        healthConnectReadings("healthConnectWeights", "weight", "weight_record_table");
    return q;
}

const NamedQuery& healthConnectBodyFat() {
    static const NamedQuery q =
        healthConnectReadings("healthConnectBodyFat", "percentage", "body_fat_record_table");
    return q;
}

const NamedQuery& healthConnectApps() {
    static const NamedQuery q{
        QStringLiteral("healthConnectApps"),
        QStringLiteral(R"(SELECT row_id AS id, substr(ifnull(app_name,package_name),1,1000) AS )"
                       R"(name FROM application_info_table WHERE typeof(row_id)='integer')"),
        {{QStringLiteral("id"), FieldKind::Integer}, {QStringLiteral("name"), FieldKind::Text}}};
    return q;
}
}  // namespace

namespace imports {

namespace {
QString textAt(sqlite3_stmt* s, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return text ? QString::fromUtf8(text) : QString();
}
}  // namespace

bool isHealthConnectExport(const QString& fileName) {
    return fileName.compare(u"health_connect_export.db", Qt::CaseInsensitive) == 0;
}

SourceRead readHealthConnect(const QString& path, const QString& name, const Progress& progress) {
    std::optional<activitydb::OutsideDatabase> db;
    try {
        db.emplace(path, progress ? std::function<bool()>([&] { return progress(0, 0); })
                                  : std::function<bool()>());
    } catch (const activitydb::ReadingCancelled&) {
        throw Cancelled{};
    } catch (const AppError& e) {
        throw AppError(QString(e.message()).replace(QDir::toNativeSeparators(path), name));
    }
    const QStringList& tables = db->tables();
    for (const char* needed : {"steps_record_table", "weight_record_table", "body_fat_record_table",
                               "application_info_table", "health_data_category_priority_table"})
        if (db->posing().contains(QString::fromLatin1(needed)))
            throw AppError(QStringLiteral("%1 の %2 は表ではありません (ビューまたは仮想表)")
                               .arg(name, QString::fromLatin1(needed)));
    if (!tables.contains(u"steps_record_table") && !tables.contains(u"weight_record_table"))
        throw AppError(QStringLiteral("%1 は Health Connect の書き出しではありません "
                                      "(steps_record_table も weight_record_table もありません)")
                           .arg(name));
    const SqliteConnection& c = db->connection();
    SourceRead read;
    read.notes << QStringLiteral("形式: Android Health Connect の書き出し");
    try {
        std::map<qint64, QString> apps;
        if (tables.contains(u"application_info_table"))
            c.eachRow(healthConnectApps().text, [&](sqlite3_stmt* s) {
                if (apps.size() < kMaxDays) apps[sqlite3_column_int64(s, 0)] = textAt(s, 1);
            });
        // The apps in the order the user ranked them for activity; where the export keeps
        // that order, Health Connect counts no other app's steps.
        std::vector<qint64> ranked;
        if (tables.contains(u"health_data_category_priority_table"))
            c.eachRow(healthConnectActivityPriority().text, [&](sqlite3_stmt* s) {
                for (const QString& id : textAt(s, 0).split(u',', Qt::SkipEmptyParts))
                    if (ranked.size() < kMaxStepSources)
                        ranked.push_back(id.trimmed().toLongLong());
            });
        StepsByMoment steps;
        std::map<int, qint64> appOfSource;
        std::map<QDate, QString> problems;
        if (tables.contains(u"steps_record_table"))
            c.eachRow(healthConnectStepSamples().text, [&](sqlite3_stmt* s) {
                if (sqlite3_column_int64(s, 0) == 0) {
                    read.undatedRows.add(QStringLiteral("時刻が整数でない歩数の記録は読みません"));
                    return;
                }
                const qint64 start = sqlite3_column_int64(s, 1);
                const qint64 app = sqlite3_column_int64(s, 3);
                const QString appName =
                    apps.count(app) ? apps[app] : QStringLiteral("アプリ %1").arg(app);
                const int source = steps.source(appName);
                appOfSource[source] = app;
                const QDate day = QDate(1970, 1, 1)
                                      .addDays(start >= 0 ? start / 86'400'000
                                                          : (start - 86'399'999) / 86'400'000);
                if (sqlite3_column_type(s, 4) != SQLITE_INTEGER)
                    problems[day] =
                        QStringLiteral("%1 の歩数に整数でない値があります").arg(appName);
                else if (!steps.add(start, start + sqlite3_column_int64(s, 2),
                                    sqlite3_column_int64(s, 4), source))
                    problems[day] = QStringLiteral(
                                        "%1 の歩数の記録に、負の値か 24 日より長い"
                                        "期間のものがあります")
                                        .arg(appName);
                if (problems.size() > kMaxDays)
                    throw AppError(
                        QStringLiteral("日数が多すぎるため読めません (%1 日まで)").arg(kMaxDays));
            });
        // Without the user's order (an older export), the apps in the order they came.
        if (ranked.empty()) {
            for (const auto& [source, app] : appOfSource) ranked.push_back(app);
            std::sort(ranked.begin(), ranked.end());
        }
        std::vector<int> rank(steps.sourceCount(), -1);
        for (const auto& [source, app] : appOfSource) {
            const auto at = std::find(ranked.begin(), ranked.end(), app);
            if (at != ranked.end()) rank[source] = static_cast<int>(at - ranked.begin());
        }
        steps.countOnce(rank, read);
        for (const auto& [day, problem] : problems) read.days[day].problem = problem;
        for (const auto& [table, query, readQuantity, readUnit] :
             {std::tuple{"weight_record_table", &healthConnectWeights, Quantity::Weight, kGrams},
              std::tuple{"body_fat_record_table", &healthConnectBodyFat, Quantity::BodyFat,
                         kPercent}}) {
            if (!tables.contains(QString::fromLatin1(table))) continue;
            // In the order of time: the day's last reading stays.
            const Quantity quantity = readQuantity;
            const Unit unit = readUnit;
            c.eachRow(query().text, [&](sqlite3_stmt* s) {
                const QDateTime at = QDateTime::fromString(textAt(s, 0), Qt::ISODate);
                if (!at.isValid()) return;
                SourceDay& d = read.days[at.date()];
                const auto value = readCellQuantity(textAt(s, 1), quantity, false, unit);
                if (!value) {
                    d.problem = QStringLiteral("%1 %2 を読めません")
                                    .arg(quantity == Quantity::Weight ? QStringLiteral("体重")
                                                                      : QStringLiteral("体脂肪率"),
                                         textAt(s, 2));
                    return;
                }
                (quantity == Quantity::Weight ? d.weightKg : d.bodyFatPercent) = *value;
                if (read.days.size() > kMaxDays)
                    throw AppError(
                        QStringLiteral("日数が多すぎるため読めません (%1 日まで)").arg(kMaxDays));
            });
        }
    } catch (const AppError& e) {
        if (db->cancelled()) throw Cancelled{};
        throw AppError(QStringLiteral("%1 を読めません: %2").arg(name, db->failureOf(e)));
    }
    return read;
}

}  // namespace imports

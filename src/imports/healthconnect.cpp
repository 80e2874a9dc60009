// Android Health Connect's export (a zip holding health_connect_export.db, SQLite): steps
// records (count over start_time … end_time, milliseconds since the epoch) summed per local day
// of their start and per app, the day taking the app with the largest total; weight records in
// grams and body fat records in percent, the day's last reading by time. Read as every outside
// database is: a private copy of one committed moment, inert, every value's type checked.
#include <sqlite3.h>

#include <QDir>

#include "imports/activitydatabase.h"
#include "imports/importsources.h"
#include "store/apperror.h"
#include "store/namedqueries.h"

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
                               "application_info_table"})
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
            c.eachRow(queries::healthConnectApps().text, [&](sqlite3_stmt* s) {
                if (apps.size() < kMaxDays) apps[sqlite3_column_int64(s, 0)] = textAt(s, 1);
            });
        std::map<QDate, std::map<QString, qint64>> stepsBySource;
        std::map<QDate, QString> problems;
        if (tables.contains(u"steps_record_table"))
            c.eachRow(queries::healthConnectDaySteps().text, [&](sqlite3_stmt* s) {
                const QDate day = QDate::fromString(textAt(s, 0), Qt::ISODate);
                if (!day.isValid()) {
                    read.undatedRows.add(QStringLiteral("時刻が整数でない歩数の記録は読みません"));
                    return;
                }
                const qint64 app = sqlite3_column_int64(s, 1);
                const QString source =
                    apps.count(app) ? apps[app] : QStringLiteral("アプリ %1").arg(app);
                if (sqlite3_column_int64(s, 3) > 0)
                    problems[day] = QStringLiteral("%1 の歩数に整数でない値が %2 件あります")
                                        .arg(source)
                                        .arg(sqlite3_column_int64(s, 3));
                stepsBySource[day][source] += sqlite3_column_int64(s, 2);
                if (stepsBySource.size() > kMaxDays)
                    throw AppError(
                        QStringLiteral("日数が多すぎるため読めません (%1 日まで)").arg(kMaxDays));
            });
        takeLargestSource(stepsBySource, read);
        for (const auto& [day, problem] : problems) read.days[day].problem = problem;
        for (auto [table, query, quantity, unit] :
             {std::tuple{"weight_record_table", &queries::healthConnectWeights, Quantity::Weight,
                         kGrams},
              std::tuple{"body_fat_record_table", &queries::healthConnectBodyFat, Quantity::BodyFat,
                         kPercent}}) {
            if (!tables.contains(QString::fromLatin1(table))) continue;
            // In the order of time: the day's last reading stays.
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
        throw AppError(QStringLiteral("%1 を読めません: %2").arg(name, e.message()));
    }
    return read;
}

}  // namespace imports

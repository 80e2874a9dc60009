#include "imports/activitydatabase.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QUrl>

#include "store/apperror.h"
#include "store/namedqueries.h"
#include "store/sqliteconnection.h"

namespace activitydb {

namespace {
QString textAt(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text) : QString();
}
}  // namespace

bool isSqliteHeader(const QByteArray& start) {
    return start.startsWith(QByteArray("SQLite format 3\0", 16));
}

std::optional<ActivityDays> readActivityDays(const QString& path, std::size_t maxRows,
                                             const std::function<bool()>& keepGoing) {
    struct Watch {
        const std::function<bool()>* keepGoing;
        bool cancelled = false;
    } watch{&keepGoing};
    // immutable: SQLite neither locks, nor applies a journal, nor creates one beside the file.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    uri.setQuery(QStringLiteral("immutable=1"));
    const SqliteConnection c(QString::fromUtf8(uri.toEncoded()),
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (keepGoing)
        sqlite3_progress_handler(
            c.handle(), 100000,
            [](void* watched) {
                auto* w = static_cast<Watch*>(watched);
                w->cancelled = !(*w->keepGoing)();
                return w->cancelled ? 1 : 0;
            },
            &watch);
    const bool& cancelled = watch.cancelled;
    ActivityDays read;
    try {
        // A table whose name is not plainly one of the sample tables is not read at all.
        c.eachRow(queries::activitySampleTables().text, [&](sqlite3_stmt* s) {
            if (const QString table = textAt(s, 0); queries::activityDaySteps(table))
                read.tables << table;
        });
    } catch (const AppError& e) {
        if (cancelled) return std::nullopt;
        throw AppError(QStringLiteral("\"%1\" を SQLite のデータベースとして読めません: %2")
                           .arg(path, e.message()));
    }
    if (read.tables.isEmpty())
        throw AppError(QStringLiteral("\"%1\" は Gadgetbridge のデータベースではありません "
                                      "(歩数の表 *_ACTIVITY_SAMPLE がありません)")
                           .arg(path));
    try {
        for (const QString& table : read.tables) {
            c.eachRow(queries::activityDaySteps(table)->text, [&](sqlite3_stmt* s) {
                const QDate day = QDate::fromString(textAt(s, 0), Qt::ISODate);
                if (!day.isValid()) return;  // a time SQLite cannot place on a day
                if (read.days.size() >= maxRows)
                    throw AppError(
                        QStringLiteral("日と機器の組が多すぎるため読めません (%1 組まで)")
                            .arg(maxRows));
                read.days.push_back({day, sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)});
            });
        }
    } catch (const AppError& e) {
        if (cancelled) return std::nullopt;
        throw AppError(QStringLiteral("\"%1\" の歩数を読めません: %2").arg(path, e.message()));
    }
    // The names only label the sources; a file without the DEVICE table, or with another one,
    // still gives its steps.
    try {
        c.eachRow(queries::activityDevices().text, [&](sqlite3_stmt* s) {
            if (read.deviceNames.size() < maxRows)
                read.deviceNames[sqlite3_column_int64(s, 0)] = textAt(s, 1).left(1000);
        });
    } catch (const AppError&) {
        if (cancelled) return std::nullopt;
        read.deviceNames.clear();
    }
    return read;
}

}  // namespace activitydb

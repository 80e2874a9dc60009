#include "imports/activitydatabase.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "core/apperror.h"
#include "platform/privatefiles.h"
#include "platform/runfolder.h"
#include "store/namedqueries.h"

// The statements this reader runs on another program's database, read from a private copy: only
// real tables are read (a view or a virtual table of the name is refused), every value's type
// checked. A table's name cannot be bound: only a name of letters, digits and underscores ending
// in _ACTIVITY_SAMPLE is taken (quoted as an identifier).
namespace {
const NamedQuery& outsideTables() {
    static const NamedQuery q{
        QStringLiteral("outsideTables"),
        QStringLiteral(R"(SELECT substr(name,1,300) AS name, type AS type, )"
                       R"(ifnull(sql,'') LIKE 'CREATE VIRTUAL%' AS virtual FROM sqlite_master )"
                       R"(WHERE type IN ('table','view') ORDER BY name)"),
        {{QStringLiteral("name"), FieldKind::Text},
         {QStringLiteral("type"), FieldKind::Text},
         {QStringLiteral("virtual"), FieldKind::Integer}}};
    return q;
}

const NamedQuery& outsideColumns() {
    static const NamedQuery q{
        QStringLiteral("outsideColumns"),
        QStringLiteral(R"(SELECT upper(name) AS name FROM pragma_table_info(:table))"),
        {{QStringLiteral("name"), FieldKind::Text}}};
    return q;
}

std::optional<NamedQuery> activityDaySteps(const QString& table) {
    static const QRegularExpression plainName(
        QStringLiteral("^[A-Za-z0-9_]{1,200}_ACTIVITY_SAMPLE$"),
        QRegularExpression::CaseInsensitiveOption);
    if (!plainName.match(table).hasMatch()) return std::nullopt;
    // Samples without a count (-1) or with none (0) add nothing.
    return NamedQuery{
        QStringLiteral("activityDaySteps"),
        QStringLiteral(
            R"(SELECT CASE WHEN typeof("TIMESTAMP")='integer' THEN )"
            R"(date("TIMESTAMP",'unixepoch','localtime') END AS day, )"
            R"(CASE WHEN typeof("DEVICE_ID")='integer' THEN "DEVICE_ID" END AS device, )"
            R"(sum(CASE WHEN typeof("STEPS")='integer' AND "STEPS">0 THEN "STEPS" ELSE 0 END) )"
            R"(AS steps, sum(typeof("STEPS") NOT IN ('integer','null')) AS bad FROM "%1" )"
            R"(GROUP BY 1, 2 ORDER BY 1, 2)")
            .arg(table),
        {{QStringLiteral("day"), FieldKind::Text},
         {QStringLiteral("device"), FieldKind::Integer},
         {QStringLiteral("steps"), FieldKind::Integer},
         {QStringLiteral("bad"), FieldKind::Integer}}};
}

const NamedQuery& activityDevices() {
    static const NamedQuery q{
        QStringLiteral("activityDevices"),
        QStringLiteral(R"(SELECT "_id" AS id, substr("NAME",1,1000) AS name FROM "DEVICE" )"
                       R"(WHERE typeof("_id")='integer' AND typeof("NAME")='text')"),
        {{QStringLiteral("id"), FieldKind::Integer}, {QStringLiteral("name"), FieldKind::Text}}};
    return q;
}
}  // namespace

namespace activitydb {

namespace {
QString textAt(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text) : QString();
}

// A journal or a write-ahead log beside the file: what a crash left, or a writer at work. Only a
// writer may apply it, and read in place SQLite would write beside the user's file (the log's
// index), so the file and its companions are copied and applied privately.
const char* const kCompanions[] = {"-journal", "-wal"};

bool hasCompanion(const QString& path) {
    // A file in write-ahead-log mode, even without its log: read in place, SQLite makes one.
    QFile file(path);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(20) : QByteArray();
    if (header.size() == 20 && header[18] == 2 && header[19] == 2) return true;
    for (const char* suffix : kCompanions)
        if (QFileInfo::exists(path + QString::fromLatin1(suffix))) return true;
    return false;
}

// The file and its companions as they stand: sizes and last changes, to tell that a copy was
// taken while nothing wrote.
QString stateOf(const QString& path) {
    QStringList state;
    for (const QString& name :
         {path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal")}) {
        const QFileInfo file(name);
        state << QStringLiteral("%1:%2")
                     .arg(file.exists() ? file.size() : -1)
                     .arg(file.exists() ? file.lastModified().toMSecsSinceEpoch() : 0);
    }
    return state.join(u',');
}

// Copies the file with its companions; false when something changed them meanwhile.
bool copyWithCompanions(const QString& path, const QString& target) {
    const QString before = stateOf(path);
    int failure = privatefiles::copyFile(path, target);
    for (const char* suffix : kCompanions) {
        const QString companion = path + QString::fromLatin1(suffix);
        if (failure == 0 && QFileInfo(companion).isFile())
            failure = privatefiles::copyFile(companion, target + QString::fromLatin1(suffix));
    }
    if (failure != 0)
        throw CopyNotWritten(
            QStringLiteral("%1 に写せません (%2)")
                .arg(runfolder::namedTemporaryFolder(), privatefiles::causeOf(failure)));
    return stateOf(path) == before;
}

void copyPages(const SqliteConnection& from, const QString& target) {
    const SqliteConnection copy(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    copy.exec("PRAGMA synchronous=OFF");
    try {
        copy.copyPagesFrom(from);
    } catch (const CopyNotWritten& e) {
        throw CopyNotWritten(QStringLiteral("%1 に読み取り用の写しを作れません: %2")
                                 .arg(runfolder::namedTemporaryFolder(), e.message()));
    }
    // The copy is read as one file of its own, whatever mode the original was in.
    copy.exec("PRAGMA journal_mode=DELETE");
}
}  // namespace

bool isSqliteHeader(const QByteArray& start) {
    return start.startsWith(QByteArray("SQLite format 3\0", 16));
}

OutsideDatabase::OutsideDatabase(const QString& path, const std::function<bool()>& keepGoing)
    : scratch_(runfolder::scratch(QStringLiteral("outside"))), watch_{keepGoing} {
    const QString shown = QDir::toNativeSeparators(path);
    auto refuse = [&](const QString& why) {
        return AppError(
            QStringLiteral("\"%1\" を SQLite のデータベースとして読めません: %2").arg(shown, why));
    };
    if (!scratch_)
        throw refuse(QStringLiteral("%1 に読み取り用の写しを作れません")
                         .arg(runfolder::namedTemporaryFolder()));
    const QString copy = QDir(scratch_->path()).filePath(QStringLiteral("outside.db"));
    const QString recovered = QDir(scratch_->path()).filePath(QStringLiteral("recovered.db"));
    try {
        if (!hasCompanion(path)) {
            // Under a read transaction: a file another program is writing comes as one commit.
            const SqliteConnection source(path, SQLITE_OPEN_READONLY);
            watch(source);
            source.exec("BEGIN");
            copyPages(source, copy);
            source.exec("COMMIT");
        } else {
            bool still = false;
            for (int attempt = 0; attempt < 5 && !still; ++attempt) {
                for (const char* suffix : kCompanions)
                    QFile::remove(recovered + QString::fromLatin1(suffix));
                QFile::remove(recovered);
                still = copyWithCompanions(path, recovered);
            }
            if (!still)
                throw AppError(QStringLiteral(
                    "ほかのプログラムが書き込み中です。書き込みが終わってから取り込んでください"));
            const SqliteConnection source(recovered, SQLITE_OPEN_READWRITE);
            watch(source);
            source.exec("BEGIN");  // the first read rolls the journal back or applies the log
            copyPages(source, copy);
            source.exec("COMMIT");
        }
        reading_ = std::make_unique<SqliteConnection>(copy, SQLITE_OPEN_READONLY);
        sqlite3_limit(reading_->handle(), SQLITE_LIMIT_LENGTH, kMaxRowBytes);
        watch(*reading_);
        reading_->eachRow(outsideTables().text, [&](sqlite3_stmt* s) {
            const QString name = textAt(s, 0);
            if (textAt(s, 1) == u"table" && sqlite3_column_int(s, 2) == 0)
                tables_ << name;
            else
                posing_ << name;
        });
    } catch (const CopyNotWritten& e) {
        if (cancelled()) throw ReadingCancelled{};
        throw AppError(QStringLiteral("\"%1\" を読めません: %2").arg(shown, e.message()));
    } catch (const AppError& e) {
        if (cancelled()) throw ReadingCancelled{};
        throw refuse(QString(failureOf(e)).replace(copy, shown).replace(recovered, shown));
    }
}

QString OutsideDatabase::failureOf(const AppError& e) const {
    if (reading_ && sqlite3_errcode(reading_->handle()) == SQLITE_TOOBIG)
        return QStringLiteral("%1 MB を超える行があります (歩数や体重の記録にはない大きさです)")
            .arg(kMaxRowBytes >> 20);
    return e.message();
}

OutsideDatabase::~OutsideDatabase() = default;

void OutsideDatabase::watch(const SqliteConnection& c) {
    if (!watch_.keepGoing) return;
    sqlite3_progress_handler(
        c.handle(), 100000,
        [](void* watched) {
            auto* w = static_cast<Watch*>(watched);
            w->cancelled = w->cancelled || !w->keepGoing();
            return w->cancelled ? 1 : 0;
        },
        &watch_);
}

QStringList OutsideDatabase::columnsOf(const QString& table) const {
    QStringList columns;
    reading_->eachRow(outsideColumns().text, {{QStringLiteral(":table"), table}},
                      [&](sqlite3_stmt* s) { columns << textAt(s, 0); });
    return columns;
}

std::optional<ActivityDays> readActivityDays(const QString& path, std::size_t maxRows,
                                             const std::function<bool()>& keepGoing) {
    std::optional<OutsideDatabase> db;
    try {
        db.emplace(path, keepGoing);
    } catch (const ReadingCancelled&) {
        return std::nullopt;
    }
    const auto isSampleTable = [](const QString& name) {
        return activityDaySteps(name).has_value();
    };
    for (const QString& name : db->posing())
        if (isSampleTable(name))
            throw AppError(QStringLiteral("\"%1\" の %2 は表ではありません (ビューまたは仮想表)。"
                                          "Gadgetbridge のデータベースとして読みません")
                               .arg(QDir::toNativeSeparators(path), name));
    ActivityDays read;
    const SqliteConnection& c = db->connection();
    try {
        for (const QString& table : db->tables()) {
            if (!isSampleTable(table)) continue;
            const QStringList columns = db->columnsOf(table);
            if (columns.contains(u"TIMESTAMP") && columns.contains(u"DEVICE_ID") &&
                columns.contains(u"STEPS"))
                read.tables << table;
        }
    } catch (const AppError& e) {
        if (db->cancelled()) return std::nullopt;
        throw AppError(QStringLiteral("\"%1\" を SQLite のデータベースとして読めません: %2")
                           .arg(QDir::toNativeSeparators(path), db->failureOf(e)));
    }
    if (read.tables.isEmpty())
        throw AppError(QStringLiteral("\"%1\" は Gadgetbridge のデータベースではありません "
                                      "(歩数の表 *_ACTIVITY_SAMPLE がありません)")
                           .arg(QDir::toNativeSeparators(path)));
    try {
        for (const QString& table : read.tables) {
            c.eachRow(activityDaySteps(table)->text, [&](sqlite3_stmt* s) {
                const QDate day = QDate::fromString(textAt(s, 0), Qt::ISODate);
                if (!day.isValid() || sqlite3_column_type(s, 1) == SQLITE_NULL) {
                    ++read.undatedGroups;  // a time or device that is no whole number
                    return;
                }
                if (read.days.size() >= maxRows)
                    throw AppError(
                        QStringLiteral("日と機器の組が多すぎるため読めません (%1 組まで)")
                            .arg(maxRows));
                read.days.push_back({day, sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2),
                                     sqlite3_column_int64(s, 3)});
            });
        }
    } catch (const AppError& e) {
        if (db->cancelled()) return std::nullopt;
        throw AppError(QStringLiteral("\"%1\" の歩数を読めません: %2")
                           .arg(QDir::toNativeSeparators(path), db->failureOf(e)));
    }
    // The names only label the sources; a file without the DEVICE table, or with another one,
    // still gives its steps.
    try {
        if (db->tables().contains(u"DEVICE"))
            c.eachRow(activityDevices().text, [&](sqlite3_stmt* s) {
                if (read.deviceNames.size() < maxRows)
                    read.deviceNames[sqlite3_column_int64(s, 0)] = textAt(s, 1);
            });
    } catch (const AppError&) {
        if (db->cancelled()) return std::nullopt;
        read.deviceNames.clear();
    }
    return read;
}

}  // namespace activitydb

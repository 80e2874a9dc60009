/*
 * Wraps one SQLite connection: it opens and configures it, runs statements, copies whole databases
 * and turns SQLite's error codes into exceptions. Failures mostly go through fail(), which reads
 * the connection's latest error and so must run before another call on that connection replaces
 * it.
 */
#include "store/sqliteconnection.h"

#include <sqlite3.h>

#include <QFileInfo>
#include <QScopeGuard>

#include "store/database.h"

// The low byte is the primary code: SQLITE_IOERR_WRITE is 778, whose low byte 10 is plain
// SQLITE_IOERR. I/O errors are therefore compared in full, so that failed reads don't count.
bool isWriteFailure(int extendedCode) {
    switch (extendedCode & 0xff) {
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
            return true;
        default:
            break;
    }
    return extendedCode == SQLITE_IOERR_WRITE || extendedCode == SQLITE_IOERR_FSYNC ||
           extendedCode == SQLITE_IOERR_TRUNCATE || extendedCode == SQLITE_IOERR_DIR_FSYNC;
}

// With triggers and views switched off, a query that names a view fails, so statements must read
// tables directly.
void makeInert(sqlite3* connection) {
    int set = 0;
    sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, &set);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &set);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &set);
    sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &set);
}

SqliteConnection::SqliteConnection(const QString& path, int openFlags) {
    // A URI is SQLite's own; a path is made absolute.
    const QString name = (openFlags & SQLITE_OPEN_URI) ? path : QFileInfo(path).absoluteFilePath();
    // NOMUTEX leaves out SQLite's own locking, so two threads must not use this connection at
    // once.
    const int rc =
        sqlite3_open_v2(name.toUtf8().constData(), &db_, openFlags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // Without a handle there is no stored message, so the text comes from the code alone.
        if (!db_) throw sqliteFailure(rc, QString::fromUtf8(sqlite3_errstr(rc)));
        fail();
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 3000);
    makeInert(db_);
}

SqliteConnection::~SqliteConnection() { sqlite3_close(db_); }

void SqliteConnection::fail() const {
    throw sqliteFailure(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_)));
}

// Several statements may be given, separated by semicolons. The first error stops the run, and
// earlier ones stand unless a transaction encloses them.
void SqliteConnection::exec(const char* statements) const {
    if (sqlite3_exec(db_, statements, nullptr, nullptr, nullptr) != SQLITE_OK) fail();
}

// Replaces this database's content with the other's. The step of -1 copies all pages in one call,
// and success is SQLITE_DONE, not SQLITE_OK.
void SqliteConnection::copyPagesFrom(const SqliteConnection& from) const {
    sqlite3_backup* backup = sqlite3_backup_init(db_, "main", from.handle(), "main");
    if (!backup) fail();
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE && isWriteFailure(rc))
        throw CopyNotWritten(sqliteFailure(rc, QString::fromUtf8(sqlite3_errstr(rc))).message());
    if (rc != SQLITE_DONE) fail();
}

void SqliteConnection::eachRow(const QString& statement,
                               const std::function<void(sqlite3_stmt*)>& visit) const {
    eachRow(statement, {}, visit);
}

void SqliteConnection::eachRow(const QString& statement, const std::map<QString, QString>& texts,
                               const std::function<void(sqlite3_stmt*)>& visit) const {
    // The guard also finalizes when visit throws; finalizing null does nothing.
    sqlite3_stmt* prepared = nullptr;
    const auto finalize = qScopeGuard([&] { sqlite3_finalize(prepared); });
    if (sqlite3_prepare_v2(db_, statement.toUtf8().constData(), -1, &prepared, nullptr) !=
        SQLITE_OK)
        fail();
    // Every parameter the text names is bound, and nothing it does not name.
    if (static_cast<std::size_t>(sqlite3_bind_parameter_count(prepared)) != texts.size())
        throw AppError(QStringLiteral("内部の誤り: 問い合わせの引数の数が合いません"));
    // Names include their prefix, as in ":day". SQLITE_TRANSIENT makes SQLite copy the bytes,
    // which are gone after each pass.
    for (const auto& [name, value] : texts) {
        const int at = sqlite3_bind_parameter_index(prepared, name.toUtf8().constData());
        const QByteArray bytes = value.toUtf8();
        if (at == 0 ||
            sqlite3_bind_text(prepared, at, bytes.constData(), static_cast<int>(bytes.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK)
            throw AppError(
                QStringLiteral("内部の誤り: 問い合わせの引数 %1 がありません").arg(name));
    }
    // An error can come after some rows were already visited.
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(prepared)) == SQLITE_ROW) visit(prepared);
    if (rc != SQLITE_DONE) fail();
}

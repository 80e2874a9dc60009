#include "store/database.h"

#include <QFileInfo>
#include <QSqlError>
#include <QUrl>
#include <atomic>

#include "store/apperror.h"
#include "store/schema.h"

namespace {
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("zeltamora-%1").arg(++counter);
}

AppError fileError(const QString& path, const QString& cause) {
    return AppError(QStringLiteral("データベースファイル \"%1\" を開けません: %2").arg(path, cause));
}
}  // namespace

Database::Database(QString filePath, QString connectionName)
    : filePath_(std::move(filePath)), connectionName_(std::move(connectionName)) {}

Database::~Database() {
    statements_.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
}

std::unique_ptr<Database> Database::openExisting(const QString& filePath) {
    const QFileInfo info(filePath);
    if (!info.exists()) throw fileError(filePath, QStringLiteral("ファイルが見つかりません"));
    if (!info.isFile() || !info.isReadable())
        throw fileError(filePath, QStringLiteral("ファイルを読み取れません"));

    std::unique_ptr<Database> self(new Database(filePath, nextConnectionName()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), self->connectionName_);
    // mode=rw: SQLite must never create the file.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=3000"));
    db.setDatabaseName(QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                       QStringLiteral("?mode=rw"));
    if (!db.open()) throw fileError(filePath, db.lastError().text());

    for (const QString& table : schema::tablesInOpeningOrder()) {
        bool found = false;
        try {
            QSqlQuery& q = self->run(queries::tableExists().text, {Param(QStringLiteral("name"), table)});
            found = q.next() && q.value(0).toInt() > 0;
            q.finish();
        } catch (const AppError& e) {
            throw fileError(filePath, e.message());  // not a database, or unreadable
        }
        if (!found) throw fileError(filePath, QStringLiteral("テーブル \"%1\" がありません").arg(table));
    }
    // A damaged file is reported before anything is written to it.
    {
        QSqlQuery check(db);
        if (!check.exec(QStringLiteral("PRAGMA quick_check")) || !check.next() ||
            check.value(0).toString() != u"ok")
            throw fileError(filePath, QStringLiteral("データベースファイルが壊れています"));
    }
    // Write-ahead log with a full sync at every commit: after a power loss the file holds every
    // committed registration and nothing of an unfinished one, and readers never block writers.
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"}) {
        QSqlQuery q(db);
        if (!q.exec(QString::fromLatin1(pragma))) self->fail(q.lastError());
    }
    return self;
}

std::unique_ptr<Database> Database::createNew(const QString& filePath) {
    if (QFileInfo::exists(filePath))
        throw fileError(filePath, QStringLiteral("ファイルがすでにあります"));
    std::unique_ptr<Database> self(new Database(filePath, nextConnectionName()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), self->connectionName_);
    db.setDatabaseName(filePath);
    if (!db.open()) throw fileError(filePath, db.lastError().text());
    {
        QSqlQuery wal(db);  // the journal mode the program uses, so its first start changes nothing
        if (!wal.exec(QStringLiteral("PRAGMA journal_mode=WAL"))) self->fail(wal.lastError());
    }
    Transaction tx(*self);
    for (const QString& statement : schema::createStatements()) {
        QSqlQuery q(db);
        if (!q.exec(statement)) self->fail(q.lastError());
    }
    tx.commit();
    return self;
}

QSqlQuery& Database::prepared(const QString& text) {
    auto it = statements_.find(text);
    if (it == statements_.end()) {
        auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(connectionName_, false));
        q->setForwardOnly(true);
        if (!q->prepare(text)) fail(q->lastError());
        it = statements_.emplace(text, std::move(q)).first;
    }
    return *it->second;
}

QSqlQuery& Database::run(const QString& text, const Params& params) {
    QSqlQuery& q = prepared(text);
    q.finish();
    for (const Param& p : params) q.bindValue(u':' + p.name, p.value);
    if (!q.exec()) fail(q.lastError());
    return q;
}

void Database::execute(const NamedQuery& query, const Params& params) {
    run(query.text, params).finish();
}

qint64 Database::insert(const NamedQuery& query, const Params& params) {
    QSqlQuery& q = run(query.text, params);
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    return id;
}

void Database::begin() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.transaction()) fail(db.lastError());
}

void Database::commit() {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        db.rollback();
        fail(error);
    }
}

void Database::rollback() noexcept {
    QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
    for (auto& [text, q] : statements_) q->finish();
    db.rollback();
}

void Database::fail(const QSqlError& error) const {
    // SQLite's primary result codes that a user can act on, in words.
    switch (error.nativeErrorCode().toInt() & 0xff) {
        case 5:  // SQLITE_BUSY
        case 6:  // SQLITE_LOCKED
            throw AppError(QStringLiteral("データベースファイルが他のプログラムで使用中のため、書き込めませんでした"));
        case 8:  // SQLITE_READONLY
            throw AppError(QStringLiteral("データベースファイルが読み取り専用のため、書き込めませんでした"));
        case 11:  // SQLITE_CORRUPT
            throw AppError(QStringLiteral("データベースファイルが壊れています"));
        case 13:  // SQLITE_FULL
            throw AppError(QStringLiteral("ディスクの空き容量が足りないため、書き込めませんでした"));
        case 26:  // SQLITE_NOTADB
            throw AppError(QStringLiteral("データベースファイルではありません"));
        default:
            break;
    }
    QString cause = error.databaseText();
    if (cause.isEmpty()) cause = error.text();
    throw AppError(QStringLiteral("データベースの操作に失敗しました (%1)").arg(cause));
}

void Database::setPageLimit(int pages) {
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    if (!q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages))) fail(q.lastError());
}

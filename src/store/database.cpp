#include "store/database.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <future>

#include "platform/filepaths.h"
#include "platform/privatefiles.h"
#include "platform/runfolder.h"
#include "platform/threadpriority.h"
#include "platform/wholechange.h"
#include "store/schema.h"
#include "store/sqliteconnection.h"

namespace {
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("zeltamora-%1").arg(++counter);
}

AppError fileError(const QString& path, const QString& cause) {
    return AppError(
        QStringLiteral("データベースファイル \"%1\" を開けません: %2").arg(path, cause));
}

// Only an SQLite file is handed to SQLite, so nothing else is ever opened for writing by it.
bool hasSqliteHeader(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3", 16);
}

// Byte 18 of the header is 2 when the file is in write-ahead-log mode (an earlier version's).
bool inWalMode(const QString& path) {
    QFile file(path);
    const QByteArray header = file.open(QIODevice::ReadOnly) ? file.read(20) : QByteArray();
    return header.size() == 20 && header[18] == 2;
}

}  // namespace

QString integrityProblem(const QString& path, Check check) {
    try {
        const SqliteConnection c(path, SQLITE_OPEN_READONLY);
        const NamedQuery& query =
            check == Check::Full ? queries::integrityCheck() : queries::quickCheck();
        QByteArray verdict;  // the first row: "ok", or the first problem found
        c.eachRow(query.text, [&](sqlite3_stmt* statement) {
            if (verdict.isNull())
                verdict =
                    QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        });
        return verdict == "ok" ? QString() : QStringLiteral("データベースファイルが壊れています");
    } catch (const AppError& e) {
        return e.message();
    }
}

namespace {
// A journal or log left beside the file by an abnormal end; SQLite applies it when the file is
// next read, and so it can change the file.
QStringList pendingCompanions(const QString& path) {
    QStringList found;
    for (const char* suffix : {"-journal", "-wal"}) {
        const QFileInfo companion(path + QString::fromLatin1(suffix));
        if (companion.exists() && companion.size() > 0) found << companion.fileName();
    }
    return found;
}

}  // namespace

DatabaseLock holdDatabase(const QString& path) {
    DatabaseLock lock;
    const QString file = canonicalFile(path);
    if (!FileLock::tryTake(file + QStringLiteral(".lock"), lock.name) ||
        !FileLock::tryTakeOnFile(file, lock.file))
        throw DatabaseInUse(
            QStringLiteral("Zeltamora はすでに起動しています。データベースファイル \"%1\" は"
                           "起動中の Zeltamora が使っているため、この Zeltamora は終了します")
                .arg(path));
    return lock;
}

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

std::unique_ptr<Database> Database::connect(const QString& filePath, bool readOnly) {
    std::unique_ptr<Database> self(new Database(filePath, nextConnectionName()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), self->connectionName_);
    // mode=rw: SQLite must never create the file.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=3000"));
    db.setDatabaseName(
        QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toString(QUrl::FullyEncoded) +
        (readOnly ? QStringLiteral("?mode=ro") : QStringLiteral("?mode=rw")));
    if (!db.open()) throw sqliteFailure(db.lastError());
    // The file is the user's, but whoever last wrote it may have put code in it: none runs.
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0 ||
        !*static_cast<sqlite3* const*>(handle.constData()))
        throw AppError(QStringLiteral("データベースの接続を確かめられません"));
    makeInert(*static_cast<sqlite3* const*>(handle.constData()));
    return self;
}

namespace {
// A file there, regular and readable, or the AppError that says which it is not; `named` is the
// path as the message writes it.
void requireReadableFile(const QString& filePath, const QString& named) {
    const QFileInfo info(filePath);
    if (!info.exists()) throw fileError(named, QStringLiteral("ファイルが見つかりません"));
    if (!std::filesystem::is_regular_file(fileStatus(filePath)))
        throw fileError(named, QStringLiteral("通常のファイルではありません"));
    if (!info.isReadable()) throw fileError(named, QStringLiteral("ファイルを読み取れません"));
}
}  // namespace

std::unique_ptr<Database> Database::openReading(const QString& filePath) {
    // Said as the user's system writes paths: a script's reading names the file it was given.
    const auto refused = [&](const QString& cause) {
        return fileError(QDir::toNativeSeparators(filePath), cause);
    };
    requireReadableFile(filePath, QDir::toNativeSeparators(filePath));
    if (!hasSqliteHeader(filePath))
        throw refused(QStringLiteral("データベースファイルではありません"));
    if (!pendingCompanions(filePath).isEmpty() || inWalMode(filePath)) return nullptr;
    std::unique_ptr<Database> self;
    try {
        self = connect(filePath, true);
        // Every read from here on sees the moment of the first one.
        self->run(queries::readingBegin().text, {}).finish();
        self->verifyShape();
        // Without the check of every page, each table's own first pages are read at least:
        // a reading may go through indexes alone and never meet a table's damaged root.
        for (const QString& table : schema::tablesInOpeningOrder()) {
            QSqlQuery& first = self->run(schema::firstRowStatement(table), {});
            first.next();
            first.finish();
        }
    } catch (const AppError& e) {
        throw refused(e.message());
    }
    return self;
}

std::unique_ptr<Database> Database::openExisting(const QString& filePath) {
    requireReadableFile(filePath, filePath);
    const QFileInfo info(filePath);
    DatabaseLock singleUse = holdDatabase(filePath);
    if (!hasSqliteHeader(filePath))
        throw fileError(filePath, QStringLiteral("データベースファイルではありません"));

    // What a left-over journal or log would make of the file is tried on a copy first, so a
    // companion that does not belong to this file never touches it.
    const QStringList companions = pendingCompanions(filePath);
    if (!companions.isEmpty()) {
        const std::unique_ptr<QTemporaryDir> scratch = runfolder::scratch(QStringLiteral("trial"));
        const QString folder = scratch ? scratch->path() : QString();
        const QString copy = QDir(folder).filePath(info.fileName());
        int failure = scratch ? privatefiles::copyFile(filePath, copy) : ENOENT;
        for (const QString& name : companions)
            if (failure == 0)
                failure =
                    privatefiles::copyFile(info.dir().filePath(name), QDir(folder).filePath(name));
        if (failure != 0)
            throw fileError(filePath, QStringLiteral("%1 に確認用の写しを作れません (%2)")
                                          .arg(runfolder::namedTemporaryFolder(),
                                               privatefiles::causeOf(failure)));
        try {
            const std::unique_ptr<Database> tried = connect(copy);
            tried->verifyShape();
            tried->verifyWhole();
        } catch (const AppError& e) {
            throw fileError(
                filePath,
                QStringLiteral("一緒に残っていた %1 (前回の異常終了で残った変更) を反映すると、"
                               "次の問題があります: %2。どのファイルも変更していません")
                    .arg(companions.join(QStringLiteral(", ")), e.message()));
        }
    }

    // A file of records that others could read (made by hand, or by an earlier build) becomes
    // the user's alone, as every file the program makes is; SQLite gives its journal its mode.
    privatefiles::keepToOwner(filePath);
    std::unique_ptr<Database> self;
    try {
        self = connect(filePath);
        self->verifyShape();
        // The check of every page takes time in proportion to the file; it runs beside the
        // first reads, and every write waits for it (requireIntact). A file that a journal was
        // just applied to, or one about to be converted from a log (a write), is checked first.
        if (!companions.isEmpty() || inWalMode(filePath))
            self->verifyWhole();
        else
            self->integrity_ =
                std::async(std::launch::async, [path = QFileInfo(filePath).absoluteFilePath()] {
                    threadpriority::lowerThisThread();  // the first paint goes first
                    return integrityProblem(path, Check::Quick);
                });
    } catch (const AppError& e) {
        throw fileError(filePath, e.message());
    }
    self->useRollbackJournal();
    if (QFileInfo::exists(filePath + QStringLiteral("-journal"))) self->removeStaleJournal();
    self->singleUse_ = std::move(singleUse);
    return self;
}

void Database::removeStaleJournal() {
    // Holding the write lock, no writer can be in the middle of a transaction, and a journal
    // that would undo anything has already been applied on reading: one still there is one
    // SQLite ignores (killed before its header was complete), and it is removed.
    Transaction held(*this);
    const QString journal = filePath_ + QStringLiteral("-journal");
    if (QFileInfo::exists(journal)) QFile::remove(journal);
    held.commit();
}

void Database::verifyShape() {
    for (const QString& table : schema::tablesInOpeningOrder()) {
        QSqlQuery& q = run(queries::tableExists().text, {Param(QStringLiteral("name"), table)});
        const bool found = q.next() && q.value(0).toInt() > 0;
        q.finish();
        if (!found) throw AppError(QStringLiteral("テーブル \"%1\" がありません").arg(table));
    }
    QSqlQuery& route = run(queries::routeHasPoints().text, {});
    const bool points = route.next() && route.value(0).toInt() > 0;
    route.finish();
    if (!points)
        throw AppError(QStringLiteral("経路のテーブル \"%1\" に地点がありません")
                           .arg(QString::fromLatin1(schema::kRouteTable)));
    verifyOnlyOurs();
}

void Database::verifyOnlyOurs() {
    // What the program never makes is refused, never used: a trigger or a view would run its
    // own SQL in ordinary use, a virtual table or a generated field reads through code, and a
    // table of millions of route points would make every page slow.
    const auto refuse = [](const QString& found) {
        return AppError(
            QStringLiteral("この記録の形式にないもの (%1) があるため開きません").arg(found));
    };
    const QStringList tables = schema::tablesInOpeningOrder();
    const QStringList indexes = schema::indexNames();
    QSqlQuery& objects = run(queries::schemaObjects().text, {});
    std::optional<AppError> refusal;
    while (!refusal && objects.next()) {
        const QString type = objects.value(0).toString(), name = objects.value(1).toString();
        const bool internal = name.startsWith(u"sqlite_");
        if (type == u"trigger")
            refusal = refuse(QStringLiteral("トリガー \"%1\"").arg(name));
        else if (type == u"view")
            refusal = refuse(QStringLiteral("ビュー \"%1\"").arg(name));
        else if (type == u"table" && objects.value(2).toInt() != 0)
            refusal = refuse(QStringLiteral("仮想テーブル \"%1\"").arg(name));
        else if (type == u"table" && !internal && !tables.contains(name))
            refusal = refuse(QStringLiteral("テーブル \"%1\"").arg(name));
        else if (type == u"index" && !internal && !indexes.contains(name))
            refusal = refuse(QStringLiteral("索引 \"%1\"").arg(name));
    }
    objects.finish();
    if (refusal) throw *refusal;
    for (const auto& [table, fields] : schema::tablesWithFields()) {
        QSqlQuery& q =
            run(queries::tableFields().text, {Param(QStringLiteral("table"), QString(table))});
        while (!refusal && q.next()) {
            const QString name = q.value(0).toString();
            const bool known = std::any_of(fields.begin(), fields.end(), [&](const auto& f) {
                return name.compare(QString::fromLatin1(f.name), Qt::CaseInsensitive) == 0;
            });
            if (!known || q.value(1).toInt() != 0)
                refusal = refuse(QStringLiteral("テーブル \"%1\" の項目 \"%2\"")
                                     .arg(QString::fromLatin1(table), name));
        }
        q.finish();
        if (refusal) throw *refusal;
    }
    for (const auto& [query, most, what] :
         {std::tuple{&queries::routePointsBounded, schema::kMaxRoutePoints, "経路の地点"},
          std::tuple{&queries::usageLogBounded, schema::kMaxUsageLogRows, "利用記録の行"}}) {
        QSqlQuery& q = run(query().text, {});
        const qint64 found = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        if (found > most)
            throw AppError(QStringLiteral("%1が %2 件を超えているため開きません")
                               .arg(QString::fromUtf8(what))
                               .arg(most));
    }
}

void Database::verifyWhole() {
    if (const QString problem = integrityProblem(filePath_); !problem.isEmpty())
        throw AppError(problem);
}

void Database::verifyFields() {
    for (const auto& [table, fields] : schema::tablesWithFields()) {
        QSqlQuery& q =
            run(queries::tableColumns().text, {Param(QStringLiteral("table"), QString(table))});
        QStringList present;
        while (q.next()) present << q.value(0).toString();
        q.finish();
        for (const schema::Field& field : fields) {
            if (!present.contains(QString::fromLatin1(field.name), Qt::CaseInsensitive))
                throw fileError(
                    filePath_,
                    QStringLiteral("テーブル \"%1\" に項目 \"%2\" がありません")
                        .arg(QString::fromLatin1(table), QString::fromLatin1(field.name)));
        }
    }
}

void Database::waitBeforeWriting(std::shared_future<void> reading) {
    readers_.push_back(std::move(reading));
}

bool Database::intactKnown() const {
    auto ended = [](const auto& future) {
        return !future.valid() ||
               future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    return ended(integrity_) && std::all_of(readers_.begin(), readers_.end(), ended);
}

void Database::requireIntact() {
    if (integrity_.valid()) damage_ = integrity_.get();
    for (const std::shared_future<void>& reader : readers_) reader.wait();
    readers_.clear();
    if (!damage_.isEmpty()) throw fileError(filePath_, damage_);
}

void Database::replaceWith(const QString& preparedPath) {
    requireIntact();
    statements_.clear();
    QSqlDatabase::database(connectionName_, false).close();
    // Whatever happens to the replacement, the connection is open again on the file in place.
    auto reopen = [this] {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (!db.open()) throw sqliteFailure(db.lastError());
    };
    try {
        putFileInPlace(preparedPath, filePath_, &singleUse_.file);
    } catch (const AppError&) {
        if (!singleUse_.file.held()) FileLock::tryTakeOnFile(filePath_, singleUse_.file);
        reopen();
        throw;
    }
    // The file in place is a new one: the lock moves to it (the lock beside its name held on).
    FileLock::tryTakeOnFile(filePath_, singleUse_.file);
    reopen();
    try {
        verifyShape();
        verifyWhole();
    } catch (const AppError& e) {
        throw fileError(filePath_, e.message());
    }
    useRollbackJournal();
}

void Database::useRollbackJournal() {
    // A file of an earlier version in write-ahead-log mode is converted here: its log, already
    // recovered, is written into the file and removed.
    QSqlQuery& mode = run(queries::rollbackJournal().text, {});
    const QString now = mode.next() ? mode.value(0).toString() : QString();
    mode.finish();
    if (now.compare(u"delete", Qt::CaseInsensitive) != 0)
        throw fileError(filePath_, QStringLiteral("記録の方式を切り替えられません (%1)").arg(now));
    run(queries::durableCommits().text, {}).finish();  // a setting: writes nothing
}

std::unique_ptr<Database> Database::anotherConnection() const {
    std::unique_ptr<Database> other = connect(filePath_);
    other->run(queries::durableCommits().text, {}).finish();
    return other;
}

std::unique_ptr<Database> Database::createNew(const QString& filePath) {
    if (QFileInfo::exists(filePath))
        throw fileError(filePath, QStringLiteral("ファイルがすでにあります"));
    // The user's alone from its first byte, whatever the umask; SQLite gives its journal the
    // same mode.
    if (!privatefiles::createFile(filePath))
        throw fileError(filePath, privatefiles::causeOf(privatefiles::lastFailure()));
    std::unique_ptr<Database> self(new Database(filePath, nextConnectionName()));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), self->connectionName_);
    db.setDatabaseName(filePath);
    if (!db.open()) throw fileError(filePath, db.lastError().text());
    Transaction tx(*self);
    for (const QString& statement : schema::createStatements()) {
        QSqlQuery q(db);
        if (!q.exec(statement)) self->fail(q.lastError());
    }
    tx.commit();
    return self;
}

namespace {
// The names after ":" outside quotes: "qvzelta:qvrecord" is a table, not a parameter.
QStringList placeholdersOf(const QString& text) {
    QStringList names;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u':') {
            qsizetype end = i + 1;
            while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_')) ++end;
            if (end > i + 1) names << text.mid(i + 1, end - i - 1);
            i = end - 1;
        }
    }
    names.removeDuplicates();
    return names;
}
}  // namespace

Database::Statement& Database::prepared(const QString& text) {
    auto it = statements_.find(text);
    if (it == statements_.end()) {
        auto q = std::make_unique<QSqlQuery>(QSqlDatabase::database(connectionName_, false));
        q->setForwardOnly(true);
        if (!q->prepare(text)) fail(q->lastError());
        it = statements_.emplace(text, Statement{std::move(q), placeholdersOf(text)}).first;
    }
    return it->second;
}

QSqlQuery& Database::run(const QString& text, const Params& params) {
    Statement& statement = prepared(text);
    QStringList unbound = statement.placeholders;
    for (const Param& p : params) {
        if (unbound.removeAll(p.name) == 0)
            throw AppError(QStringLiteral("内部エラー: 文に引数 :%1 がありません (%2)")
                               .arg(p.name, text.left(60)));
    }
    if (!unbound.isEmpty())
        throw AppError(QStringLiteral("内部エラー: 引数 :%1 が渡されていません (%2)")
                           .arg(unbound.join(u','), text.left(60)));
    QSqlQuery& q = *statement.query;
    q.finish();
    for (const Param& p : params) q.bindValue(u':' + p.name, p.value);
    if (!q.exec()) fail(q.lastError());
    return q;
}

void Database::execute(const NamedQuery& query, const Params& params) {
    requireIntact();
    run(query.text, params).finish();
}

qint64 Database::insert(const NamedQuery& query, const Params& params) {
    requireIntact();
    QSqlQuery& q = run(query.text, params);
    const qint64 id = q.lastInsertId().toLongLong();
    q.finish();
    return id;
}

// Through statements of our own rather than the driver's transaction calls, which keep only
// the error's text: the result code is what tells a full disk from a lock.
void Database::begin() { execute(queries::transactionBegin(), {}); }

void Database::commit() {
    try {
        wholechange::Step step(wholechange::Change::Records);
        execute(queries::transactionCommit(), {});
        step.made();
    } catch (const AppError&) {
        rollback();
        throw;
    }
}

void Database::rollback() noexcept {
    for (auto& [text, statement] : statements_) statement.query->finish();
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    q.exec(queries::transactionRollback().text);  // nothing to undo is no failure here
}

void Database::fail(const QSqlError& error) const { throw sqliteFailure(error); }

QString partialOf(const QString& target) { return target + QStringLiteral(".partial"); }

void putFileInPlace(const QString& source, const QString& target, FileLock* targetLock) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("\"%1\" を読めません (%2)").arg(source, in.errorString()));
    const QString partial = partialOf(target);
    QFile::remove(partial);  // one a crash left: the caller holds the database's lock
    QFile out(partial);
    auto removePartial = qScopeGuard([&] {
        out.close();
        QFile::remove(partial);
    });
    auto failed = [&](int systemError) {
        return AppError(QStringLiteral("\"%1\" を書き換えられませんでした (%2)")
                            .arg(QDir::toNativeSeparators(target),
                                 privatefiles::causeOf(systemError, out.errorString())));
    };
    // The system's own number of each failure (Windows keeps it apart from errno), said in the
    // program's words.
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                  QFile::ReadOwner | QFile::WriteOwner))
        throw failed(privatefiles::lastFailure());
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            throw AppError(
                QStringLiteral("\"%1\" を読めません (%2)").arg(source, in.errorString()));
        errno = 0;
        if (out.write(chunk) != chunk.size()) throw failed(privatefiles::lastFailure());
    }
    errno = 0;
    if (!privatefiles::syncToDisk(out)) throw failed(privatefiles::lastFailure());
    out.close();
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(target + QString::fromLatin1(suffix));
#ifdef _WIN32
    if (targetLock) *targetLock = FileLock();
#else
    Q_UNUSED(targetLock);
#endif
    if (const int why = privatefiles::replaceFile(partial, target); why != 0) throw failed(why);
    removePartial.dismiss();
    privatefiles::syncFolder(
        QFileInfo(target).absolutePath());  // the rename itself survives a power cut
}

AppError sqliteFailure(const QSqlError& error) {
    return sqliteFailure(error.nativeErrorCode().toInt(),
                         error.databaseText().isEmpty() ? error.text() : error.databaseText());
}

AppError sqliteFailure(int code, const QString& cause) {
    switch (code) {
        case SQLITE_READONLY_DIRECTORY:
            return AppError(QStringLiteral(
                "データベースファイルのあるフォルダーに書き込めないため、書き込めませんでした"));
        case SQLITE_READONLY_RECOVERY:
        case SQLITE_READONLY_ROLLBACK:
            return AppError(QStringLiteral(
                "データベースファイルの横に、前回の異常終了で残った変更 (-journal または -wal) が"
                "あるため、読み出せませんでした。Zeltamora を一度起動すると反映されます"));
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
            return AppError(QStringLiteral("同じ日の記録がすでにあるため、書き込めませんでした"));
        default:
            break;
    }
    switch (code & 0xff) {  // the primary code
        case SQLITE_PERM:
            return AppError(QStringLiteral("データベースファイルへのアクセスが拒否されました"));
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return AppError(QStringLiteral(
                "データベースファイルが他のプログラムで使用中のため、書き込めませんでした"));
        case SQLITE_NOMEM:
            return AppError(
                QStringLiteral("メモリが足りないため、データベースを操作できませんでした"));
        case SQLITE_READONLY:
            return AppError(
                QStringLiteral("データベースファイルが読み取り専用のため、書き込めませんでした"));
        case SQLITE_IOERR:
            return AppError(
                QStringLiteral("データベースファイルの読み書き中にディスクのエラーが起きました"));
        case SQLITE_CORRUPT:
            return AppError(QStringLiteral("データベースファイルが壊れています"));
        case SQLITE_FULL:
            return AppError(
                QStringLiteral("ディスクの空き容量が足りないため、書き込めませんでした"));
        case SQLITE_CANTOPEN:
            return AppError(
                QStringLiteral("データベースファイルまたはその作業用のファイルを開けませんでした"));
        case SQLITE_TOOBIG:
            return AppError(QStringLiteral("値が大きすぎるため、記録できませんでした"));
        case SQLITE_NOTADB:
            return AppError(QStringLiteral("データベースファイルではありません"));
        default:
            break;
    }
    // SQLite's sum() of integers that leave the 64-bit range.
    if (cause.contains(QStringLiteral("integer overflow")))
        return AppError(QStringLiteral(
            "データベースの値の合計が大きすぎて計算できません。データベースファイルが壊れているか、"
            "ほかのプログラムで書き換えられています"));
    return AppError(QStringLiteral("データベースの操作に失敗しました (%1)").arg(cause));
}

void Database::forEachRow(const NamedQuery& query,
                          const std::function<void(const StoredRow&)>& reader) const {
    const SqliteConnection connection(filePath_, SQLITE_OPEN_READONLY);
    // One pass in key order revisits few pages: a small cache saves allocating (and faulting in)
    // the default 2 MB on every call, which cost more than the reads themselves.
    connection.exec("PRAGMA cache_size=-256");
    StoredRow row;
    connection.eachRow(query.text, [&](sqlite3_stmt* statement) {
        row.resize(static_cast<std::size_t>(sqlite3_column_count(statement)));
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            StoredValue& v = row[static_cast<std::size_t>(c)];
            switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    v.type = StoredValue::Type::Integer;
                    v.integer = sqlite3_column_int64(statement, c);
                    break;
                case SQLITE_FLOAT:
                    v.type = StoredValue::Type::Real;
                    v.real = sqlite3_column_double(statement, c);
                    break;
                case SQLITE_NULL:
                    v.type = StoredValue::Type::Null;
                    break;
                default: {
                    v.type = StoredValue::Type::Text;
                    const auto* text =
                        reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    v.text = std::string_view(
                        text ? text : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
                }
            }
        }
        reader(row);
    });
}

void Database::setPageLimit(int pages) {
    QSqlQuery q(QSqlDatabase::database(connectionName_, false));
    if (!q.exec(QStringLiteral("PRAGMA max_page_count=%1").arg(pages))) fail(q.lastError());
}

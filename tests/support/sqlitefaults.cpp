/*
 * Puts SQLite databases into the states a killed program leaves, and makes their writes fail on
 * request. The state functions run statements through the C interface, where a failing statement
 * ends the process, and then either close with or without a checkpoint or copy the files while a
 * transaction is still open. Write failures come from a VFS laid over the default one:
 * failDatabaseWrites() registers it on its first call and sets the flag its write function reads.
 * A connection keeps the VFS it was opened with, so that first call must come before the
 * connections it is to affect are opened.
 */
#include "support/sqlitefaults.h"

#include <sqlite3.h>

#include <QFile>
#include <QtGlobal>
#include <atomic>
#include <cstring>

namespace sqlitefaults {

namespace {
void run(const QString& databasePath, const QStringList& statements, bool leaveLog) {
    sqlite3* db = nullptr;
    if (sqlite3_open(databasePath.toUtf8().constData(), &db) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(databasePath));
    // Closing the last connection normally copies the log into the database and deletes it; this
    // switch leaves the log in place.
    if (leaveLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The mode is set first, as it cannot change inside a transaction the statements may begin.
    QStringList all{QStringLiteral("PRAGMA journal_mode=WAL")};
    all << statements;
    for (const QString& statement : all) {
        char* error = nullptr;
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("%s: %s", error, qPrintable(statement));
    }
    sqlite3_close(db);
}

// A VFS over the default one whose main-database writes fail on request.
std::atomic<bool> failing{false};
// The default VFS from before install(); once set, it also marks the wrapper as registered.
sqlite3_vfs* base = nullptr;
// SQLite keeps the pointer it is given at registration, so this has to last as long as the
// process.
sqlite3_vfs faulty;

// The front part of the block SQLite allocates for each open file; the base VFS's own file object
// follows directly behind. The sqlite3_file must stay the first member, because self() casts
// SQLite's pointer straight to this struct.
struct FaultyFile {
    sqlite3_file file;
    bool mainDatabase;
    // One whole struct further on: in a 64-bit build the pointer and the padded bool take 16
    // bytes, so the base's file starts at byte 16.
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

// One table serves all wrapped files, since its functions find the real file through their
// argument.
sqlite3_io_methods methods;

FaultyFile* self(sqlite3_file* f) { return reinterpret_cast<FaultyFile*>(f); }

int faultyWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    // Journals and logs are opened with other flags than the main database, so their writes go
    // through even while this fails.
    if (self(f)->mainDatabase && failing) return SQLITE_FULL;
    return self(f)->real()->pMethods->xWrite(self(f)->real(), data, amount, offset);
}

int faultyOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* ff = self(f);
    ff->mainDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    const int rc = base->xOpen(base, name, ff->real(), flags, outFlags);
    if (rc != SQLITE_OK || ff->real()->pMethods == nullptr) {
        // Null methods tell SQLite that the file was not opened and that xClose must not be called
        // on it.
        f->pMethods = nullptr;
        return rc;
    }
    // Every method passes through to the real file, but for the write.
    const sqlite3_io_methods* r = ff->real()->pMethods;
    // A copied entry would hand the base VFS the wrapper where it expects its own file object, so
    // the entries SQLite may call at the version set below are replaced by ones that pass real().
    methods = *r;
    methods.xClose = [](sqlite3_file* file) {
        return self(file)->real()->pMethods->xClose(self(file)->real());
    };
    methods.xRead = [](sqlite3_file* file, void* d, int n, sqlite3_int64 o) {
        return self(file)->real()->pMethods->xRead(self(file)->real(), d, n, o);
    };
    methods.xWrite = faultyWrite;
    methods.xTruncate = [](sqlite3_file* file, sqlite3_int64 s) {
        return self(file)->real()->pMethods->xTruncate(self(file)->real(), s);
    };
    methods.xSync = [](sqlite3_file* file, int fl) {
        return self(file)->real()->pMethods->xSync(self(file)->real(), fl);
    };
    methods.xFileSize = [](sqlite3_file* file, sqlite3_int64* s) {
        return self(file)->real()->pMethods->xFileSize(self(file)->real(), s);
    };
    methods.xLock = [](sqlite3_file* file, int l) {
        return self(file)->real()->pMethods->xLock(self(file)->real(), l);
    };
    methods.xUnlock = [](sqlite3_file* file, int l) {
        return self(file)->real()->pMethods->xUnlock(self(file)->real(), l);
    };
    methods.xCheckReservedLock = [](sqlite3_file* file, int* o) {
        return self(file)->real()->pMethods->xCheckReservedLock(self(file)->real(), o);
    };
    methods.xFileControl = [](sqlite3_file* file, int op, void* a) {
        return self(file)->real()->pMethods->xFileControl(self(file)->real(), op, a);
    };
    methods.xSectorSize = [](sqlite3_file* file) {
        return self(file)->real()->pMethods->xSectorSize(self(file)->real());
    };
    methods.xDeviceCharacteristics = [](sqlite3_file* file) {
        return self(file)->real()->pMethods->xDeviceCharacteristics(self(file)->real());
    };
    methods.xShmMap = [](sqlite3_file* file, int page, int size, int extend, void volatile** p) {
        return self(file)->real()->pMethods->xShmMap(self(file)->real(), page, size, extend, p);
    };
    methods.xShmLock = [](sqlite3_file* file, int offset, int n, int fl) {
        return self(file)->real()->pMethods->xShmLock(self(file)->real(), offset, n, fl);
    };
    methods.xShmBarrier = [](sqlite3_file* file) {
        self(file)->real()->pMethods->xShmBarrier(self(file)->real());
    };
    methods.xShmUnmap = [](sqlite3_file* file, int del) {
        return self(file)->real()->pMethods->xShmUnmap(self(file)->real(), del);
    };
    // Pages are read through xRead, never mapped, so every write passes the check above.
    methods.iVersion = 2;
    f->pMethods = &methods;
    return rc;
}

void install() {
    // A second pass would find the wrapper itself as the default and make it its own base, and
    // xOpen would then call itself without end.
    if (base) return;
    base = sqlite3_vfs_find(nullptr);
    // Copying keeps the base's other functions, such as those for deleting files and for random
    // numbers; just the open is replaced.
    faulty = *base;
    faulty.zName = "zeltamora-faulty";
    // Room for both parts of the block: the wrapper's struct and the file object the base needs.
    faulty.szOsFile = static_cast<int>(sizeof(FaultyFile)) + base->szOsFile;
    faulty.xOpen = faultyOpen;
    // The 1 makes it the default, so connections opened without naming a VFS get it.
    sqlite3_vfs_register(&faulty, 1);
}
}  // namespace

namespace {
// The statements run in a transaction left open, the cache kept small so that changed pages
// are already in the file.
sqlite3* unfinishedTransaction(const QString& databasePath, const QStringList& statements) {
    sqlite3* db = nullptr;
    if (sqlite3_open(databasePath.toUtf8().constData(), &db) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(databasePath));
    // DELETE mode keeps the original pages in a "-journal" file beside the database. Both settings
    // come before BEGIN because the journal mode cannot change within a transaction. The caller
    // gets the open connection and has to roll back and close it.
    QStringList all{QStringLiteral("PRAGMA journal_mode=DELETE"),
                    QStringLiteral("PRAGMA cache_size=1"), QStringLiteral("BEGIN")};
    all << statements;
    for (const QString& statement : all) {
        char* error = nullptr;
        if (sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
            qFatal("%s: %s", error, qPrintable(statement));
    }
    return db;
}
}  // namespace

QByteArray journalOfUnfinishedTransaction(const QString& databasePath,
                                          const QStringList& statements) {
    sqlite3* db = unfinishedTransaction(databasePath, statements);
    QFile journal(databasePath + QStringLiteral("-journal"));
    // Read before the rollback, which deletes the journal in this mode. The result is empty if
    // there is no journal to open, as when the statements changed nothing.
    const QByteArray bytes = journal.open(QIODevice::ReadOnly) ? journal.readAll() : QByteArray();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return bytes;
}

void leaveUnfinishedTransaction(const QString& databasePath, const QStringList& statements) {
    sqlite3* db = unfinishedTransaction(databasePath, statements);
    // The file and its journal as a crash at this moment leaves them.
    const QString journalPath = databasePath + QStringLiteral("-journal");
    // Both copies are taken while the transaction is open: the rollback puts the old pages back
    // into the database and removes the journal.
    QFile file(databasePath), journal(journalPath);
    const QByteArray fileBytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const QByteArray journalBytes =
        journal.open(QIODevice::ReadOnly) ? journal.readAll() : QByteArray();
    file.close();
    journal.close();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Written after the connection is closed, so that its rollback cannot undo the restored state.
    // Opening with WriteOnly truncates, which leaves each file with exactly the copied bytes.
    for (const auto& [path, bytes] :
         {std::pair{databasePath, fileBytes}, std::pair{journalPath, journalBytes}}) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
}

void leaveInWriteAheadLog(const QString& databasePath, const QStringList& statements) {
    run(databasePath, statements, true);
}

void runInWriteAheadLog(const QString& databasePath, const QStringList& statements) {
    run(databasePath, statements, false);
}

void failDatabaseWrites(bool fail) {
    install();
    // Read at each write, so a change also reaches connections already open through the wrapper;
    // false lets their writes pass again.
    failing = fail;
}

}  // namespace sqlitefaults

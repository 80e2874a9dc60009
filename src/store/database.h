#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <functional>
#include <future>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/apperror.h"
#include "platform/filelock.h"
#include "store/namedqueries.h"
#include "store/storedrows.h"

// A lock held for a run, so that a second copy of the program does not write the same file:
// one on a lock file beside the file's name (every link followed; it holds while the file is
// missing or being replaced) and one on the file itself, which any other name of the same file
// (a hard link, a bind mount) meets. The system releases both with their process, so a crash
// leaves nothing that blocks the next start.
struct DatabaseLock {
    FileLock name;
    FileLock file;
};

// One SQLite database file. Statements are prepared once and kept; every failure throws
// AppError with a Japanese message that names the cause.
class Database {
  public:
    // Opens an existing database file for reading and writing, for this process alone. Never
    // creates a file. A file it refuses (missing, not a database, damaged, a table or the route
    // missing, or made so by the journal or log left beside it) is left byte-identical together
    // with those companions; throws AppError saying what was found. Another running program
    // using the file throws DatabaseInUse before anything is read.
    static std::unique_ptr<Database> openExisting(const QString& filePath);
    // Opens the file to read one moment of it in place, beside a program that may be writing
    // it: read-only, without the lock of this process, inside one read transaction that lasts
    // as long as the object, and without the check of every page (a damaged page read says so).
    // Nothing when the file cannot be read so (a journal or log beside it that reading would
    // have to apply): the caller then reads a copy. Throws AppError for a file it refuses.
    static std::unique_ptr<Database> openReading(const QString& filePath);
    // Creates a new, empty file with every table (the set-up tool and test fixtures).
    static std::unique_ptr<Database> createNew(const QString& filePath);

    // Another connection to this file, for work on another thread (an import's writes): made,
    // used and dropped on that thread. It takes no lock of its own, this database's lock
    // covering it while this database is open, and commits as durably as this one.
    std::unique_ptr<Database> anotherConnection() const;

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& filePath() const { return filePath_; }

    // Waits for the check of every page begun at opening, and for readers that must see the
    // file before this run changes it (the day's backup); throws AppError when the check found
    // the file damaged. Every write waits for it first, so a damaged file is never written.
    void requireIntact();
    // True when requireIntact() would not wait: the check and those readers have ended.
    bool intactKnown() const;
    void waitBeforeWriting(std::shared_future<void> reading);
    // Every field of every table is there; throws AppError naming the first one missing.
    void verifyFields();
    // Puts a checked copy in place of the file (written beside it, synced, renamed over it) and
    // opens it again, keeping this database's lock and connection name: whatever reads through
    // this object reads the new file. The earlier file stays in place when writing fails.
    void replaceWith(const QString& preparedPath);

    // Runs a statement that returns no rows (a write: waits for the check first).
    void execute(const NamedQuery& query, const Params& params);
    // Runs an insert and returns the new row's id (waits for the check first).
    qint64 insert(const NamedQuery& query, const Params& params);
    // Runs a statement text (a named query's text, possibly wrapped) and leaves the cursor
    // before the first row. The returned query stays valid until the same text runs again.
    // Every named parameter of the text must be given and no other: a misspelt name throws
    // instead of leaving a value unbound.
    QSqlQuery& run(const QString& text, const Params& params);

    // Runs a statement without parameters on a connection of its own, read-only, and hands each
    // row to the reader as SQLite holds it: one pass over the rows, no page re-read, no
    // conversion the reader does not ask for. Throws AppError on a failure.
    void forEachRow(const NamedQuery& query,
                    const std::function<void(const StoredRow&)>& reader) const;

    // Caps the file's size in pages, as a full disk would: fault tests use it.
    void setPageLimit(int pages);

    void begin();
    void commit();
    void rollback() noexcept;

  private:
    Database(QString filePath, QString connectionName);
    // A connection that may write; opening and reading write nothing to a file in rollback mode.
    static std::unique_ptr<Database> connect(const QString& filePath, bool readOnly = false);
    // The tables and the route's points, and nothing but what the program makes; throws the
    // cause.
    void verifyShape();
    // No trigger, view, virtual table, table, index or field the program does not make, and
    // route and usage log within their bounds; throws what was found.
    void verifyOnlyOurs();
    // SQLite's quick check of every page, here and now; throws the cause.
    void verifyWhole();
    void useRollbackJournal();
    // Removes a journal left beside the file that SQLite does not apply.
    void removeStaleJournal();
    struct Statement {
        std::unique_ptr<QSqlQuery> query;
        QStringList placeholders;  // the named parameters the text takes
    };
    Statement& prepared(const QString& text);
    [[noreturn]] void fail(const QSqlError& error) const;

    QString filePath_;
    QString connectionName_;
    std::unordered_map<QString, Statement> statements_;
    DatabaseLock singleUse_;
    std::future<QString> integrity_;  // the check begun at opening: the problem, or empty
    QString damage_;                  // what it found
    std::vector<std::shared_future<void>> readers_;
};

// Throws DatabaseInUse while another process holds either; unheld in a folder that takes no
// lock file (and so no journal either: nothing is written there).
DatabaseLock holdDatabase(const QString& path);

// SQLite's check of every page of a file, on a connection of its own (so it can run beside
// other work): quick at a start; full (indexes against their tables too) for a copy that is to
// be kept or put in place. Returns the problem found; empty when the file is whole.
enum class Check { Quick, Full };
QString integrityProblem(const QString& path, Check check = Check::Quick);

// Copies a file over another through a new file beside the target (target.partial, the user's
// alone), synced and then renamed, so the target is either wholly the old file or wholly the
// new one. A journal or log left beside the target belongs to the old file: it is removed before
// the rename, so no moment leaves the new file beside it. Throws AppError when writing fails.
// A lock held on the target itself is let go just before the rename on Windows, which cannot
// replace a file any handle holds open; the lock beside the name goes on holding.
void putFileInPlace(const QString& source, const QString& target, FileLock* targetLock = nullptr);
// The name a file is written under beside its target before it is renamed over it; one left by
// a crash is removed at a start.
QString partialOf(const QString& target);

// The message for a failed SQLite operation, by its extended result code.
AppError sqliteFailure(const QSqlError& error);
AppError sqliteFailure(int extendedCode, const QString& cause);

// Writes that belong together: commits on commit(), rolls back when left any other way.
class Transaction {
  public:
    explicit Transaction(Database& db) : db_(db) { db_.begin(); }
    ~Transaction() {
        if (!done_) db_.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        db_.commit();
        done_ = true;
    }

  private:
    Database& db_;
    bool done_ = false;
};

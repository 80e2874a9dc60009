#pragma once

#include <QString>
#include <functional>
#include <map>

#include "core/apperror.h"

struct sqlite3;
struct sqlite3_stmt;

// Nothing a database holds runs as code of ours, whoever made it: its triggers do not fire, its
// views are not read, its schema is not trusted to call a function with side effects, and
// defensive mode keeps the schema from being written. The program itself uses none of them.
void makeInert(sqlite3* connection);

// True for a failure of writing a file (a full disk, a write refused or failed), which in a copy
// from a file only read is always the copy's: the copy's place, not the file, is then named.
bool isWriteFailure(int extendedCode);

// A copy that could not be written where it was being made (its disk full, say): the file it
// copies is not at fault.
struct CopyNotWritten : AppError {
    using AppError::AppError;
};

// A connection of its own through SQLite's interface, for work that reads many rows or runs
// beside the window (the export, the checks, the backups): extended result codes, the same busy
// wait as the window's connection, no per-call locking (one thread uses it), closed when it
// goes; inert (makeInert). Throws AppError with the failure's Japanese message.
class SqliteConnection {
  public:
    SqliteConnection(const QString& path, int openFlags);  // SQLITE_OPEN_READONLY, ...; a URI
                                                           // with SQLITE_OPEN_URI
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    sqlite3* handle() const { return db_; }
    // Throws the connection's last failure.
    [[noreturn]] void fail() const;
    void exec(const char* statements) const;
    // Every page of from's database copied into this one in one step (SQLite's backup). A write
    // of the copy that fails throws CopyNotWritten; any other failure, this connection's.
    void copyPagesFrom(const SqliteConnection& from) const;
    // Prepares one statement and steps it to the end, handing each row to visit.
    void eachRow(const QString& statement, const std::function<void(sqlite3_stmt*)>& visit) const;
    // The same with text parameters bound by name (":table").
    void eachRow(const QString& statement, const std::map<QString, QString>& texts,
                 const std::function<void(sqlite3_stmt*)>& visit) const;

  private:
    sqlite3* db_ = nullptr;
};

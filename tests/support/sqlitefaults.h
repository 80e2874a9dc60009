#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// States of a database file that only SQLite's own interface can leave behind, and faults of
// the disk, for tests of what the program does when it meets them.
namespace sqlitefaults {

// Runs statements on the file in write-ahead-log mode and closes it the way a killed program
// leaves it: the committed changes only in "<file>-wal".
void leaveInWriteAheadLog(const QString& databasePath, const QStringList& statements);
// Runs statements in write-ahead-log mode and closes normally, so the log is written back.
void runInWriteAheadLog(const QString& databasePath, const QStringList& statements);

// The rollback journal a program killed in the middle of the given statements leaves: runs
// them in a transaction, keeps a copy of the journal as it stands, and rolls back.
QByteArray journalOfUnfinishedTransaction(const QString& databasePath,
                                          const QStringList& statements);

// The file and its hot journal as a program killed in the middle of the statements leaves them
// (the cache kept small, so changed pages are already in the file).
void leaveUnfinishedTransaction(const QString& databasePath, const QStringList& statements);

// From the next write on, writes to any main database file fail as on a full disk (journals
// are still written, so a commit is what fails).
void failDatabaseWrites(bool fail);

}  // namespace sqlitefaults

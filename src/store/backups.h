#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "core/apperror.h"
#include "platform/filelock.h"

// Copies of the database file in a "backups" folder beside it. Each is taken through SQLite's
// online backup, so it is a consistent snapshot even while the program writes; it is checked
// after writing (every page, and the same records, usage-log rows and route points as the
// file had at that moment) and only then given its name and marked read-only. Automatic copies
// are thinned out by age; copies made by hand or before a restore stay until the user deletes
// them.
namespace backups {

enum class Kind { Automatic, Manual, BeforeRestore, BeforeImport };

// What a database file holds, as the page, the command line and the restore confirmation tell.
struct Summary {
    qint64 records = 0;
    QString lastDay;  // the last recorded day's text form; empty when there are no records
    qint64 challenge = 0;
    qint64 usageRows = 0;
    qint64 routePoints = 0;
    bool operator==(const Summary&) const = default;
};

struct Entry {
    QString path;
    QDateTime takenAt;
    Kind kind = Kind::Automatic;
    qint64 bytes = 0;
    bool verified = false;           // checked after writing (such a copy is read-only)
    std::optional<Summary> summary;  // nothing when the copy cannot be read
    QString problem;                 // why it cannot be read
};

// What happened to a copy: its path, or why there is none.
struct Outcome {
    QString path;
    QString error;
    QStringList removed;  // automatic copies thinned out after it
};

QString folderOf(const QString& databasePath);
// qvzelta-YYYYMMDD-HHMMSS.nx1, with -manual, -before-restore or -before-import for the copies
// that stay.
QString fileName(const QDateTime& takenAt, Kind kind);
std::optional<std::pair<QDateTime, Kind>> parseFileName(const QString& name);
QString kindText(Kind kind);  // 自動, 手動, 復元前, 取込前

// What a database file holds, read on a connection of its own; throws AppError.
Summary summaryOf(const QString& databasePath);

// The copies in the folder, newest first.
std::vector<Entry> list(const QString& databasePath);

// True when no automatic copy was taken on that day.
bool dueOn(const QString& databasePath, const QDate& day);

// Takes a copy now, checks it and returns its path. A copy that fails the check is deleted;
// throws AppError saying why.
QString make(const QString& databasePath, const QDateTime& now, Kind kind);

// Removes the automatic copies not kept by the rule: the newest copy of each of the 7 latest
// days, of each of the 4 latest weeks (Monday to Sunday) and of each of the 12 latest months
// that have copies. The copy just made, and copies dated after now (a clock set back), always
// stay. Only regular files of the copies' naming are touched; links are never followed.
// Returns the removed paths.
QStringList thin(const QString& databasePath, const QDateTime& now, const QString& justMade);
// How many of the copies are dated after now: kept whatever their age, and said so.
int countAfter(const std::vector<Entry>& entries, const QDateTime& now);

// The day's automatic copy, taken beside the start on a thread of its own. The snapshot is
// taken first; the run's first write waits for it, so the copy holds the file as the last run
// left it. Checking and thinning follow without holding anything up.
class StartCopy {
  public:
    StartCopy(const QString& databasePath, const QDateTime& now);
    ~StartCopy();  // waits for the thread
    StartCopy(const StartCopy&) = delete;
    StartCopy& operator=(const StartCopy&) = delete;

    std::shared_future<void> snapshotTaken() const { return snapshot_; }
    // Waits for the copy to be checked and the folder thinned out.
    const Outcome& outcome();

  private:
    std::promise<void> snapshotPromise_;
    std::shared_future<void> snapshot_;
    std::future<Outcome> done_;
    std::optional<Outcome> outcome_;
};

// A file chosen for restoring, copied privately (with any journal or log beside it) and
// checked there: a database with every table and field, whole on every page, with route points.
// What is checked is what will be put in place; the chosen file itself is only read.
class Candidate {
  public:
    // Throws AppError saying why the file cannot be restored.
    Candidate(const QString& path, const QString& databasePath);
    const QString& path() const { return path_; }
    const QString& preparedPath() const { return prepared_; }
    const Summary& summary() const { return summary_; }
    // From a backup's name, otherwise the file's last change.
    const QDateTime& takenAt() const { return takenAt_; }

  private:
    std::unique_ptr<QTemporaryDir> scratch_;  // in the run's private folder
    QString path_;
    QString prepared_;
    Summary summary_;
    QDateTime takenAt_;
};

// A consistent copy of the database, read under a read transaction into the run's private
// folder, for work that only reads and may run beside a running program (an import's dry run,
// the status): it takes no lock on the database and writes nothing beside it. Removed with the
// object; the folder of a run that was killed is removed by the next run.
class ReadingCopy {
  public:
    // Throws AppError when the database cannot be read.
    explicit ReadingCopy(const QString& databasePath);
    const QString& path() const { return path_; }
    // A failure met while working on the copy, said of the user's file instead.
    AppError ofDatabase(const AppError& failure) const;

  private:
    std::unique_ptr<QTemporaryDir> scratch_;
    QString databasePath_;
    QString path_;
};

// Removes what a crash left of this program's own work: unfinished copies in the backups
// folder, a restore's private folder there, the file a restore was writing beside the
// database. Only names this program makes; links are never followed. Call with the lock held.
void removeLeftovers(const QString& databasePath);

// Removes a copy the user chose to delete.
void remove(const QString& path);

// Restores without an open database (the command line, or after a start that refused the
// file): takes the database's lock (throws DatabaseInUse while a running program holds it),
// keeps the current file as a copy before the restore, then puts the candidate in place.
// Returns the path of the copy of the earlier file; empty when there was no file.
QString restoreClosed(const Candidate& candidate, const QString& databasePath,
                      const QDateTime& now);

}  // namespace backups

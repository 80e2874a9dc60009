#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "store/sqliteconnection.h"

class AppError;
class QTemporaryDir;

// Another program's SQLite database, read as one committed moment and kept inert: SQLite's
// online backup copies it under a read transaction into the run's private folder (a journal a
// crash left is rolled back, a write-ahead log applied, on a copy of its own, never beside the
// user's file), and the copy is read read-only, in defensive mode, without trusting its schema,
// its reading bounded by keepGoing (asked now and then; false ends it).
namespace activitydb {

// The longest row read: no record of steps, weight or a device comes near it, and SQLite reads a
// row whole, so a longer one (SQLite allows a gigabyte) is refused before it is in memory.
inline constexpr int kMaxRowBytes = 1 << 20;

// True when a file's first bytes are those every SQLite database starts with.
bool isSqliteHeader(const QByteArray& start);

// Thrown when keepGoing ends a reading.
struct ReadingCancelled {};

class OutsideDatabase {
  public:
    // Throws AppError (naming path) when SQLite cannot read the file, ReadingCancelled when
    // keepGoing ends the copy.
    OutsideDatabase(const QString& path, const std::function<bool()>& keepGoing);
    ~OutsideDatabase();
    const SqliteConnection& connection() const { return *reading_; }
    bool cancelled() const { return watch_.cancelled; }
    // The file's real tables (not views, not virtual tables) and its other objects' names.
    const QStringList& tables() const { return tables_; }
    const QStringList& posing() const { return posing_; }
    // The upper-case names of a real table's columns.
    QStringList columnsOf(const QString& table) const;
    // What a failure of reading says to the user: a row past kMaxRowBytes named as such.
    QString failureOf(const AppError& e) const;

  private:
    struct Watch {
        std::function<bool()> keepGoing;
        bool cancelled = false;
    };
    void watch(const SqliteConnection& c);
    std::unique_ptr<QTemporaryDir> scratch_;
    Watch watch_;
    std::unique_ptr<SqliteConnection> reading_;
    QStringList tables_, posing_;
};

struct DeviceDay {
    QDate day;  // the local calendar day
    qint64 device = 0;
    qint64 steps = 0;
    qint64 badSteps = 0;  // samples whose steps are not a whole number
};

struct ActivityDays {
    std::vector<DeviceDay> days;  // per table, day and device; a device may come from two tables
    std::map<qint64, QString> deviceNames;
    QStringList tables;
    qint64 undatedGroups = 0;  // samples whose time or device is not a whole number
};

// Reads Gadgetbridge's sample tables' steps per local day and device. Throws AppError when the
// file is not such a database (no sample table, or one that is a view) or SQLite cannot read it,
// and when more than maxRows day-and-device rows come. Nothing when keepGoing returns false.
std::optional<ActivityDays> readActivityDays(const QString& path, std::size_t maxRows,
                                             const std::function<bool()>& keepGoing);

}  // namespace activitydb

#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Another program's SQLite database of per-minute activity samples (Gadgetbridge's export),
// opened read-only and as it stands: nothing is written beside it, no journal is applied.
namespace activitydb {

// True when a file's first bytes are those every SQLite database starts with.
bool isSqliteHeader(const QByteArray& start);

struct DeviceDay {
    QDate day;  // the local calendar day
    qint64 device = 0;
    qint64 steps = 0;
};

struct ActivityDays {
    std::vector<DeviceDay> days;  // per table, day and device; a device may come from two tables
    std::map<qint64, QString> deviceNames;
    QStringList tables;
};

// Reads every sample table's steps per local day and device. Throws AppError when the file is
// not such a database (no sample table) or SQLite cannot read it, and when more than maxRows
// day-and-device rows come. Nothing when keepGoing, asked now and then, returns false.
std::optional<ActivityDays> readActivityDays(const QString& path, std::size_t maxRows,
                                             const std::function<bool()>& keepGoing);

}  // namespace activitydb

#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "imports/importplan.h"
#include "imports/importsources.h"

class Database;
class RecordStore;

// An import as the page and the command line run it: read the source, plan every day against
// the stored records and the profile, then (after a backup) store the plan in one transaction.
namespace imports {

struct ReadOptions {
    Encoding encoding = Encoding::Auto;
    int headerLine = 0;  // 0: found by the reading
    // Nothing: as proposed from the header. Memo and registration time of the program's own
    // export come back as long as the date, steps, weight and body fat are the proposed ones.
    std::optional<CsvColumns> columns;
    // Nothing: the format's own clock for times written without an offset, where that is
    // disputed (Fitbit's minute records: UTC).
    std::optional<WrittenZone> clock;
};

enum class SourceKind { Zip, AppleHealth, ActivityDatabase, Json, Csv };
// What a file is, by its first bytes (a zip, an SQLite database, XML, JSON) and else its name.
// Throws AppError unless it is a regular file.
SourceKind sourceKindOf(const QString& path);

// A zip export (Apple Health's or another's), Apple Health's XML, a Gadgetbridge database, a
// JSON export, or any other file as CSV.
// Throws AppError, or Cancelled when progress returns false.
SourceRead readSource(const QString& path, const ReadOptions& options,
                      const Progress& progress = {});

ImportPlan planAgainst(RecordStore& store, const SourceRead& source, const QDateTime& now,
                       bool overwrite);

// Makes the copy kept before an import, then stores the plan's days in one transaction.
// Returns the copy's path, empty when the plan writes nothing (then no copy is made either);
// nothing when cancelled (nothing is written then). Throws AppError.
std::optional<QString> applyPlan(Database& db, const ImportPlan& plan, const QDateTime& now,
                                 const std::function<bool(int done, int total)>& progress = {});
// The same on the store's own connection.
std::optional<QString> applyPlan(RecordStore& store, const ImportPlan& plan, const QDateTime& now,
                                 const std::function<bool(int done, int total)>& progress = {});

// The CSV layout the options ask for: as found, with the encoding, header line and columns given.
CsvLayout csvLayout(const QString& path, const ReadOptions& options);

// "date=1,steps=2,weight=3,bfp=4" (columns counted from 1) as the command line takes it.
std::optional<CsvColumns> parseColumns(const QString& text);

}  // namespace imports

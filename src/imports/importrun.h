#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "imports/importplan.h"
#include "imports/importsources.h"
#include "store/recordchange.h"

class Database;
class RecordStore;

// An import as the page and the command line run it: read the source, plan every day against
// the stored records and the profile, then (after a backup) store the plan in one transaction.
namespace imports {

// The file read by the format that recognises it (any other text file as a spreadsheet's CSV);
// a zip or a JSON file of no format is refused by the reader of its kind, saying what it found.
// Throws AppError, or Cancelled when progress returns false.
SourceRead readSource(const QString& path, const ReadOptions& options,
                      const Progress& progress = {});

ImportPlan planAgainst(RecordStore& store, const SourceRead& source, const QDateTime& now,
                       bool overwrite);

// Makes the copy kept before an import, then stores the plan's days in one transaction.
// Returns the copy's path, empty when the plan writes nothing (then no copy is made either);
// nothing when cancelled (nothing is written then). Throws AppError. rows: where each day's row
// before and after is kept, for an undo.
std::optional<QString> applyPlan(Database& db, const ImportPlan& plan, const QDateTime& now,
                                 const std::function<bool(int done, int total)>& progress = {},
                                 std::vector<DayRows>* rows = nullptr);
// The same on the store's own connection.
std::optional<QString> applyPlan(RecordStore& store, const ImportPlan& plan, const QDateTime& now,
                                 const std::function<bool(int done, int total)>& progress = {});

// The CSV layout the options ask for: as found, with the encoding, header line and columns given.
CsvLayout csvLayout(const QString& path, const ReadOptions& options);

// "date=1,steps=2,weight=3,bfp=4" (columns counted from 1) as the command line takes it.
std::optional<CsvColumns> parseColumns(const QString& text);

}  // namespace imports

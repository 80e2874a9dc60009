#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "walk/importplan.h"
#include "walk/importsources.h"

class RecordStore;

// An import as the page and the command line run it: read the source, plan every day against
// the stored records and the profile, then (after a backup) store the plan in one transaction.
namespace imports {

struct ReadOptions {
    Encoding encoding = Encoding::Auto;
    std::optional<CsvColumns> columns;  // nothing: as proposed from the header
};

// True for the files read as an Apple Health export (.zip, .xml); the others are read as CSV.
bool isAppleHealthFile(const QString& path);

// An Apple Health export (.zip or .xml) or any other file as CSV. Throws AppError, or
// Cancelled when progress returns false.
SourceRead readSource(const QString& path, const ReadOptions& options,
                      const Progress& progress = {});

ImportPlan planAgainst(RecordStore& store, const SourceRead& source, const QDateTime& now,
                       bool overwrite);

// Makes the copy kept before an import, then stores the plan's days in one transaction.
// Returns the copy's path, empty when the plan writes nothing (then no copy is made either);
// nothing when cancelled (nothing is written then). Throws AppError.
std::optional<QString> applyPlan(RecordStore& store, const ImportPlan& plan, const QDateTime& now,
                                 const std::function<bool(int done, int total)>& progress = {});

// "date=1,steps=2,weight=3,bfp=4" (columns counted from 1) as the command line takes it.
std::optional<CsvColumns> parseColumns(const QString& text);

}  // namespace imports

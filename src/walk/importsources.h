#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

#include "store/decimal4.h"

// Days read from a file made elsewhere, before any rule of the program is applied to them.
namespace imports {

// One day's values as a source gives them; nothing where the source has none.
struct SourceDay {
    std::optional<qint64> steps;
    std::optional<Decimal4> weightKg;
    std::optional<Decimal4> bodyFatPercent;
    QString problem;  // a value that does not convert: the day is skipped with this reason
};

struct SourceRead {
    std::map<QDate, SourceDay> days;
    QStringList notes;  // what the reader decided for the user to see, one line each
};

// Tells how far reading has come (bytes of the file); false cancels the reading.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Thrown when the user cancels a reading.
struct Cancelled {};

// An Apple Health export: the export.zip a phone writes or the export.xml in it, read as a
// stream. Steps go to the calendar day their start carries (in its own UTC offset); where
// several sources count steps on one day, the day takes the source with the largest total.
// Weight (kg or lb, to four decimals exactly) and body fat (a fraction) take the day's last
// value. Throws AppError when the file cannot be read as such an export.
SourceRead readAppleHealth(const QString& path, const Progress& progress = {});

// A decimal text times factor / 10^factorScale, in ten-thousandths rounded half to even;
// nothing when the text is not a plain decimal or the result leaves the stored range.
std::optional<qint64> scaledCount(const QString& text, qint64 factor, int factorScale);

}  // namespace imports

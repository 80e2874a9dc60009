#pragma once

#include <QDate>
#include <QDateTime>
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
    std::optional<QString> memo;            // the program's own export only
    std::optional<QDateTime> registeredAt;  // the program's own export only
    QString problem;  // a value that does not convert: the day is skipped with this reason
};

struct SourceRead {
    std::map<QDate, SourceDay> days;
    QStringList notes;        // what the reader decided for the user to see, one line each
    QStringList undatedRows;  // rows without a readable date: skipped, with the reason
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

enum class Encoding { Auto, Utf8, Cp932 };

// Which column (from 0) holds what; -1 where none does.
struct CsvColumns {
    int date = -1;
    int steps = -1;
    int weight = -1;
    int bodyFat = -1;
    int memo = -1;
    int registeredAt = -1;
    bool operator==(const CsvColumns&) const = default;
};

// A CSV file's header, its encoding, and the columns proposed from the header's names (this
// program's export, and common English and Japanese names).
struct CsvLayout {
    QStringList header;
    Encoding encoding = Encoding::Auto;  // as found: UTF-8 (with or without BOM) or code page 932
    CsvColumns columns;
    bool ownExport = false;  // the program's own export: memo and registration time come back
};

// Reads the header line. Auto: a BOM or valid UTF-8 is UTF-8, anything else code page 932.
// Throws AppError when the file cannot be read.
CsvLayout inspectCsv(const QString& path, Encoding encoding = Encoding::Auto);
// Reads the rows with the layout's encoding and columns; dates as yyyy/MM/dd, yyyy-MM-dd or
// yyyy/M/d. A later row of the same day replaces an earlier one.
SourceRead readCsv(const QString& path, const CsvLayout& layout, const Progress& progress = {});
// One line's fields: commas outside double quotes separate, "" inside quotes is one quote.
QStringList splitCsvLine(QStringView line);

// A decimal text times factor / 10^factorScale, in ten-thousandths rounded half to even;
// nothing when the text is not a plain decimal or the result leaves the stored range.
std::optional<qint64> scaledCount(const QString& text, qint64 factor, int factorScale);

}  // namespace imports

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

// Limits that keep a reading's memory bounded whatever the file holds. A file beyond one is
// refused with a message that names the limit.
inline constexpr qint64 kMaxItemBytes = 16 << 20;   // one XML element, text or comment
inline constexpr qsizetype kMaxRowChars = 1 << 20;  // one CSV row
inline constexpr qsizetype kMaxKeptText = 1000;     // a source's name, a header's column
inline constexpr int kMaxColumns = 1000;            // a CSV header's columns
inline constexpr std::size_t kMaxDays = 400000;     // days (and day-and-source pairs) read
inline constexpr int kKeptReasons = 100;            // reasons kept of one kind; the rest counted

// Rows that make no day of their own, each for a reason: all are counted, the first few
// reasons kept for the user to see.
struct RowReasons {
    QStringList kept;
    qint64 count = 0;
    void add(const QString& reason) {
        if (++count <= kKeptReasons) kept << reason;
    }
};

struct SourceRead {
    std::map<QDate, SourceDay> days;
    QStringList notes;        // what the reader decided for the user to see, one line each
    RowReasons undatedRows;   // rows without a readable date
    RowReasons replacedRows;  // rows of a day that a later row of the same day replaces
    qint64 rowsRead = 0;      // a CSV's rows (not counting blank ones); each makes one count
};

// A value as a message quotes it: a long text shortened, so a message stays readable.
QString quotedValue(QStringView text);

// Tells how far reading has come (bytes of the file); false cancels the reading.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Thrown when the user cancels a reading.
struct Cancelled {};

// An Apple Health export: the export.zip a phone writes or the export.xml in it, read as a
// stream. Steps go to the calendar day their start carries (in its own UTC offset); where
// several sources count steps on one day, the day takes the source with the largest total.
// Weight (kg or lb, to four decimals exactly) and body fat (a fraction) take the day's last
// value. Throws AppError when the file cannot be read as such an export: not well formed, cut
// short, an encrypted or damaged zip entry, an item longer than kMaxItemBytes, more than
// kMaxDays days or day-and-source pairs.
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
// Throws AppError when the file cannot be read: not a regular file, UTF-16, more columns than
// kMaxColumns.
CsvLayout inspectCsv(const QString& path, Encoding encoding = Encoding::Auto);
// Reads the rows with the layout's encoding and columns; dates as yyyy/MM/dd, yyyy-MM-dd or
// yyyy/M/d. A later row of the same day replaces an earlier one. Rows end at CR LF, LF or CR
// outside quotes. Throws AppError for a row longer than kMaxRowChars, a quote never closed, or
// more than kMaxDays days.
SourceRead readCsv(const QString& path, const CsvLayout& layout, const Progress& progress = {});
// One line's fields: commas outside double quotes separate; a quote opens a quoted field only
// at the field's start (elsewhere it is an ordinary character); "" inside quotes is one quote.
QStringList splitCsvLine(QStringView line);

// Throws AppError unless the path names a regular file (a pipe or a device would never end).
void requireRegularFile(const QString& path);

// A decimal text times factor / 10^factorScale, in ten-thousandths rounded half to even;
// nothing when the text is not a plain decimal or the result leaves the stored range.
std::optional<qint64> scaledCount(const QString& text, qint64 factor, int factorScale);

}  // namespace imports

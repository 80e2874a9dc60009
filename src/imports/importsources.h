#pragma once

#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "core/decimal4.h"
#include "imports/cellvalues.h"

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
    QString origin;   // which rows or sources made the day ("47 行の合計"), for the preview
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
    // One reason for rows rows (several rows of one day replaced by the same row).
    void add(const QString& reason, qint64 rows = 1) {
        if (count < kKeptReasons) kept << reason;
        count += rows;
    }
};

struct SourceRead {
    std::map<QDate, SourceDay> days;
    QStringList notes;        // what the reader decided for the user to see, one line each
    RowReasons undatedRows;   // rows without a readable date
    RowReasons replacedRows;  // rows of a day that a later row of the same day replaces
    qint64 rowsRead = 0;      // a CSV's rows (not counting blank ones); each makes one count
    // The clock taken for times the file writes without saying theirs, where that clock is
    // disputed (Fitbit's minute records) and the user may choose the other.
    std::optional<WrittenZone> chosenClock;
};

// A file to read, on the disk or inside a zip, opened anew for each pass over it.
struct Input {
    QString name;  // as a message names it: "path", or "path" の entry
    std::function<std::unique_ptr<QIODevice>()> open;  // throws AppError
    // The file's own name (a zip entry's last part): some formats tell their measure only by it.
    QString fileName;
    // A regular file on the disk (throws AppError for anything else: a pipe would never end).
    static Input file(const QString& path);
};
// At the end of a reading: throws AppError when what was read is not what the file holds (a zip
// entry whose checksum does not match).
void requireWholeEnd(QIODevice& device, const QString& name);

// A value as a message quotes it: a long text shortened, so a message stays readable.
QString quotedValue(QStringView text);

// Steps counted by several sources on one day (a phone and a watch) are the same walk counted
// twice: each day takes the source with the largest total, and a note names the sources.
void takeLargestSource(const std::map<QDate, std::map<QString, qint64>>& stepsBySource,
                       SourceRead& read);

// Tells how far reading has come (bytes of the file); false cancels the reading.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Thrown when the user cancels a reading.
struct Cancelled {};

// An Apple Health export: the export.zip a phone writes (its export.xml, else its one XML file
// whose root is HealthData, whatever its name) or the XML alone, read as a stream. Steps go to the
// calendar day their start carries (in its own UTC offset); where several sources count steps on
// one day, the day takes the source with the largest total. Weight (kg or lb, to four decimals
// exactly) and body fat (a fraction) take the day's last value. Throws AppError when the file
// cannot be read as such an export: not well formed, cut short, an encrypted or damaged zip entry,
// an item longer than kMaxItemBytes, more than kMaxDays days or day-and-source pairs.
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
    int time = -1;  // a time of day in a column of its own
    // Rows per source and day, the all-sources row (-2) being the day's total (Samsung Health).
    int sourceType = -1;
    // The UTC offset of the place each row's moment, written in UTC, was taken (Samsung Health).
    int utcOffset = -1;
    bool operator==(const CsvColumns&) const = default;
};

// How the user asks a file to be read, where its own shape leaves a choice.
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

class Format;

// A CSV file's header, where it was found, its encoding and separator, and the columns
// proposed from the header's names (this program's export, the formats of common programs, and
// English and Japanese names with or without units).
struct CsvLayout {
    QStringList header;
    int headerLine = 1;  // the record taken as the header, the file's first being 1
    QChar separator = u',';
    Encoding encoding = Encoding::Auto;  // as found: UTF-8 (with or without BOM) or code page 932
    CsvColumns columns;
    bool ownExport = false;  // the program's own export: memo and registration time come back
    QString format;          // the format recognised, as the preview names it
    WrittenZone zone = WrittenZone::Local;  // how times without an offset are read
    // A quantity two columns could each be, said for the user to choose: readCsv refuses the
    // layout until the columns are given.
    QStringList ambiguous;
    const Format* product = nullptr;  // the product whose header it is; nothing: a spreadsheet's
};

// A header's names as formats compare them: lower case, without their units ("歩数(歩)",
// "Weight [kg]") and Samsung Health's table prefix, '_' read as a space.
QStringList bareHeaderNames(const QStringList& header);

// Lines looked at for a header when none is given.
inline constexpr int kHeaderSearchLines = 30;

// Reads the header. Auto encoding: a BOM or valid UTF-8 is UTF-8, anything else code page 932.
// headerLine 0: the first of the first kHeaderSearchLines records that names a date and a value
// (the lines above it, such as a title, are skipped), else the first record; the separator
// (comma, tab or semicolon) is the one that makes such a header, else the one that splits the
// header into the most fields. Throws AppError when the file cannot be read: not a regular
// file, UTF-16, empty, fewer lines than headerLine, more columns than kMaxColumns.
CsvLayout inspectCsv(const Input& input, Encoding encoding = Encoding::Auto, int headerLine = 0);
// Reads the rows below the header with the layout's encoding, separator and columns. A row
// gives the values it has (a blank or "null" cell gives none); the values of one day's rows
// combine per value. Weight and body fat: the day's last reading by time (the later row where
// times are equal or missing). Steps of a file whose rows carry a time of day (intervals) are
// summed per local day; of a daily file, a later row of the day replaces an earlier one. With a
// source column, the all-sources row, else the source with the most steps. Units come from the
// cell, else the column's header (kg, lb, g; %). Throws AppError for a layout without a date
// column (naming the formats known) or without a value column (naming the headers), a unit the
// header names that is not one of its quantity's, a row longer than kMaxRowChars, a quote never
// closed, or more than kMaxDays days.
SourceRead readCsv(const Input& input, const CsvLayout& layout, const Progress& progress = {});
// One line's fields: separators outside double quotes separate; a quote opens a quoted field
// only at the field's start (elsewhere it is an ordinary character); "" inside quotes is one.
QStringList splitCsvLine(QStringView line, QChar separator = u',');

// A Gadgetbridge database export (an SQLite file): the per-minute samples' steps summed per
// local calendar day and device, the day taking the device with the largest total. Throws
// AppError for any other file.
SourceRead readGadgetbridge(const QString& path, const Progress& progress = {});

// A zip export other than Apple Health's (Withings, Google Takeout with Fitbit, Garmin Connect,
// Health Connect), recognised by its entries; nothing for a zip of none of them that holds XML
// (for the Apple Health reader to look into). Throws AppError, naming what the zip holds when it
// is of no format read.
// clock: the clock of Fitbit's minute records (steps-*.json), UTC where not given.
std::optional<SourceRead> readZipExport(const QString& path, const Progress& progress = {},
                                        std::optional<WrittenZone> clock = {});
// The product a zip's entry is an export of, told by its name (Withings' aggregates_steps.csv,
// Fitbit's steps-*.json, Garmin's UDSFile_*.json, …); None for an entry of no product read.
enum class ZipProduct { None, Withings, Fitbit, Garmin, HealthConnect };
ZipProduct zipProductOf(const QString& entryName);
// A zip's entries. Throws AppError for a zip that cannot be opened, one with an encrypted entry
// (nothing can say what it holds) or a spreadsheet's workbook, saying which.
QStringList zipEntriesOf(const QString& path);
// A JSON export (Garmin's daily summaries, Fitbit's steps or weight), recognised by its records.
// Throws AppError saying what the file's top level is when it is of no format read.
SourceRead readJsonExport(const Input& input, const Progress& progress = {},
                          std::optional<WrittenZone> clock = {});
// Whether a file's own name is the one Health Connect gives its database, in its zip or out.
bool isHealthConnectExport(const QString& fileName);
// Health Connect's database (a file on the disk; name as messages call it).
SourceRead readHealthConnect(const QString& path, const QString& name,
                             const Progress& progress = {});

// The formats read, for a message about a file that matches none.
QString knownFormats();
// "形式: … (見出し: 2 行目、区切り: タブ)": what was recognised, for the user to check.
QString layoutNote(const CsvLayout& layout);

// Throws AppError unless the path names a regular file (a pipe or a device would never end).
void requireRegularFile(const QString& path);

// A decimal text times factor / 10^factorScale, in ten-thousandths rounded half to even;
// nothing when the text is not a plain decimal or the result leaves the stored range.
std::optional<qint64> scaledCount(const QString& text, qint64 factor, int factorScale);

}  // namespace imports

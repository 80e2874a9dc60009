#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "imports/importsources.h"

// The formats an import reads: one class a product, each saying whether a file is one of its
// product's, by what the file is (its first bytes, its zip's entries, its exact header or
// records, its own name where the product tells its measure only so), and reading it. Every
// place that lists the formats (the open dialog's filter, --help, the refusal of a file of none,
// the guide page) lists them from here.
namespace imports {

// A file as the formats look at it. Its first bytes are read at once; a zip's entries and a
// text's header only when a format asks, once.
class Probe {
  public:
    // Throws AppError unless path names a regular file that can be read.
    explicit Probe(const QString& path);

    const QString& path() const { return path_; }
    const QString& fileName() const { return fileName_; }  // its own name, lower case
    bool isZip() const { return kind_ == Kind::Zip; }
    bool isSqlite() const { return kind_ == Kind::Sqlite; }
    bool isXml() const { return kind_ == Kind::Xml; }
    bool isJson() const { return kind_ == Kind::Json; }
    bool isText() const { return kind_ == Kind::Text; }  // none of those: read as CSV
    // The first bytes, up to 4 KiB.
    const QByteArray& start() const { return start_; }
    // The zip's entries. Throws AppError for a zip that cannot be looked into (encrypted) or
    // that is a spreadsheet's workbook, saying so.
    const QStringList& zipEntries() const;
    // The header of a text file as found with no option given, with the product whose header it
    // is; nothing where it cannot be found so (the reading with the user's options says why).
    const CsvLayout* csvLayout() const;

  private:
    enum class Kind { Zip, Sqlite, Xml, Json, Text };
    QString path_, fileName_;
    QByteArray start_;
    Kind kind_ = Kind::Text;
    mutable std::optional<QStringList> zipEntries_;
    mutable std::optional<std::optional<CsvLayout>> csvLayout_;
};

class Format {
  public:
    virtual ~Format() = default;
    // As lists name it, in Japanese where the product has a Japanese name.
    virtual QString name() const = 0;
    // The file names the open dialog offers for it, space-separated.
    virtual QString patterns() const = 0;
    virtual bool recognises(const Probe& file) const = 0;
    // Throws AppError, or Cancelled when progress returns false.
    virtual SourceRead read(const Probe& file, const ReadOptions& options,
                            const Progress& progress) const = 0;
    // A product that writes CSV: whether the header found is its own; when it is, its rules
    // (which column holds the source, which clock) are applied to the layout and its kind is
    // named in layout.format. fileName: the file's own name, lower case.
    virtual bool shapesCsv(CsvLayout& layout, const QString& fileName) const {
        (void)layout;
        (void)fileName;
        return false;
    }
};

// In the order the README's table gives them; the last, the generic spreadsheet, takes any text
// file no product's format recognises.
const std::vector<std::unique_ptr<const Format>>& formats();
// The format that recognises the file; nothing for a file of none (a zip, a database or a JSON
// file of no product read).
const Format* formatFor(const Probe& file);

// "Apple Health (ヘルスケア)、Samsung Health、…": every format's name, joined.
QString formatNameList();
// The open dialog's filter: the record files of every format, then all files.
QString openDialogFilter();

}  // namespace imports

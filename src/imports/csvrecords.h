#pragma once

#include <QChar>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "core/apperror.h"
#include "imports/importsources.h"

namespace codepage {
class Decoder;
}

namespace imports {

// One record split as it comes, a character at a time, so a row's fields are found in one pass
// whatever the row holds.
class RecordSplitter {
  public:
    explicit RecordSplitter(QChar separator = u',') : separator_(separator) {}
    // Takes one character; true when it ends the record (a line break outside quotes).
    bool take(QChar c);
    bool insideQuotes() const { return state_ == State::Quoted; }
    // The record's fields; the splitter is then ready for the next record.
    QStringList finish();

  private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };
    void endField();
    QChar separator_;
    QStringList fields_;
    QString field_;
    State state_ = State::FieldStart;
};

// Streams a text file a record at a time through a decoder; a line break inside double quotes
// belongs to the field.
class CsvRecords {
  public:
    CsvRecords(const Input& input, Encoding encoding, QChar separator);
    ~CsvRecords();
    // The next record's fields; nothing at the end of the file. Throws AppError for a record
    // longer than kMaxRowChars or a quote never closed.
    std::optional<QStringList> next();
    // The same as views, which stay valid until the next call; null at the end of the file. A
    // record without quotes, as most are, is viewed where it was decoded, with no copy.
    const std::vector<QStringView>* nextViews();
    // The number of the record last returned, the first being 1.
    int record() const { return record_; }
    bool decodedCleanly() const;
    qint64 position() const { return file_->pos(); }
    qint64 size() const { return file_->size(); }

  private:
    bool fill();
    // Reads on, keeping the characters from at_ on at the front; false at the end of the file.
    bool fillKeeping();
    // A record read a character at a time: one with quotes, which may hold line breaks.
    QStringList quotedRecord();
    AppError tooLong() const;
    QString name_;
    std::unique_ptr<QIODevice> file_;
    std::unique_ptr<codepage::Decoder> decoder_;
    QString pending_;
    qsizetype at_ = 0;
    bool afterCr_ = false;
    int record_ = 0;
    RecordSplitter splitter_;
    QChar separator_;
    std::vector<QStringView> views_;
    std::vector<qsizetype> cuts_;  // where the record's separators stand
    QStringList quoted_;           // the fields of the last quoted record, which views_ then show
};

}  // namespace imports

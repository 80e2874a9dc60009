#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class OutputFile;
namespace codepage {
class Cp932Encoder;
}

class RecordStore;

namespace csv {

inline const QString kHeader = QStringLiteral(
    "挑戦回数,歩行日(年/月/"
    "日),歩行日の整数値,曜日,歩行年月(月-年),歩数(歩),1日の目標歩数(歩),目標達成率(%),"
    "歩幅(cm),歩行距離(km),身長(cm),体重(kg),BMI(%),体脂肪率(%),年令(才),メモ,記録日時(年/月/日 "
    "時:分)");

// Appends one field: enclosed in double quotes, inner quotes doubled, when it holds a control
// character, a blank, a double quote or a comma. Code page 932 keeps ASCII as it is and has no
// ASCII in its second bytes, so the rule reads the same on UTF-8 and on encoded bytes.
void appendField(std::string& out, std::string_view bytes);

// Encodes lines as code page 932 (Windows mapping) with CR LF endings. A character that code
// page cannot hold is written as "?" and counted.
class Cp932Writer {
  public:
    Cp932Writer();
    ~Cp932Writer();
    QByteArray encodeLine(const QString& line);
    // The text alone, without a line end.
    QByteArray encode(const QString& text);
    int replacedCharacters() const { return replaced_; }
    // Counts characters replaced in a text encoded earlier and written again.
    void countReplaced(int characters) { replaced_ += characters; }

  private:
    std::unique_ptr<codepage::Cp932Encoder> encoder_;
    int replaced_ = 0;
};

struct ExportOutcome {
    bool written = false;
    QString error;  // the error box's message when not written
    int replacedCharacters = 0;
};

// Why a path cannot take the export, if it cannot: one of the program's own files, or a file in
// one of its folders (given among them: the backups), compared as the same file on the disk, so
// another spelling, a link or a hard link is caught; or something other than a regular file that
// a write would hang on or destroy.
std::optional<QString> exportTargetProblem(const QString& path, const QStringList& programFiles);

// The files an output (an export, a report) must never be written over: the database with its
// companions, the program itself and the report definition of that folder; and its backups
// folder, in which nothing may be written.
QStringList programFiles(const QString& databasePath, const QString& reportFolder);

// Writes the header and every record, in the history's order, to a new file beside the target
// and puts it in place only when it is complete and on the disk, so a failure leaves an earlier
// file whole. The rows are read in one pass straight from the database and each value is
// formatted into the output as it comes, so the cost grows with the records alone. The history
// ends on its last row. Never changes a record.
ExportOutcome exportWalkRecords(RecordStore& store, const QString& path);

// The message for a failed file operation, by the system's error number.
QString fileErrorMessage(int systemError);

// The export's file opened and put in place (OutputFile), each giving the export's message of a
// failure.
std::optional<QString> openOutput(OutputFile& file);
std::optional<QString> commitOutput(OutputFile& file);

}  // namespace csv

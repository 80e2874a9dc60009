#pragma once

#include <QFile>
#include <QString>

// A file the user names as an output (an export, a report). It is written to a new file beside
// its target, whose name is noted (in the run's folder and beside the database) before it is
// made, so the next run removes it should this one be killed; it is put in place only when
// whole and on the disk. A new target is the user's alone whatever the umask; a target replaced
// keeps the mode its owner gave it.
// Each step gives the system's error number of its failure, 0 when it worked.
class OutputFile : public QFile {
  public:
    explicit OutputFile(QString target);
    ~OutputFile() override;  // removes what it wrote unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& target() const { return target_; }
    int open();
    // The first write that failed; 0 while all have worked.
    int writeFailure() const { return writeFailure_; }
    // Puts the bytes on the disk, then the file in place of its target.
    int commit();

  protected:
    qint64 writeData(const char* data, qint64 length) override;

  private:
    using QFile::open;
    QString target_;
    int writeFailure_ = 0;
    bool committed_ = false;
};

// The message for an output that could not be written, naming the file and the cause.
QString outputFailureText(const QString& target, int systemError);

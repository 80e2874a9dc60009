#pragma once

#include <QDateTime>
#include <optional>

class RecordStore;

// The usage-log row of this run: appended at start, completed only by the exit buttons.
class RunLog {
  public:
    // Appends the row; the usage log moves to its last row.
    void start(RecordStore& store, const QDateTime& now);
    // Writes the end time and the run's length into the row appended at start. Throws AppError
    // when the run was never logged.
    void finish(RecordStore& store, const QDateTime& end) const;

    const QDateTime& startTime() const { return progStartTime_; }

  private:
    QDateTime progStartTime_;
    std::optional<qint64> rowId_;
};

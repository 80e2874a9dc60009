/*
 * Start keeps the appended row's id and time, which finish needs to complete that row.
 */
#include "ui/window/runlog.h"

#include "core/apperror.h"
#include "store/recordstore.h"

void RunLog::start(RecordStore& store, const QDateTime& now) {
    progStartTime_ = now;
    rowId_ = store.appendRunStart(progStartTime_);
}

void RunLog::finish(RecordStore& store, const QDateTime& end) const {
    if (!rowId_)
        throw AppError(
            QStringLiteral("起動時に利用記録を書き込めなかったため、終了時刻を記録できません"));
    // Length in seconds: 09:00:00 to 09:01:30 gives 90, negative when end is earlier.
    store.completeRun(*rowId_, end, progStartTime_.secsTo(end));
}

/*
 * Runs a job on a worker thread, or at once on the caller's, and carries its exception to the end
 * callback through a shared pointer that is written before the thread finishes and read after it.
 */
#include "ui/datamanagement/backgroundwork.h"

#include <QThread>

#include "platform/precision.h"

BackgroundWork::BackgroundWork(bool inForeground, QObject* parent)
    : QObject(parent), inForeground_(inForeground) {}

BackgroundWork::~BackgroundWork() {
    if (!thread_) return;
    cancelled_ = true;
    thread_->wait();
    delete thread_;
}

void BackgroundWork::start(std::function<void()> job,
                           std::function<void(std::exception_ptr)> finished) {
    cancelled_ = false;
    lastPermille_ = -1;
    busy_ = true;
    auto failure = std::make_shared<std::exception_ptr>();
    auto run = [job = std::move(job), failure] {
        precision::useFullPrecision();
        try {
            job();
        } catch (...) {
            *failure = std::current_exception();
        }
    };
    if (inForeground_) {
        run();
        busy_ = false;
        finished(*failure);
        return;
    }
    thread_ = QThread::create(std::move(run));
    connect(thread_, &QThread::finished, this, [this, failure, finished = std::move(finished)] {
        thread_->deleteLater();
        // Cleared before finished runs, since that callback may call start() again: clearing
        // afterwards would wipe the new job's thread and busy flag.
        thread_ = nullptr;
        busy_ = false;
        finished(*failure);
    });
    thread_->start();
}

bool BackgroundWork::report(qint64 done, qint64 total) {
    // 1 of 3 gives 333; a total of zero or less gives 0.
    const int permille = total > 0 ? static_cast<int>(done * 1000 / total) : 0;
    if (lastPermille_.exchange(permille) != permille) emit progressed(permille);
    return !cancelled_;
}

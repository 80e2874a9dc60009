#pragma once

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>

class QThread;

// Runs one job at a time on a thread of its own, so the window keeps painting and its cancel
// button keeps working without a nested event loop; the job's end comes back on the thread
// that started it. In the foreground (tests that look right after a click) the job runs at
// once on the calling thread, and its end follows before start() returns.
class BackgroundWork : public QObject {
    Q_OBJECT
  public:
    explicit BackgroundWork(bool inForeground, QObject* parent = nullptr);
    // Asks a job under way to stop and waits for it; its end is not handed back then.
    ~BackgroundWork() override;

    bool busy() const { return busy_; }
    // job runs on the worker thread and throws what it fails with; finished gets that failure
    // (null when none) on this thread.
    void start(std::function<void()> job, std::function<void(std::exception_ptr)> finished);
    // For the job, from its thread: shows the progress here; false once cancel() was asked.
    bool report(qint64 done, qint64 total);
    // From this thread: the job stops at its next report.
    void cancel() { cancelled_ = true; }

  signals:
    // Tenths of a per cent, each change once.
    void progressed(int permille);

  private:
    bool inForeground_;
    bool busy_ = false;
    QThread* thread_ = nullptr;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> lastPermille_{-1};
};

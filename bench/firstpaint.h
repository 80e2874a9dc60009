#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>

// Once the window's pages have been painted the first time (their paint event handled, each
// page's with it), prints the milliseconds since the benchmark started this process, then ends
// the program.
// The benchmark passes its steady-clock reading in nanoseconds, which this machine's processes
// share: so the figure is launch to first paint, without the time a program takes to end.
class FirstPaint final : public QObject {
  public:
    FirstPaint(QWidget* pages, QString startedNs)
        : QObject(pages), startedNs_(std::move(startedNs)) {
        pages->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            // After the paint and its flush to the screen: the next turn of the event loop.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return false;
    }

  private:
    void report() {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const double ms =
            static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() -
                                startedNs_.toLongLong()) /
            1e6;
        std::printf("%.3f\n", ms);
        std::fflush(stdout);
        QCoreApplication::quit();
    }
    QString startedNs_;
    bool painted_ = false;
};

inline void reportFirstPaint(QWidget* pages, const QString& startedNs) {
    new FirstPaint(pages, startedNs);
}

// The peak resident memory of this program's own image. Not getrusage's: Linux carries the
// peak of the process that started it across exec (the benchmark's own, with its records).
inline double peakMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

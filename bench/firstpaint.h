#pragma once

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdio>

// Once the shown window has been painted (the event loop's first turn), prints the
// milliseconds since the benchmark started this process, then ends the program. The benchmark
// passes its steady-clock reading in nanoseconds, which this machine's processes share: so the
// figure is launch to first paint, without the time a program takes to end.
inline void reportFirstPaint(const QString& startedNs) {
    QTimer::singleShot(0, qApp, [startedNs] {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        const double ms =
            static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() -
                                startedNs.toLongLong()) /
            1e6;
        std::printf("%.3f\n", ms);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

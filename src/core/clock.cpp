#include "core/clock.h"

QDateTime SystemClock::now() const {
    // Whole seconds: stored times and run lengths then agree to the second.
    QDateTime t = QDateTime::currentDateTime();
    t.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return t;
}

#pragma once

#include <QDateTime>

// The current local date and time, injected so tests can run a day at midnight or a long run.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

class SystemClock final : public Clock {
  public:
    QDateTime now() const override;
};

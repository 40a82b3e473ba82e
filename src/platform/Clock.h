#pragma once

#include <QDateTime>

namespace drivane {

// The wall clock, behind a seam so that time-driven behaviour (the countdown, the interval check, the
// stamps of a change) can be tested without waiting.
class Clock {
public:
    virtual ~Clock() = default;
    // The current local date and time, with milliseconds.
    virtual QDateTime Now() const = 0;
};

class SystemClock final : public Clock {
public:
    QDateTime Now() const override;
};

}  // namespace drivane

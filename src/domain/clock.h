#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <memory>

namespace kalinor {

// The source of "now", injected wherever the current moment matters so tests can pin it.
class Clock
{
public:
    virtual ~Clock() = default;

    // Microseconds since the Unix epoch.
    virtual qint64 nowMicroseconds() const = 0;

    // The same moment as a local date-time (millisecond precision).
    QDateTime now() const;
};

// The system's real-time clock.
std::shared_ptr<const Clock> systemClock();

} // namespace kalinor

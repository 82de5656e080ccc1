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

// The local wall-clock time `time` on `date`. A time that the local zone skips (inside a
// daylight-saving gap) is read with the offset in force before the gap, so it moves forward by
// the gap's length instead of being invalid.
QDateTime localDateTime(QDate date, QTime time);

// The system's real-time clock.
std::shared_ptr<const Clock> systemClock();

} // namespace kalinor

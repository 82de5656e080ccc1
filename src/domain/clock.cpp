/*
 * Provides the real system clock behind the Clock interface and builds local date-times that stay
 * valid across daylight-saving gaps.
 */
#include "clock.h"

#include <chrono>

namespace kalinor {

namespace {

class SystemClock final : public Clock
{
public:
    qint64 nowMicroseconds() const override
    {
        using namespace std::chrono;
        return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    }
};

} // namespace

QDateTime Clock::now() const
{
    return QDateTime::fromMSecsSinceEpoch(nowMicroseconds() / 1000);
}

QDateTime localDateTime(QDate date, QTime time)
{
    QDateTime local(date, time);
    if (local.isValid())
        return local;
    // The previous day's offset at the same time stands for the offset before the gap: 02:30
    // inside a gap from UTC+2 to UTC+3 becomes 00:30 UTC, shown as 03:30.
    const int offsetBefore = QDateTime(date.addDays(-1), time).offsetFromUtc();
    const qint64 utcMs =
        QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() - qint64(offsetBefore) * 1000;
    return QDateTime::fromMSecsSinceEpoch(utcMs);
}

std::shared_ptr<const Clock> systemClock()
{
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

} // namespace kalinor

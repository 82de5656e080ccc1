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

std::shared_ptr<const Clock> systemClock()
{
    static const auto clock = std::make_shared<const SystemClock>();
    return clock;
}

} // namespace kalinor

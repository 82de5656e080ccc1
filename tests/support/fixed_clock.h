/*
 * A test clock that returns one stored instant in microseconds until set moves it; the QDateTime
 * constructor and set keep only millisecond precision, and the atomic value can be read from other
 * threads.
 */
#pragma once

#include "domain/clock.h"

#include <QDateTime>

#include <atomic>

namespace kalinor::test {

// A clock that stands still until told to move.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(qint64 microseconds)
        : m_micros(microseconds)
    { }
    explicit FixedClock(const QDateTime &moment)
        : m_micros(moment.toMSecsSinceEpoch() * 1000)
    { }

    qint64 nowMicroseconds() const override { return m_micros; }
    void set(const QDateTime &moment) { m_micros = moment.toMSecsSinceEpoch() * 1000; }

private:
    std::atomic<qint64> m_micros;
};

} // namespace kalinor::test

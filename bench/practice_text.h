#pragma once

#include <QtGlobal>

#include <string>

namespace kalinor::bench {

// Calendar arithmetic on epoch days (days since 1970-01-01) and the text forms the store keeps
// in its columns, computed without the time-zone database so the generated file never depends on
// the machine that writes it.

constexpr qint64 msPerMinute = 60'000;
constexpr qint64 msPerDay = 86'400'000;

// The epoch day of a date in the proleptic Gregorian calendar.
constexpr int epochDay(int year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// 1 = Monday ... 7 = Sunday.
constexpr int isoWeekday(int epochDay)
{
    return (epochDay % 7 + 10) % 7 + 1;
}

// An instant in UTC: 2024-03-05T06:30:00.000Z.
std::string utcInstantText(qint64 msecsSinceEpoch);
// A calendar date at local midnight: 2024-03-05T00:00:00.000.
std::string calendarDateText(int epochDay);

} // namespace kalinor::bench

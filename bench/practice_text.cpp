/*
 * Turns epoch days and UTC milliseconds into fixed-width text using only integer arithmetic, so
 * the output never depends on the machine's time zone. Both functions share one day-to-date
 * conversion; the instant form first splits the milliseconds into a whole day and a remainder.
 */
#include "practice_text.h"

#include <cstdio>

namespace kalinor::bench {

namespace {

struct CivilDate
{
    int year;
    int month;
    int day;
};

CivilDate civilDate(int epochDay)
{
    // Undoes the offset that epochDay adds, and counts years from March 1 so each leap day falls
    // last. For example, epoch day 0 gives era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306
    // and month index 10, which is 1970-01-01.
    const int shifted = epochDay + 719468;
    // Subtracting 146096 first makes negative counts round down, not toward zero.
    const int era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
    const int dayOfEra = shifted - era * 146097;
    const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    // For example, -1 ms gives day -1 and a remainder of 86399999, printed as
    // 1969-12-31T23:59:59.999Z.
    return quotient * divisor > value ? quotient - 1 : quotient;
}

} // namespace

std::string utcInstantText(qint64 msecsSinceEpoch)
{
    const qint64 day = floorDiv(msecsSinceEpoch, msPerDay);
    const qint64 msOfDay = msecsSinceEpoch - day * msPerDay;
    const CivilDate date = civilDate(int(day));
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", date.year, date.month,
                  date.day, int(msOfDay / 3'600'000), int(msOfDay / msPerMinute % 60),
                  int(msOfDay / 1000 % 60), int(msOfDay % 1000));
    return text;
}

std::string calendarDateText(int epochDay)
{
    const CivilDate date = civilDate(epochDay);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT00:00:00.000", date.year, date.month,
                  date.day);
    return text;
}

} // namespace kalinor::bench

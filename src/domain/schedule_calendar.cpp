/*
 * Does date arithmetic for the schedule page and saves and restores its view mode and selected
 * day. toSettings and fromSettings go through the private formatDate and parseDate, so a date
 * written as YYYY-MM-DD reads back as the same day.
 */
#include "schedule_calendar.h"

#include <QLatin1Char>
#include <QStringView>

namespace kalinor {

namespace {

// YYYY-MM-DD with the year padded to four digits.
QString formatDate(QDate date)
{
    // Years 1 to 9999 are padded to four digits (5 becomes 0005), giving the ten characters
    // parseDate requires.
    const QLatin1Char zero('0');
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, zero)
        .arg(date.month(), 2, 10, zero)
        .arg(date.day(), 2, 10, zero);
}

// The date written as exactly YYYY-MM-DD in ASCII digits. Month and day must be 01..12 and 01..31;
// a day beyond the end of its month carries into the next month.
std::optional<QDate> parseDate(QStringView text)
{
    // The length is checked first, so the slicing below stays in bounds.
    if (text.size() != 10)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool ok = (i == 4 || i == 7) ? c == u'-' : (c >= u'0' && c <= u'9');
        if (!ok)
            return std::nullopt;
    }
    const int year = text.sliced(0, 4).toInt();
    const int month = text.sliced(5, 2).toInt();
    const int day = text.sliced(8, 2).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const QDate first(year, month, 1);
    if (!first.isValid()) // year 0000
        return std::nullopt;
    // Adding days to the first of the month gives the carry: 2023-04-31 is 1 April plus 30 days,
    // which is 1 May.
    return first.addDays(day - 1);
}

} // namespace

QDateTime dateOnly(const QDateTime &moment)
{
    return moment.date().startOfDay();
}

QDateTime weekStart(const QDateTime &moment)
{
    const QDate day = moment.date();
    // dayOfWeek is 1 for Monday, so a Thursday (4) goes back 3 days.
    return day.addDays(1 - day.dayOfWeek()).startOfDay();
}

QDateTime moveCalendarPeriod(const QDateTime &date, ScheduleViewMode mode, int delta)
{
    const QDate day = date.date();
    switch (mode) {
    case ScheduleViewMode::overview:
    case ScheduleViewMode::month:
        // addMonths clamps the day of month into the target month.
        return day.addMonths(delta).startOfDay();
    case ScheduleViewMode::week:
        // delta is widened before multiplying, so a large int delta times 7 stays exact.
        return day.addDays(qint64(delta) * 7).startOfDay();
    case ScheduleViewMode::day:
        return day.addDays(delta).startOfDay();
    }
    // Reached only for a value outside the listed modes.
    return dateOnly(date);
}

ScheduleViewPreference
ScheduleViewPreference::fromSettings(const QMap<QString, std::optional<QString>> &settings,
                                     const QDateTime &now)
{
    // QMap::value gives an empty optional for a missing key, so a missing setting and an empty one
    // are handled alike.
    const std::optional<QString> modeText = settings.value(QString(modeKey));
    const std::optional<QString> dateText = settings.value(QString(selectedDateKey));
    const auto mode = modeText ? fromStoredName<ScheduleViewMode>(*modeText) : std::nullopt;
    const auto date = dateText ? parseDate(*dateText) : std::nullopt;
    // The fallback day is now's own date, in whatever time spec now carries.
    return {mode.value_or(ScheduleViewMode::overview), date.value_or(now.date())};
}

QMap<QString, QString> ScheduleViewPreference::toSettings() const
{
    return {
        {QString(modeKey), toStoredName(mode)},
        {QString(selectedDateKey), formatDate(selectedDate)},
    };
}

} // namespace kalinor

/*
 * Tests the calendar helpers behind the schedule view. dateOnly and weekStart reduce a moment to
 * local midnight of its day or of its week's Monday; moveCalendarPeriod steps a date by months,
 * weeks or days according to the view mode; ScheduleViewPreference converts the selected mode and
 * date to and from a settings map. Expectations are built with at() as local-time QDateTime
 * values, so the daylight-saving cases bite only where the test zone changes its clocks, while the
 * expected results stay the same in every zone.
 */
#include "domain/schedule_calendar.h"

#include "support/printers.h"

#include <QTime>

#include <gtest/gtest.h>

namespace kalinor {

// Defined in kalinor rather than the anonymous namespace so that GoogleTest finds it through
// argument-dependent lookup on ScheduleViewPreference and prints the mode name and ISO date when a
// comparison fails.
static void PrintTo(const ScheduleViewPreference &preference, std::ostream *out)
{
    *out << toStoredName(preference.mode).toStdString() << ' '
         << preference.selectedDate.toString(Qt::ISODate).toStdString();
}

namespace {

constexpr auto overview = ScheduleViewMode::overview;
constexpr auto month = ScheduleViewMode::month;
constexpr auto week = ScheduleViewMode::week;
constexpr auto day = ScheduleViewMode::day;

// Hour and minute default to 0, giving the local midnight that dateOnly, weekStart and
// moveCalendarPeriod are expected to return.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(ScheduleCalendar, DateOnlyAndWeekStartGiveLocalMidnight)
{
    struct Case
    {
        // weekStart goes back to Monday: a Sunday steps back six days, a Monday stays put, and the
        // Wednesday that opens a year steps back into the previous December.
        QDateTime moment, date, monday;
    } cases[] = {
        {at(2024, 3, 17, 15, 45), at(2024, 3, 17), at(2024, 3, 11)}, // Sunday: six days back
        {at(2024, 3, 11), at(2024, 3, 11), at(2024, 3, 11)}, // Monday: itself
        {at(2024, 3, 11, 23, 59), at(2024, 3, 11), at(2024, 3, 11)},
        {at(2025, 1, 1, 9, 0), at(2025, 1, 1), at(2024, 12, 30)}, // week across the new year
        // Around the daylight-saving changes of zones that have them.
        {at(2024, 3, 10, 12, 0), at(2024, 3, 10), at(2024, 3, 4)},
        {at(2024, 11, 3, 18, 30), at(2024, 11, 3), at(2024, 10, 28)},
        {at(2024, 3, 31, 12, 0), at(2024, 3, 31), at(2024, 3, 25)},
    };
    for (const auto &c : cases) {
        const QDateTime date = dateOnly(c.moment);
        const QDateTime monday = weekStart(c.moment);
        EXPECT_EQ(date, c.date) << c.moment.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(monday, c.monday) << c.moment.toString(Qt::ISODate).toStdString();
        // Both results must be exactly 00:00 even on change days, which rules out reaching them by
        // subtracting a fixed number of hours.
        EXPECT_EQ(date.time(), QTime(0, 0));
        EXPECT_EQ(monday.time(), QTime(0, 0));
    }
}

TEST(ScheduleCalendar, MoveCalendarPeriod)
{
    struct Case
    {
        QDateTime from;
        // Overview and month both move by calendar months and clamp the day into the target month,
        // e.g. the 31st plus one month gives the 29th in a leap February and the 28th otherwise,
        // and 29 February plus 12 months gives the 28th.
        ScheduleViewMode mode;
        // The number of periods for the mode: months for overview and month, 7-day steps for week,
        // single days for day; 0 only drops the time of day.
        int delta;
        QDateTime expected;
    } cases[] = {
        // A delta of 0 still drops the time of day.
        {at(2024, 5, 22, 18, 45), overview, 0, at(2024, 5, 22)},
        {at(2024, 5, 22, 18, 45), month, 0, at(2024, 5, 22)},
        {at(2024, 5, 22, 18, 45), week, 0, at(2024, 5, 22)},
        {at(2024, 5, 22, 18, 45), day, 0, at(2024, 5, 22)},
        // Months clamp the day into the target month.
        {at(2024, 1, 31, 10, 30), month, 1, at(2024, 2, 29)},
        {at(2023, 1, 31), month, 1, at(2023, 2, 28)},
        {at(2024, 3, 31), month, -1, at(2024, 2, 29)},
        {at(2023, 3, 31), overview, -1, at(2023, 2, 28)},
        {at(2024, 1, 31), overview, 3, at(2024, 4, 30)},
        {at(2024, 3, 15), month, -3, at(2023, 12, 15)},
        {at(2024, 11, 30), month, 2, at(2025, 1, 30)},
        {at(2024, 12, 31), month, 14, at(2026, 2, 28)},
        {at(2024, 1, 15), month, -13, at(2022, 12, 15)},
        {at(2024, 2, 29), month, 12, at(2025, 2, 28)},
        // Weeks and days.
        {at(2024, 5, 20, 9, 0), week, 1, at(2024, 5, 27)},
        {at(2024, 5, 20), week, -2, at(2024, 5, 6)},
        {at(2024, 12, 30), week, 1, at(2025, 1, 6)},
        {at(2024, 2, 28), day, 1, at(2024, 2, 29)},
        {at(2023, 2, 28), day, 1, at(2023, 3, 1)},
        {at(2024, 1, 1), day, -1, at(2023, 12, 31)},
        // Across daylight-saving changes (New York: 10 March and 3 November 2024; Europe: 31
        // March and 27 October), where a week is not 7 x 24 hours long.
        {at(2024, 3, 4), week, 1, at(2024, 3, 11)},
        {at(2024, 3, 11), week, -1, at(2024, 3, 4)},
        {at(2024, 10, 28), week, 1, at(2024, 11, 4)},
        {at(2024, 3, 25), week, 1, at(2024, 4, 1)},
        {at(2024, 3, 10), day, 1, at(2024, 3, 11)},
        {at(2024, 11, 3, 22, 0), day, -1, at(2024, 11, 2)},
    };
    for (const auto &c : cases) {
        const QDateTime moved = moveCalendarPeriod(c.from, c.mode, c.delta);
        EXPECT_EQ(moved, c.expected) << c.from.toString(Qt::ISODate).toStdString() << ' '
                                     << toStoredName(c.mode).toStdString() << ' ' << c.delta;
        // Every result is midnight, so a week move across a clock change lands on 00:00 rather
        // than 23:00 or 01:00.
        EXPECT_EQ(moved.time(), QTime(0, 0));
    }
}

TEST(ScheduleViewPreference, FromSettingsFallsBackToOverviewAndToday)
{
    const QDateTime now = at(2024, 6, 15, 13, 20);
    const QDate today(2024, 6, 15);
    const auto none = std::optional<QString>();
    // The cases expect mode names matched exactly and case-sensitively, with Week unknown. A date
    // must be four ASCII digits, two and two, joined by dashes, with month 1–12, day 1–31 and a
    // non-zero year; a day past the month's end rolls forward, so February 30 becomes March 1.
    // Full-width digits, a leading space or a time suffix fall back to today.
    struct Case
    {
        std::optional<QString> mode, date;
        ScheduleViewPreference expected;
    } cases[] = {
        {u("week"), u("2024-03-05"), {week, QDate(2024, 3, 5)}},
        {u("day"), u("0999-01-05"), {day, QDate(999, 1, 5)}},
        {u("month"), none, {month, today}},
        {none, none, {overview, today}},
        {u(""), u(""), {overview, today}},
        {u("yearly"), u("2024-03-05"), {overview, QDate(2024, 3, 5)}},
        {u("Week"), u("2024-03-05"), {overview, QDate(2024, 3, 5)}},
        // A day beyond the end of its month carries into the next month.
        {u("day"), u("2024-02-30"), {day, QDate(2024, 3, 1)}},
        {u("day"), u("2023-02-29"), {day, QDate(2023, 3, 1)}},
        {u("day"), u("2024-04-31"), {day, QDate(2024, 5, 1)}},
        {u("day"), u("2024-12-31"), {day, QDate(2024, 12, 31)}},
        // Anything but exactly YYYY-MM-DD, or no real month and day number, means today.
        {u("week"), u("2024-7-1"), {week, today}},
        {u("week"), u("24-07-01"), {week, today}},
        {u("week"), u(" 2024-07-01"), {week, today}},
        {u("week"), u("2024-07-01T10:00"), {week, today}},
        {u("week"), u("2024/07/01"), {week, today}},
        {u("week"), u("２０２４-07-01"), {week, today}},
        {u("week"), u("2024-13-01"), {week, today}},
        {u("week"), u("2024-00-10"), {week, today}},
        {u("week"), u("2024-03-00"), {week, today}},
        {u("week"), u("2024-03-32"), {week, today}},
        {u("week"), u("0000-03-01"), {week, today}},
    };
    for (const auto &c : cases) {
        // Both keys are always present, possibly holding nullopt, so fromSettings must treat a
        // present-but-empty value like a missing key; the empty map after the loop covers truly
        // missing keys.
        const QMap<QString, std::optional<QString>> settings {
            {QString(ScheduleViewPreference::modeKey), c.mode},
            {QString(ScheduleViewPreference::selectedDateKey), c.date},
        };
        EXPECT_EQ(ScheduleViewPreference::fromSettings(settings, now), c.expected)
            << c.mode.value_or(u("<none>")).toStdString() << ' '
            << c.date.value_or(u("<none>")).toStdString();
    }
    // An empty map gives overview on today's date, taken from now.
    EXPECT_EQ(ScheduleViewPreference::fromSettings({}, now),
              (ScheduleViewPreference {overview, today}));
}

TEST(ScheduleViewPreference, ToSettingsWritesTheModeNameAndAPaddedDate)
{
    struct Case
    {
        ScheduleViewPreference preference;
        const char *mode, *date;
    } cases[] = {
        {{overview, QDate(2024, 3, 5)}, "overview", "2024-03-05"},
        {{month, QDate(2024, 12, 31)}, "month", "2024-12-31"},
        {{week, QDate(999, 1, 5)}, "week", "0999-01-05"},
        {{day, QDate(2025, 10, 1)}, "day", "2025-10-01"},
    };
    const QDateTime now = at(2030, 1, 1);
    for (const auto &c : cases) {
        // toSettings writes the mode name under schedule_view_mode and the date with a four-digit,
        // zero-padded year under schedule_selected_date, e.g. year 999 as 0999.
        const QMap<QString, QString> settings = c.preference.toSettings();
        const QMap<QString, QString> expected {
            {u("schedule_view_mode"), u(c.mode)},
            {u("schedule_selected_date"), u(c.date)},
        };
        EXPECT_EQ(settings, expected) << c.mode;

        // Feeding the written values back must return the same preference, keeping both formats in
        // step; now is far from every case date, so a fallback to today would be noticed.
        QMap<QString, std::optional<QString>> stored;
        for (auto it = settings.cbegin(); it != settings.cend(); ++it)
            stored.insert(it.key(), it.value());
        EXPECT_EQ(ScheduleViewPreference::fromSettings(stored, now), c.preference) << c.mode;
    }
}

} // namespace
} // namespace kalinor

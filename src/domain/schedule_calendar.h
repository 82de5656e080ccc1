#pragma once

#include "enumerations.h"

#include <QDate>
#include <QDateTime>
#include <QLatin1StringView>
#include <QMap>
#include <QString>

#include <optional>

namespace kalinor {

// How the schedule page shows its lessons. Stored under the value name.
enum class ScheduleViewMode { overview, month, week, day };

template<> struct EnumTable<ScheduleViewMode>
{
    using E = ScheduleViewMode;
    static constexpr std::array<EnumEntry<E>, 4> entries {{
        {E::overview, "overview", ""},
        {E::month, "month", ""},
        {E::week, "week", ""},
        {E::day, "day", ""},
    }};
};

// The calendar day of the moment at 00:00 local time.
QDateTime dateOnly(const QDateTime &moment);

// The Monday of the moment's week (weeks run Monday to Sunday) at 00:00 local time.
QDateTime weekStart(const QDateTime &moment);

// Local midnight of the day `delta` periods of `mode` away from the moment's day. The overview and
// month views step by months and clamp the day into the target month (31 January + 1 is the last
// day of February); week and day step by calendar days, so midnight stays midnight across a
// daylight-saving change.
QDateTime moveCalendarPeriod(const QDateTime &date, ScheduleViewMode mode, int delta);

// The schedule view and the day selected in it, remembered between runs in two settings.
struct ScheduleViewPreference
{
    static constexpr QLatin1StringView modeKey {"schedule_view_mode"};
    static constexpr QLatin1StringView selectedDateKey {"schedule_selected_date"};

    ScheduleViewMode mode = ScheduleViewMode::overview;
    QDate selectedDate;

    // Reads the two settings (absent ones may be missing or empty optionals). An unknown mode
    // gives the overview; a date that is not exactly YYYY-MM-DD gives the day of `now`, and a day
    // beyond the end of its month carries into the next month (2024-02-30 is 1 March 2024).
    static ScheduleViewPreference
    fromSettings(const QMap<QString, std::optional<QString>> &settings, const QDateTime &now);

    // The two settings: the mode's stored name and the date as YYYY-MM-DD.
    QMap<QString, QString> toSettings() const;

    friend bool operator==(const ScheduleViewPreference &,
                           const ScheduleViewPreference &) = default;
};

} // namespace kalinor

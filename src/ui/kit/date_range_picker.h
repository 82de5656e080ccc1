#pragma once

#include <QDate>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace kalinor {

// Two calendar days, both included.
struct DateRangeChoice
{
    QDate start;
    QDate end;

    friend bool operator==(const DateRangeChoice &, const DateRangeChoice &) = default;
};

// Asks for a range of days in a dialog titled `title`: the first and the last day, each a date
// button with its calendar, limited to minimum...maximum and starting at `initial`. The two days
// may be picked in either order; the earlier one starts the range. Yields none when cancelled.
// Object names: "date-range-picker", "date-range-start", "date-range-end", "date-range-cancel",
// "date-range-confirm".
QCoro::Task<std::optional<DateRangeChoice>> pickDateRange(QWidget *parent, QString title,
                                                          DateRangeChoice initial, QDate minimum,
                                                          QDate maximum);

} // namespace kalinor

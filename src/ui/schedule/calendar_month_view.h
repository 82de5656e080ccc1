#pragma once

#include "domain/schedule_metrics.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace kalinor {

// The focused month as a grid of 42 days from the Monday before its 1st, each with its lesson
// count, debt and overlaps, and the month's figures above it. Displays only.
// Object names: "calendar-month-grid", its cells "month-day-<Y>-<M>-<D>" (numbers without leading
// zeros).
class CalendarMonthView : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarMonthView(std::function<void(QDate day)> chooseDay, QWidget *parent = nullptr);
    ~CalendarMonthView() override;

    // `summaries`: summarizeScheduleDays of the visible lessons (any dates).
    void showMonth(QDate focused, QDate selected,
                   const QList<std::pair<QDate, ScheduleDaySummary>> &summaries);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor

#pragma once

#include "domain/clock.h"
#include "domain/tutor_workspace.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

namespace kalinor {

struct CalendarOverviewActions
{
    std::function<void(QDate date)> chooseDate;
    std::function<void(const Lesson &lesson)> editLesson;
    std::function<void(const QDateTime &moment)> addLesson;
};

// The month at a glance: the five figures of the focused month, "Сегодня" and the next lesson,
// the month's grid of 42 days with the lesson count of each, and the selected day's lessons;
// side by side from a width of 900. Displays only; every change is a call back.
// Object names: "overview-today", "overview-next-lesson", "overview-month-grid" (its cells
// "overview-day-<Y>-<M>-<D>", numbers without leading zeros), "overview-day-agenda",
// "overview-add-lesson", "overview-create-first-lesson", "overview-lesson-<id>".
class CalendarOverview : public QWidget
{
    Q_OBJECT

public:
    CalendarOverview(CalendarOverviewActions actions, std::shared_ptr<const Clock> clock,
                     QWidget *parent = nullptr);
    ~CalendarOverview() override;

    // `visible`: the lessons that pass the page's filters, on every date, sorted by start.
    void showLessons(std::shared_ptr<const TutorWorkspace> workspace, QDate focused, QDate selected,
                     const QList<Lesson> &visible);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor

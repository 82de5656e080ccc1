#pragma once

#include "domain/clock.h"
#include "domain/schedule_calendar.h"
#include "lesson_action_keys.h"
#include "schedule_lessons.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace kalinor {

class WorkspaceController;
struct LessonExtras;
struct LessonOperations;

// The page "Расписание": the lesson calendar in four views (overview, month, week, day), with
// the filters, the period's toolbar and, in the month view, the day's agenda. The view and the
// selected day are remembered between runs. Lessons are added, edited, moved, paid, marked done
// or canceled and put into the archive from here, series are created and changed, and a lesson's
// documents and message are made (over the window, for the lesson and its student). The page
// follows the controller's changes in place, keeping its view, dates, filters, scroll position
// and focus. Keys (unless a field takes them): PageUp/PageDown the previous/next period, Home
// today, and in the overview and the month the arrows move the selected day.
// Object names: "schedule-page", "schedule-view" (options "schedule-view-overview", "-month",
// "-week", "-day"), "schedule-add" (its menu "schedule-add-menu" with the items "single" and
// "series"), and those of its parts.
class SchedulePage : public QWidget
{
    Q_OBJECT

public:
    SchedulePage(WorkspaceController &controller, std::shared_ptr<const Clock> clock,
                 std::function<void()> openServices, QWidget *parent = nullptr);
    ~SchedulePage() override;

    ScheduleViewMode mode() const;
    QDate focusedDate() const;
    QDate selectedDate() const;
    const ScheduleFilter &filter() const;

    // Shows the controller's current snapshot.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showOverview();
    void showMonth();
    void showWeek();
    void showDay();
    LessonExtras lessonExtras() const;
    LessonOperations operations() const;
    void act(const QString &lessonId, LessonAction action);
    void editLesson(const Lesson &lesson);
    void addLesson(const QDateTime &moment);
    void addSeries();
    void movePeriod(int delta);
    void goToday();
    void selectDay(QDate day);
    void rememberAndShow();
    bool handleKey(const QKeyEvent &event);

    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor

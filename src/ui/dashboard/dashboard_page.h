#pragma once

#include "domain/clock.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

class QPushButton;
class QTimer;

namespace kalinor {

class DashboardSummary;
class ReminderList;
class TodayLessons;
class WorkspaceController;

// Navigation the dashboard offers.
struct DashboardActions
{
    std::function<void()> openSchedule;
};

// The start page "Сегодня": today's productivity, the key figures, today's planned lessons with
// marking as done and archiving, and the reminders. It shows the controller's snapshot and
// follows every change in place: the figures and texts change, tiles come and go, the rest
// (scroll position, focus, the reminder tiles that did not change) stays as it is. It refreshes
// itself at every local midnight and when the application comes back on another day.
// Object names: "dashboard-page", "dashboard-add-lesson", "dashboard-add-student",
// "dashboard-open-schedule", "dashboard-add-reminder", "dashboard-midnight" (the timer), and
// those of DashboardSummary, TodayLessons and ReminderList.
class DashboardPage : public QWidget
{
    Q_OBJECT

public:
    DashboardPage(WorkspaceController &controller, DashboardActions actions,
                  std::shared_ptr<const Clock> clock = systemClock(), QWidget *parent = nullptr);
    ~DashboardPage() override;

    // Shows the controller's current snapshot for the current day.
    void refresh();

private:
    void scheduleMidnight();
    void setReminderDone(const QString &reminderId, bool done);
    void chainTabOrder();

    WorkspaceController &m_controller;
    DashboardActions m_actions;
    std::shared_ptr<const Clock> m_clock;
    QDate m_shownDay;
    QPushButton *m_openSchedule;
    QPushButton *m_addReminder;
    DashboardSummary *m_summary;
    TodayLessons *m_lessons;
    ReminderList *m_reminders;
    QTimer *m_midnight;
};

} // namespace kalinor

#pragma once

#include "domain/clock.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;

namespace kalinor {

class WorkspaceController;

// Navigation the dashboard offers.
struct DashboardActions
{
    std::function<void()> openSchedule;
};

// The start page "Сегодня": today's productivity, the key figures, today's planned lessons with
// marking as done and archiving, and the reminders. Built from the controller's current snapshot;
// it rebuilds itself at every local midnight.
// Object names: "dashboard-page", "dashboard-productivity" (the "N из M уроков" label),
// "dashboard-progress", "metric-lessons-today", "metric-active-students", "metric-debt" (the
// value labels), "dashboard-add-lesson", "dashboard-add-student", "dashboard-open-schedule",
// "dashboard-lessons-empty", "lesson-tile-<id>" with "lesson-done-<id>" and
// "lesson-archive-<id>", "dashboard-add-reminder", "dashboard-reminders-empty",
// "reminder-tile-<id>" with "reminder-done-<id>" (checkbox) and "reminder-archive-<id>".
class DashboardPage : public QWidget
{
    Q_OBJECT

public:
    DashboardPage(WorkspaceController &controller, DashboardActions actions,
                  std::shared_ptr<const Clock> clock = systemClock(), QWidget *parent = nullptr);
    ~DashboardPage() override;

    // Recomputes today and every figure from the controller's snapshot.
    void rebuild();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleMidnight();

    WorkspaceController &m_controller;
    DashboardActions m_actions;
    std::shared_ptr<const Clock> m_clock;
    QWidget *m_content = nullptr;
    QDate m_builtFor; // the day the page shows
    // The reminder tiles past the first ones, added once the page has been painted.
    std::function<void()> m_remainingTiles;
    QTimer *m_midnight;
};

} // namespace kalinor

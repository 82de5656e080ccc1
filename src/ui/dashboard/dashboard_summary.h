#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace kalinor {

class IconBadge;
struct DashboardFigures;

// The top of the dashboard: the productivity card ("N из M уроков" over a bar filled to the
// share done) and the grid of the key figures: today's planned lessons, active students and the
// students' debt (orange while there is one, slate grey at 0). showFigures() changes the texts,
// the bar and the tint in place.
// Object names: "dashboard-productivity", "dashboard-progress", "metric-lessons-today",
// "metric-active-students", "metric-debt" (value labels), "metric-debt-icon" (its tint in the
// "tint" property).
class DashboardSummary : public QWidget
{
    Q_OBJECT

public:
    explicit DashboardSummary(QWidget *parent = nullptr);

    void showFigures(const DashboardFigures &figures);

private:
    QLabel *m_productivity;
    QProgressBar *m_progress;
    QLabel *m_lessonsToday;
    QLabel *m_activeStudents;
    QLabel *m_debt;
    IconBadge *m_debtBadge;
};

} // namespace kalinor

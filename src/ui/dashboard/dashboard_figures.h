#pragma once

#include "domain/tutor_workspace.h"

#include <QDate>
#include <QList>

namespace kalinor {

// What the dashboard shows of one snapshot on one day.
struct DashboardFigures
{
    QList<Lesson> plannedToday; // in start order
    int doneToday = 0;
    int activeStudents = 0;
    qint64 debt = 0; // what the students with a negative balance owe together

    int productivityTotal() const { return doneToday + int(plannedToday.size()); }
};

// Today's lessons are those starting on `today` in local time; cancelled and moved ones count
// nowhere. Archived students' debts count; a positive balance offsets nothing.
DashboardFigures computeDashboardFigures(const TutorWorkspace &workspace, QDate today);

} // namespace kalinor

#include "dashboard_figures.h"

#include <algorithm>

namespace kalinor {

namespace {

// The local calendar day of a moment. The snapshot holds local times already, whose date needs
// no conversion; a conversion per lesson would cost more than the rest of the page together.
QDate localDate(const QDateTime &moment)
{
    return moment.timeSpec() == Qt::LocalTime ? moment.date() : moment.toLocalTime().date();
}

} // namespace

DashboardFigures computeDashboardFigures(const TutorWorkspace &workspace, QDate today)
{
    DashboardFigures figures;
    for (const Lesson &lesson : workspace.lessons()) {
        if (lesson.status != LessonStatus::planned && lesson.status != LessonStatus::completed)
            continue;
        if (localDate(lesson.startsAt) != today)
            continue;
        if (lesson.status == LessonStatus::planned)
            figures.plannedToday.append(lesson);
        else
            ++figures.doneToday;
    }
    std::stable_sort(figures.plannedToday.begin(), figures.plannedToday.end(),
                     [](const Lesson &a, const Lesson &b) { return a.startsAt < b.startsAt; });
    for (const Student &student : workspace.students()) {
        if (student.status == StudentStatus::active)
            ++figures.activeStudents;
        if (student.balance < 0)
            figures.debt -= student.balance;
    }
    return figures;
}

} // namespace kalinor

/*
 * Text pieces shared by the calendar views: hours from minutes, a lesson's student name with a
 * fixed fallback when the workspace lookup throws StateError, and a lesson's duration with its
 * price.
 */
#include "calendar_texts.h"

#include "domain/errors.h"
#include "domain/formatters.h"

namespace kalinor {

QString hoursOneDecimal(qint64 minutes)
{
    return QString::number(double(minutes) / 60.0, 'f', 1);
}

QString hoursWithUnit(qint64 minutes)
{
    // Whole hours use integer division, so 120 gives "2 ч" and never "2.0 ч".
    const QString hours =
        minutes % 60 == 0 ? QString::number(minutes / 60) : hoursOneDecimal(minutes);
    return hours + QStringLiteral(" ч");
}

QString lessonStudentName(const TutorWorkspace &workspace, const Lesson &lesson)
{
    try {
        return workspace.studentById(lesson.studentId).fullName();
    } catch (const StateError &) {
        return QStringLiteral("Ученик");
    }
}

QString lessonDurationAndPrice(const Lesson &lesson)
{
    return QStringLiteral("%1 мин · ").arg(lesson.durationMinutes) + money(lesson.price);
}

} // namespace kalinor

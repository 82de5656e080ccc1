#pragma once

#include "domain/tutor_models.h"

#include <QString>

namespace kalinor {

// Reminders of planned lessons, kept in step with the lessons by the controller. Implementations
// swallow their own failures; only a lookup by the caller can fail around them.
class LessonNotificationScheduler
{
public:
    virtual ~LessonNotificationScheduler() = default;

    // Schedules (or replaces) the reminder of the lesson, when one is due.
    virtual void scheduleLessonNotification(const Lesson &lesson, const Student &student) = 0;
    // Cancels the lesson's pending reminder, if any.
    virtual void cancelLessonNotification(const QString &lessonId) = 0;
};

} // namespace kalinor

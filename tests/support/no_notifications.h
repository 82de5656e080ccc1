#pragma once

#include "store/lesson_notification_scheduler.h"

namespace kalinor::test {

// For controllers whose lesson reminders play no part in a test.
class NoNotifications final : public LessonNotificationScheduler
{
public:
    void scheduleLessonNotification(const Lesson &, const Student &) override { }
    void cancelLessonNotification(const QString &) override { }
};

} // namespace kalinor::test

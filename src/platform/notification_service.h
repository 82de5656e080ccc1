#pragma once

#include "domain/clock.h"
#include "platform/local_notifier.h"
#include "store/lesson_notification_scheduler.h"

#include <memory>

namespace kalinor {

// The id under which a lesson's reminder is kept: the same for the same lesson id in every run
// of the program, never negative.
int lessonNotificationId(const QString &lessonId);

// Reminds of each planned lesson 15 minutes before it starts. Never raises: a desktop that
// cannot show notifications only means that there are none.
class NotificationService final : public LessonNotificationScheduler
{
public:
    NotificationService(std::shared_ptr<LocalNotifier> notifier,
                        std::shared_ptr<const Clock> clock = systemClock());

    // Prepares the desktop facility once; a failure leaves it for a later call to retry.
    void initialize();
    // The desktop asks for no permission; kept for the start-up sequence.
    void requestPermissions() { }

    void scheduleLessonNotification(const Lesson &lesson, const Student &student) override;
    void cancelLessonNotification(const QString &lessonId) override;

private:
    std::shared_ptr<LocalNotifier> m_notifier;
    std::shared_ptr<const Clock> m_clock;
    bool m_initialized = false;
};

} // namespace kalinor

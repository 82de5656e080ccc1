#include "notification_service.h"

#include <exception>
#include <utility>

namespace kalinor {

namespace {

constexpr qint64 reminderLeadSeconds = 15 * 60;

// FNV-1a over the UTF-8 bytes: stable across runs and processes, unlike Qt's seeded qHash.
qint32 stableHash(const QString &text)
{
    quint32 hash = 2166136261u;
    for (const char byte : text.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return qint32(hash);
}

} // namespace

int lessonNotificationId(const QString &lessonId)
{
    const qint64 hash = stableHash(lessonId);
    return int(hash >= 0 ? hash >> 1 : (-hash) >> 1);
}

NotificationService::NotificationService(std::shared_ptr<LocalNotifier> notifier,
                                         std::shared_ptr<const Clock> clock)
    : m_notifier(std::move(notifier))
    , m_clock(std::move(clock))
{ }

void NotificationService::initialize()
{
    if (m_initialized)
        return;
    try {
        m_notifier->initialize();
        m_initialized = true;
    } catch (const std::exception &) {
        // Tried again by the next call.
    }
}

void NotificationService::scheduleLessonNotification(const Lesson &lesson, const Student &student)
{
    if (lesson.status != LessonStatus::planned)
        return;
    const QDateTime moment = lesson.startsAt.addSecs(-reminderLeadSeconds);
    if (moment < m_clock->now())
        return;
    const QString text = QStringLiteral("Через 15 минут начнется урок по предмету ")
        + student.subject + QStringLiteral(" у ") + student.fullName();
    try {
        m_notifier->schedule(lessonNotificationId(lesson.id), text, moment);
    } catch (const std::exception &) {
        // No reminder on this desktop.
    }
}

void NotificationService::cancelLessonNotification(const QString &lessonId)
{
    try {
        m_notifier->cancel(lessonNotificationId(lessonId));
    } catch (const std::exception &) {
        // Nothing was pending, or the desktop cannot cancel.
    }
}

} // namespace kalinor

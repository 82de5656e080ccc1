/*
 * Tests NotificationService against a recording notifier that keeps every schedule and cancel
 * request and can be switched to throw. The fixture pins the clock and builds lessons at offsets
 * from that moment, so each expected reminder time is a plain offset from `now`. The tests cover
 * the quarter-hour lead, the cutoff for past moments, statuses that get no reminder, notifier
 * failures that must not escape the service, and retrying a failed initialize. They also check
 * that lessonNotificationId gives fixed, non-negative values.
 */
#include "platform/notification_service.h"
#include "support/fixed_clock.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kalinor {
namespace {

// Keeps what it was asked to do; can be told to fail.
class RecordingNotifier final : public LocalNotifier
{
public:
    // One schedule request as it arrived; requests are kept in `scheduled` in call order.
    struct Scheduled
    {
        int id;
        QString text;
        QDateTime moment;
    };

    void initialize() override
    {
        // Counted before the failure check, so failed attempts count too and the test can see
        // whether the service tried again.
        ++initializeCalls;
        if (fail)
            throw std::runtime_error("no notification facility");
    }
    void schedule(int id, const QString &text, const QDateTime &moment) override
    {
        // Throws before recording, so a failing call leaves no trace in `scheduled`.
        if (fail)
            throw std::runtime_error("no notification facility");
        scheduled.append({id, text, moment});
    }
    void cancel(int id) override
    {
        if (fail)
            throw std::runtime_error("nothing to cancel");
        canceled.append(id);
    }

    QList<Scheduled> scheduled;
    QList<int> canceled;
    int initializeCalls = 0;
    bool fail = false;
};

class NotificationServiceTest : public ::testing::Test
{
protected:
    Lesson lessonIn(qint64 seconds, LessonStatus status = LessonStatus::planned) const
    {
        Lesson lesson;
        // The id is fixed, so every lesson built here maps to the same notification id; this is
        // why lessonIn(0).id can stand for the id of the 20-minute lesson.
        lesson.id = QStringLiteral("lesson-1765877136123456-7");
        lesson.startsAt = now.addSecs(seconds);
        lesson.status = status;
        return lesson;
    }

    const QDateTime now {QDate(2026, 12, 16), QTime(12, 0)};
    std::shared_ptr<test::FixedClock> clock = std::make_shared<test::FixedClock>(now);
    std::shared_ptr<RecordingNotifier> notifier = std::make_shared<RecordingNotifier>();
    // Members are initialized in declaration order, so `now`, `clock` and `notifier` must stay
    // above `service`, which is built from them.
    NotificationService service {notifier, clock};
    Student student = [] {
        Student s;
        s.lastName = QStringLiteral("Орлов");
        s.firstName = QStringLiteral("Михаил");
        s.subject = QStringLiteral("Математика");
        return s;
    }();
};

TEST_F(NotificationServiceTest, PlannedLessonsAreRemindedAQuarterOfAnHourAhead)
{
    service.scheduleLessonNotification(lessonIn(20 * 60), student);
    ASSERT_EQ(notifier->scheduled.size(), 1);
    // A lesson 20 minutes ahead gets its reminder 15 minutes before it starts: 20 − 15 = 5 minutes
    // after now.
    EXPECT_EQ(notifier->scheduled[0].moment, now.addSecs(5 * 60));
    EXPECT_EQ(notifier->scheduled[0].id, lessonNotificationId(lessonIn(0).id));
    EXPECT_EQ(notifier->scheduled[0].text,
              QStringLiteral("Через 15 минут начнется урок по предмету Математика у Орлов Михаил"));

    service.scheduleLessonNotification(lessonIn(15 * 60), student); // the moment is now: still due
    service.scheduleLessonNotification(lessonIn(10 * 60), student); // too late
    for (LessonStatus status :
         {LessonStatus::completed, LessonStatus::canceled, LessonStatus::moved})
        service.scheduleLessonNotification(lessonIn(3600, status), student);
    // Of the five calls since the first check, only the 15-minute one is scheduled, giving 1 + 1 =
    // 2. The 10-minute lesson's reminder would fall 5 minutes in the past, and the three
    // non-planned statuses are skipped even an hour ahead.
    EXPECT_EQ(notifier->scheduled.size(), 2);

    student.subject.clear(); // the two spaces stay
    service.scheduleLessonNotification(lessonIn(3600), student);
    EXPECT_EQ(notifier->scheduled.back().text,
              QStringLiteral("Через 15 минут начнется урок по предмету  у Орлов Михаил"));
}

TEST_F(NotificationServiceTest, DesktopFailuresAreSwallowed)
{
    // Every notifier call now throws. The service must absorb each one, including the failure of
    // initialize.
    notifier->fail = true;
    service.initialize();
    EXPECT_NO_THROW(service.scheduleLessonNotification(lessonIn(3600), student));
    EXPECT_NO_THROW(service.cancelLessonNotification(QStringLiteral("lesson-1")));
    // A failed start is tried again; a successful one is not repeated.
    notifier->fail = false;
    service.initialize();
    service.initialize();
    // The first initialize threw (1 call) and the second succeeded (2). The third is not passed on
    // because the service has already started.
    EXPECT_EQ(notifier->initializeCalls, 2);
    service.cancelLessonNotification(QStringLiteral("lesson-1"));
    // The earlier cancel threw before recording, so only the cancel made after `fail` was cleared
    // appears.
    EXPECT_EQ(notifier->canceled, QList<int> {lessonNotificationId(QStringLiteral("lesson-1"))});
}

TEST(LessonNotificationId, StableAndNeverNegative)
{
    // Fixed values, worked out once by hand: a hash that changed between runs of the program
    // would leave the reminders of earlier runs impossible to cancel.
    const std::pair<const char *, int> known[] = {
        {"", 1064415517},
        {"lesson-1765877136123456-0", 636591649},
        {"lesson-1765877136123456-7", 678535697},
        {"урок", 434253776},
    };
    for (const auto &[id, value] : known)
        EXPECT_EQ(lessonNotificationId(QString::fromUtf8(id)), value) << id;
    for (int i = 0; i < 5000; ++i) {
        // The numeric part steps by 977 per iteration, giving 5000 distinct ids of the real id
        // shape.
        const QString id = QStringLiteral("lesson-%1-%2").arg(1765877136123456LL + i * 977).arg(i);
        const int value = lessonNotificationId(id);
        EXPECT_GE(value, 0) << id.toStdString();
        // A separate QString with the same content must hash the same, so the value depends only
        // on the characters.
        EXPECT_EQ(value, lessonNotificationId(QString(id))) << id.toStdString();
    }
}

} // namespace
} // namespace kalinor

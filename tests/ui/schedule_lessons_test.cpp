#include "ui/schedule/schedule_lessons.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <vector>

namespace kalinor::test {
namespace {

Lesson lesson(const char *id, QDateTime start, qint64 minutes,
              LessonStatus status = LessonStatus::planned, const char *studentId = "s1")
{
    Lesson result;
    result.id = QString::fromLatin1(id);
    result.studentId = QString::fromLatin1(studentId);
    result.startsAt = std::move(start);
    result.durationMinutes = minutes;
    result.status = status;
    return result;
}

std::shared_ptr<const TutorWorkspace> workspaceOf(QList<Lesson> lessons)
{
    TutorWorkspace::Data data;
    Student anna;
    anna.id = QStringLiteral("s1");
    anna.name = QStringLiteral("Анна");
    anna.firstName = QStringLiteral("Анна");
    Student boris = anna;
    boris.id = QStringLiteral("s2");
    boris.name = QStringLiteral("Борис");
    boris.firstName = QStringLiteral("Борис");
    data.students = {anna, boris};
    data.lessons = std::move(lessons);
    return std::make_shared<const TutorWorkspace>(std::move(data));
}

QStringList list(const std::vector<const char *> &items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

QStringList idsOf(const QList<Lesson> &lessons)
{
    QStringList ids;
    for (const Lesson &item : lessons)
        ids.append(item.id);
    return ids;
}

// The index finds the overlapping lessons in one sweep; the plain rule compares each lesson with
// every other one. Both must agree, also on the nights the clocks change (the tests run in a zone
// with daylight saving too) and for lessons that run past midnight.
TEST(ScheduleIndexTest, findsTheSameOverlapsAsComparingEveryPair)
{
    QRandomGenerator random(20250309);
    QList<Lesson> lessons;
    const QList<QDate> days {QDate(2025, 3, 9), QDate(2025, 3, 30), QDate(2025, 11, 2),
                             QDate(2025, 10, 26)};
    for (int i = 0; i < 240; ++i) {
        const QDate day = days[random.bounded(int(days.size()))];
        // Counted in real minutes from midnight, so that no start falls into the hour that a
        // clock change skips; many of them in the small hours, when the clocks change.
        const int quarters = random.bounded(2) == 0 ? random.bounded(4 * 4) : random.bounded(24 * 4);
        const QDateTime start = day.startOfDay().addSecs(quarters * 15 * 60);
        const qint64 minutes = 15 + random.bounded(6) * 15;
        const LessonStatus status =
            random.bounded(6) == 0 ? LessonStatus::canceled : LessonStatus::planned;
        lessons.append(lesson(QByteArray::number(i).constData(), start, minutes,
                              status));
    }
    const auto workspace = workspaceOf(lessons);
    const ScheduleIndex index(workspace);
    int conflicts = 0;
    for (const Lesson &item : lessons) {
        const bool expected = lessonHasConflict(item, lessons);
        EXPECT_EQ(index.hasConflict(item.id), expected)
            << item.id.toStdString() << " at "
            << item.startsAt.toString(Qt::ISODate).toStdString();
        conflicts += expected ? 1 : 0;
    }
    // The case is only a test when both answers occur.
    EXPECT_GT(conflicts, 20);
    EXPECT_LT(conflicts, int(lessons.size()) - 20);
}

// On the nights the clocks change (in the zones that change them) a lesson lasts its real minutes:
// one that starts before the hour skipped in spring reaches further on the clock, one that starts
// before the hour repeated in autumn ends earlier on it. Elsewhere the same starts are plain times.
TEST(ScheduleIndexTest, overlapsFollowRealTimeOverClockChanges)
{
    const auto after = [](QDate day, int minutes) { return day.startOfDay().addSecs(minutes * 60); };
    const QDate spring(2025, 3, 9);
    const QDate autumn(2025, 11, 2);
    const QList<Lesson> lessons {
        lesson("spring early", after(spring, 90), 60),
        lesson("spring late", after(spring, 135), 30),
        lesson("autumn early", after(autumn, 60), 60),
        lesson("autumn late", after(autumn, 150), 30),
    };
    const ScheduleIndex index(workspaceOf(lessons));
    for (const Lesson &item : lessons) {
        SCOPED_TRACE(item.id.toStdString());
        EXPECT_EQ(index.hasConflict(item.id), lessonHasConflict(item, lessons));
    }
}

TEST(ScheduleIndexTest, filtersCombineAndCountEveryDate)
{
    const QDate day(2025, 3, 13);
    QList<Lesson> lessons {
        lesson("first", QDateTime(day, QTime(10, 0)), 60),
        lesson("canceled", QDateTime(day, QTime(10, 30)), 60, LessonStatus::canceled),
        lesson("later", QDateTime(day.addMonths(2), QTime(9, 0)), 60, LessonStatus::completed,
               "s2"),
        lesson("early", QDateTime(day.addDays(-40), QTime(18, 0)), 45, LessonStatus::planned,
               "s2"),
    };
    {
        // A canceled lesson overlaps nothing.
        const ScheduleIndex index(workspaceOf(lessons));
        EXPECT_EQ(index.visibleCount({std::nullopt, std::nullopt, true}), 0);
        EXPECT_EQ(idsOf(index.visibleLessons({})),
                  list({"early", "first", "canceled", "later"}));
    }
    lessons.append(lesson("second", QDateTime(day, QTime(10, 30)), 60, LessonStatus::planned,
                          "s2"));
    const ScheduleIndex index(workspaceOf(lessons));
    struct Case
    {
        const char *name;
        const char *student; // none when null
        std::optional<LessonStatus> status;
        bool conflictsOnly;
        std::vector<const char *> expected;
    };
    const Case cases[] {
        {"none", nullptr, std::nullopt, false, {"early", "first", "canceled", "second", "later"}},
        {"conflicts", nullptr, std::nullopt, true, {"first", "second"}},
        {"student", "s2", std::nullopt, false, {"early", "second", "later"}},
        {"student and conflicts", "s2", std::nullopt, true, {"second"}},
        {"status", nullptr, LessonStatus::completed, false, {"later"}},
        {"all three", "s1", LessonStatus::planned, true, {"first"}},
        {"nothing passes", "s1", LessonStatus::completed, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScheduleFilter filter;
        if (c.student)
            filter.studentId = QString::fromLatin1(c.student);
        filter.status = c.status;
        filter.conflictsOnly = c.conflictsOnly;
        EXPECT_EQ(idsOf(index.visibleLessons(filter)), list(c.expected));
        EXPECT_EQ(index.visibleCount(filter), qsizetype(c.expected.size()));
    }
    EXPECT_EQ(idsOf(index.visibleLessons({}, day, day)),
              list({"first", "canceled", "second"}));
    EXPECT_EQ(idsOf(index.visibleLessons({}, day.addDays(1), day.addMonths(3))),
              list({"later"}));
    EXPECT_TRUE(index.visibleLessons({}, day.addDays(1), day.addDays(2)).isEmpty());
}

TEST(ScheduleLessonsTest, conflictsOfAChangedLessonNameTheOtherStudents)
{
    const QDate day(2025, 3, 13);
    const QList<Lesson> lessons {
        lesson("self", QDateTime(day, QTime(10, 0)), 60),
        lesson("boris", QDateTime(day, QTime(10, 30)), 30, LessonStatus::planned, "s2"),
        lesson("canceled", QDateTime(day, QTime(10, 15)), 30, LessonStatus::canceled),
        lesson("touching", QDateTime(day, QTime(11, 0)), 30),
        lesson("unknown student", QDateTime(day, QTime(9, 30)), 60, LessonStatus::completed,
               "gone"),
        lesson("night before", QDateTime(day.addDays(-1), QTime(23, 30)), 660),
    };
    const auto workspace = workspaceOf(lessons);
    const QDateTime start(day, QTime(10, 0));
    const QList<LessonConflict> conflicts =
        lessonConflicts(60, QStringLiteral("self"), start, *workspace);
    QStringList seen;
    for (const LessonConflict &conflict : conflicts) {
        seen.append(conflict.other.id + QLatin1Char(':') + conflict.studentName);
        EXPECT_EQ(conflict.checkedStart, start);
    }
    EXPECT_EQ(seen, list({"boris:Борис", "unknown student:", "night before:Анна"}));
    // An hour later it only meets the lesson that starts at 11:00.
    const QList<LessonConflict> later =
        lessonConflicts(60, QStringLiteral("self"), start.addSecs(3600), *workspace);
    ASSERT_EQ(later.size(), 1);
    EXPECT_EQ(later[0].other.id, QStringLiteral("touching"));
}

TEST(ScheduleLessonsTest, monthsReadInRussian)
{
    EXPECT_EQ(monthTitle(QDate(2025, 3, 1)), QStringLiteral("март 2025"));
    EXPECT_EQ(monthTitle(QDate(2024, 12, 31)), QStringLiteral("декабрь 2024"));
    EXPECT_EQ(monthName(5), QStringLiteral("Май"));
}

} // namespace
} // namespace kalinor::test

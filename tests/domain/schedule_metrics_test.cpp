/*
 * Tests the figures derived from lessons and the workspace's payments. calculateScheduleMetrics
 * totals counts, minutes and money for a list of lessons; summarizeScheduleDays does the same per
 * start day and adds a conflict count; findFreeWindows lists gaps in the 08:00–21:00 working day.
 * The cases expect a lesson's paid amount to be the payments naming it, package lessons to count
 * as paid at their price, and canceled lessons to enter no figure. The ScheduleFigures fixture
 * holds one lesson for each of these situations together with matching payments.
 */
#include "domain/schedule_metrics.h"

#include "support/printers.h"

#include <QTime>

#include <gtest/gtest.h>

namespace kalinor {

// These overloads let GoogleTest print every field when an aggregate comparison fails; they live
// in kalinor so argument-dependent lookup finds them.
static void PrintTo(const ScheduleMetrics &m, std::ostream *out)
{
    *out << "lessons " << m.lessonCount << ", completed " << m.completedCount << ", minutes "
         << m.totalMinutes << ", charged " << m.chargedAmount << ", paid " << m.paidAmount
         << ", remaining " << m.remainingAmount << ", overpaid " << m.overpaidAmount;
}

static void PrintTo(const ScheduleDaySummary &s, std::ostream *out)
{
    *out << "lessons " << s.lessonCount << ", completed " << s.completedCount << ", minutes "
         << s.totalMinutes << ", charged " << s.chargedAmount << ", paid " << s.paidAmount
         << ", remaining " << s.remainingAmount << ", conflicts " << s.conflictCount;
}

static void PrintTo(const ScheduleFreeWindow &window, std::ostream *out)
{
    *out << window.start.toString(Qt::ISODate).toStdString() << " - "
         << window.end.toString(Qt::ISODate).toStdString();
}

namespace {

constexpr auto planned = LessonStatus::planned;
constexpr auto completed = LessonStatus::completed;
constexpr auto canceled = LessonStatus::canceled;
constexpr auto moved = LessonStatus::moved;
constexpr auto unpaid = PaymentStatus::unpaid;
constexpr auto inPackage = PaymentStatus::inPackage;

const QDate workDay(2024, 5, 15);

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QDateTime at(QDate day, int hour, int minute, int second = 0)
{
    return QDateTime(day, QTime(hour, minute, second));
}

// Every test lesson belongs to st-1; price and payment status default to 0 and unpaid, so conflict
// and free-window cases need only a start, duration and status.
Lesson lesson(const char *id, QDateTime start, qint64 minutes,
              LessonStatus status = LessonStatus::planned, qint64 price = 0,
              PaymentStatus paymentStatus = PaymentStatus::unpaid)
{
    Lesson l;
    l.id = u(id);
    l.studentId = u("st-1");
    l.startsAt = std::move(start);
    l.durationMinutes = minutes;
    l.status = status;
    l.price = price;
    l.paymentStatus = paymentStatus;
    return l;
}

// lessonId ties the payment to one lesson, the link the figures follow to find what a lesson has
// received.
Payment lessonPayment(const char *id, const char *lessonId, qint64 amount)
{
    Payment p;
    p.id = u(id);
    p.studentId = u("st-1");
    p.amount = amount;
    p.lessonId = u(lessonId);
    return p;
}

// Lessons priced and paid in every way the figures distinguish, all on one morning.
class ScheduleFigures : public testing::Test
{
protected:
    // The lesson members are set by their default initializers before this body runs; the
    // workspace starts empty and is replaced by one holding the payments. p-3 lands on a package
    // lesson and p-4 on a canceled one, and the expected figures ignore both.
    ScheduleFigures()
    {
        TutorWorkspace::Data data;
        data.payments = {
            lessonPayment("p-1", "overpaid", 1500),
            lessonPayment("p-2", "part-paid", 500),
            lessonPayment("p-3", "package-with-payment", 300),
            lessonPayment("p-4", "canceled", 3000),
        };
        workspace = TutorWorkspace(std::move(data));
    }

    // 1500 paid against a price of 1200: the full 1500 counts as paid and the extra 300 as
    // overpaid.
    Lesson overpaid = lesson("overpaid", at(workDay, 9, 0), 60, planned, 1200);
    Lesson partPaid = lesson("part-paid", at(workDay, 10, 0), 90, completed, 2000);
    // A package lesson with no payments counts as paid at its price, 1000.
    Lesson package = lesson("package", at(workDay, 12, 0), 45, completed, 1000, inPackage);
    Lesson packageWithPayment =
        lesson("package-with-payment", at(workDay, 13, 0), 60, moved, 800, inPackage);
    Lesson unpaidLesson = lesson("unpaid", at(workDay, 14, 0), 30, planned, 700);
    Lesson canceledLesson = lesson("canceled", at(workDay, 15, 0), 60, canceled, 3000);
    TutorWorkspace workspace;
};

TEST_F(ScheduleFigures, CalculateScheduleMetrics)
{
    Lesson canceledCompleted = canceledLesson;
    canceledCompleted.id = u("canceled-completed"); // a canceled lesson is never completed
    struct Case
    {
        const char *what;
        QList<Lesson> lessons;
        // In the all row: 5 lessons without the canceled one, 2 completed, 60 + 90 + 45 + 60 + 30
        // = 285 minutes, 5700 charged, 1500 + 500 + 1000 + 800 = 3800 paid, 1500 + 700 = 2200
        // owed, and 300 overpaid that is not set against what other lessons owe.
        ScheduleMetrics expected;
    } cases[] = {
        {"nothing", {}, {}},
        {"overpaid", {overpaid}, {1, 0, 60, 1200, 1500, 0, 300}},
        {"partly paid", {partPaid}, {1, 1, 90, 2000, 500, 1500, 0}},
        {"in a package without payments", {package}, {1, 1, 45, 1000, 1000, 0, 0}},
        {"in a package with a stray payment", {packageWithPayment}, {1, 0, 60, 800, 800, 0, 0}},
        {"canceled", {canceledLesson, canceledCompleted}, {}},
        // The overpayment of one lesson does not reduce what is owed for another.
        {"all",
         {overpaid, partPaid, package, packageWithPayment, unpaidLesson, canceledLesson},
         {5, 2, 285, 5700, 3800, 2200, 300}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(calculateScheduleMetrics(c.lessons, workspace), c.expected) << c.what;
}

TEST_F(ScheduleFigures, SummarizeScheduleDaysKeepsTheOrderInWhichDaysFirstOccur)
{
    const QDate dayBefore = workDay.addDays(-1);
    const QDate dayAfter = workDay.addDays(1);
    // Starts late on the day before and runs into this day: it belongs to the day it starts on
    // and conflicts with nothing there.
    const Lesson lateEvening = lesson("late", at(dayBefore, 23, 30), 90, planned, 500);
    const Lesson earlyMorning = lesson("early", at(workDay, 0, 30), 60, planned, 400);
    const Lesson onlyCanceled = lesson("canceled-next", at(dayAfter, 10, 0), 60, canceled, 900);

    // Input order mixes days; the expected list follows the first lesson of each day in this
    // input, not date order.
    const auto summaries = summarizeScheduleDays(
        {partPaid, lateEvening, onlyCanceled, earlyMorning, overpaid, canceledLesson}, workspace);

    // The work day holds partPaid, earlyMorning and overpaid: 90 + 60 + 60 = 210 minutes, 2000 +
    // 400 + 1200 = 3600 charged, 500 + 1500 paid and 1500 + 400 still owed; its canceled lesson is
    // left out.
    const QList<std::pair<QDate, ScheduleDaySummary>> expected {
        {workDay, {3, 1, 210, 3600, 1500 + 500, 1500 + 400, 0}},
        {dayBefore, {1, 0, 90, 500, 0, 500, 0}},
        {dayAfter, {}}, // a day with only canceled lessons is listed, with nothing counted
    };
    EXPECT_EQ(summaries, expected);
}

TEST(SummarizeScheduleDays, ConflictCountCountsDistinctOverlappingLessons)
{
    struct Slot
    {
        int hour, minute, minutes;
        LessonStatus status = LessonStatus::planned;
    };
    // conflictCount counts each non-canceled lesson that strictly overlaps at least one other
    // once; in "two pairs sharing a lesson" the middle one overlaps both neighbours yet counts
    // once, giving 3. Touching lessons do not conflict; completed and moved lessons do.
    struct Case
    {
        const char *what;
        QList<Slot> slots;
        qint64 conflicts;
    } cases[] = {
        {"one lesson", {{10, 0, 60}}, 0},
        {"touching", {{10, 0, 60}, {11, 0, 60}}, 0},
        {"one pair", {{10, 0, 60}, {10, 30, 60}}, 2},
        {"one pair and a canceled lesson over both",
         {{10, 0, 60}, {10, 30, 60}, {10, 15, 60, canceled}},
         2},
        {"only canceled lessons overlap", {{10, 0, 60, canceled}, {10, 0, 60, canceled}}, 0},
        {"three mutually overlapping", {{10, 0, 120}, {10, 30, 60}, {11, 0, 90}}, 3},
        {"two pairs sharing a lesson", {{10, 0, 60}, {10, 30, 60}, {11, 15, 45}}, 3},
        {"two separate pairs", {{9, 0, 60}, {9, 30, 60}, {14, 0, 60}, {14, 45, 30}}, 4},
        {"nested in a long lesson", {{9, 0, 240}, {10, 0, 30}, {11, 0, 30}}, 3},
        {"same start, completed and moved", {{16, 0, 45, completed}, {16, 0, 45, moved}}, 2},
    };
    const TutorWorkspace workspace;
    for (const auto &c : cases) {
        QList<Lesson> lessons;
        for (const Slot &slot : c.slots) {
            // Distinct ids l-0, l-1 and so on keep the lessons of a case apart.
            const QByteArray id = "l-" + QByteArray::number(lessons.size());
            lessons.append(lesson(id.constData(), at(workDay, slot.hour, slot.minute), slot.minutes,
                                  slot.status));
        }
        const auto summaries = summarizeScheduleDays(lessons, workspace);
        // All lessons start on workDay, so exactly one day summary is expected.
        ASSERT_EQ(summaries.size(), 1) << c.what;
        EXPECT_EQ(summaries.front().second.conflictCount, c.conflicts) << c.what;
    }
}

TEST(FindFreeWindows, GapsOfAtLeastThirtyMinutesWithinWorkingHours)
{
    struct Busy
    {
        QDateTime start;
        qint64 minutes;
        LessonStatus status = LessonStatus::planned;
    };
    struct Window
    {
        QDateTime start, end;
    };
    const QDate dayBefore = workDay.addDays(-1);
    const QDate dayAfter = workDay.addDays(1);
    const auto t = [](int hour, int minute, int second = 0) {
        return at(workDay, hour, minute, second);
    };
    // The cases expect non-canceled lessons, including ones from neighbouring days that reach into
    // the working day, to be clipped to 08:00–21:00, merged when they overlap and sorted by start.
    // A gap is kept only if it lasts 30 minutes or more, seconds included, so 29:59 is dropped and
    // the next window starts at the exact second a lesson ends, such as 10:00:59.
    struct Case
    {
        const char *what;
        QList<Busy> lessons;
        QList<Window> windows;
    } cases[] = {
        {"empty day", {}, {{t(8, 0), t(21, 0)}}},
        {"lessons clipped at both ends", {{t(7, 30), 90}, {t(20, 45), 75}}, {{t(9, 0), t(20, 45)}}},
        {"20 minutes before the first lesson", {{t(8, 20), 100}}, {{t(10, 0), t(21, 0)}}},
        {"exactly 30 minutes", {{t(8, 30), 90}}, {{t(8, 0), t(8, 30)}, {t(10, 0), t(21, 0)}}},
        {"29 minutes", {{t(8, 29), 91}}, {{t(10, 0), t(21, 0)}}},
        {"29 minutes and 59 seconds", {{t(8, 29, 59), 91}}, {{t(10, 0, 59), t(21, 0)}}},
        {"29 and 30 minutes between lessons",
         {{t(8, 0), 60}, {t(9, 29), 31}, {t(10, 30), 30}},
         {{t(10, 0), t(10, 30)}, {t(11, 0), t(21, 0)}}},
        {"30 minutes before the end of the day", {{t(8, 0), 750}}, {{t(20, 30), t(21, 0)}}},
        {"29 minutes before the end of the day", {{t(8, 0), 751}}, {}},
        {"overlapping and nested lessons",
         {{t(9, 0), 180}, {t(10, 0), 60}, {t(11, 30), 90}},
         {{t(8, 0), t(9, 0)}, {t(13, 0), t(21, 0)}}},
        {"lessons out of order",
         {{t(15, 0), 60}, {t(9, 0), 60}},
         {{t(8, 0), t(9, 0)}, {t(10, 0), t(15, 0)}, {t(16, 0), t(21, 0)}}},
        {"canceled lessons are free time", {{t(10, 0), 600, canceled}}, {{t(8, 0), t(21, 0)}}},
        {"touching the working day from outside",
         {{t(7, 0), 60}, {t(21, 0), 60}},
         {{t(8, 0), t(21, 0)}}},
        {"lessons of other days",
         {{at(dayBefore, 10, 0), 120}, {at(dayAfter, 9, 0), 60}, {at(dayBefore, 20, 0), 600}},
         {{t(8, 0), t(21, 0)}}},
        {"a night lesson running into the morning",
         {{at(dayBefore, 23, 0), 600}},
         {{t(9, 0), t(21, 0)}}},
    };
    for (const auto &c : cases) {
        QList<Lesson> lessons;
        // Every lesson gets the id l, since free windows depend only on times and statuses.
        for (const Busy &busy : c.lessons)
            lessons.append(lesson("l", busy.start, busy.minutes, busy.status));
        QList<ScheduleFreeWindow> expected;
        for (const Window &window : c.windows)
            expected.append({window.start, window.end});
        EXPECT_EQ(findFreeWindows(workDay, lessons), expected) << c.what;
    }
}

TEST(FindFreeWindows, WholeWorkingDayInWallClockHoursAlsoOnDaylightSavingDays)
{
    // 10 March and 3 November 2024 change the clocks in New York, 31 March and 27 October in
    // Europe; the working day is still 08:00-21:00 by the clock, 780 minutes long.
    for (const QDate day : {QDate(2024, 3, 10), QDate(2024, 11, 3), QDate(2024, 3, 31),
                            QDate(2024, 10, 27), QDate(2024, 5, 15)}) {
        // On every day the single window spans the whole working day with durationMinutes 780 = 13
        // × 60, so its bounds are clock times on that date rather than 08:00 plus a fixed span.
        const auto windows = findFreeWindows(day, {});
        ASSERT_EQ(windows.size(), 1) << day.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(windows[0].start, at(day, 8, 0));
        EXPECT_EQ(windows[0].start.time(), QTime(8, 0));
        EXPECT_EQ(windows[0].end.time(), QTime(21, 0));
        EXPECT_EQ(windows[0].durationMinutes(), 780);
    }
}

TEST(ScheduleFreeWindow, DurationTruncatesToWholeMinutes)
{
    // durationMinutes drops leftover seconds rather than rounding: 45 min 59 s gives 45 and 29 min
    // 30 s gives 29.
    EXPECT_EQ((ScheduleFreeWindow {at(workDay, 10, 0), at(workDay, 10, 45, 59)}).durationMinutes(),
              45);
    EXPECT_EQ((ScheduleFreeWindow {at(workDay, 10, 0, 30), at(workDay, 10, 30)}).durationMinutes(),
              29);
}

} // namespace
} // namespace kalinor

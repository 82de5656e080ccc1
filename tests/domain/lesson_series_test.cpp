/*
 * Tests generateLessonOccurrences, which expands a weekly series draft (date range,
 * weekday-and-minute slots, duration, price rule, discount) into dated lessons, and then
 * findLessonConflicts and lessonProtection. The helper request fills a complete valid draft, so
 * each case changes only what it is about. The occurrence tests check ordering by start,
 * per-lesson pricing, the 500-lesson cap and its interplay with excluded starts, the order of
 * validation, and that wall-clock times survive daylight-saving changes. The last tests place
 * lessons on one day with lessonAt to check strict overlap and the precedence of protection
 * reasons.
 */
#include "domain/errors.h"
#include "domain/lesson_series_service.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor {
namespace {

LessonSeriesDraft request(QDate from, QDate to, QList<LessonSeriesSlotDraft> slots,
                          qint64 minutes = 60)
{
    // Every field is filled with a valid value, including an hourly 1800 rule with a 10% discount,
    // so a failing case can be traced to the one argument it changes.
    LessonSeriesDraft draft;
    draft.studentId = QStringLiteral("student-1");
    draft.serviceId = QStringLiteral("service-1");
    draft.startsOn = from;
    draft.endsOn = to;
    draft.durationMinutes = minutes;
    draft.topic = QStringLiteral("Алгебра");
    draft.priceRule = {LessonPricingMode::hourly, 1800};
    draft.discount = LessonDiscount {LessonDiscountType::percent, 10};
    draft.slots = std::move(slots);
    return draft;
}

// A slot is a weekday number, 1 for Monday up to 7 for Sunday as QDate::dayOfWeek counts, and a
// start in minutes after midnight: 600 is 10:00 and 1110 is 18:30.
constexpr LessonSeriesSlotDraft monday10 {1, 600};
constexpr LessonSeriesSlotDraft thursday1830 {4, 1110};

// One slot for each weekday, so a draft yields exactly one lesson per calendar day in its range.
QList<LessonSeriesSlotDraft> everyDayAt(int minute)
{
    QList<LessonSeriesSlotDraft> slots;
    for (int weekday = 1; weekday <= 7; ++weekday)
        slots.append({weekday, minute});
    return slots;
}

TEST(GenerateLessonOccurrences, MarchSeriesOfTwoSlots)
{
    // The Thursday slot is listed first, yet the result alternates Monday and Thursday in start
    // order; each lesson carries 1800 per hour for 60 minutes less 10%, giving a base of 1800 and
    // a final of 1620.
    const auto lessons = generateLessonOccurrences(
        request(QDate(2025, 3, 3), QDate(2025, 3, 31), {thursday1830, monday10}));
    ASSERT_EQ(lessons.size(), 9);
    const int days[] = {3, 6, 10, 13, 17, 20, 24, 27, 31};
    for (int i = 0; i < 9; ++i) {
        const bool monday = i % 2 == 0;
        EXPECT_EQ(lessons[i].startsAt,
                  QDateTime(QDate(2025, 3, days[i]), monday ? QTime(10, 0) : QTime(18, 30)));
        // slotKey is the slot's weekday and minute joined by a colon, naming the slot that
        // produced the lesson.
        EXPECT_EQ(lessons[i].slotKey, monday ? QStringLiteral("1:600") : QStringLiteral("4:1110"));
        EXPECT_EQ(lessons[i].price, (LessonPriceBreakdown {1800, 1620}));
        EXPECT_EQ(lessons[i].studentId, QStringLiteral("student-1"));
        EXPECT_EQ(lessons[i].durationMinutes, 60);
        EXPECT_EQ(lessons[i].discount, (LessonDiscount {LessonDiscountType::percent, 10}));
    }
}

TEST(GenerateLessonOccurrences, ShortPeriods)
{
    const QDate monday(2025, 3, 3);
    // Both ends of the range are inclusive: a one-day range on a Monday yields the Monday lesson,
    // while a Thursday-only slot list yields none.
    EXPECT_EQ(generateLessonOccurrences(request(monday, monday, {monday10})).size(), 1);
    EXPECT_TRUE(generateLessonOccurrences(request(monday, monday, {thursday1830})).isEmpty());
    // Tuesday to Wednesday holds no Monday and no Thursday.
    EXPECT_TRUE(generateLessonOccurrences(
                    request(QDate(2025, 3, 4), QDate(2025, 3, 5), {monday10, thursday1830}))
                    .isEmpty());
}

TEST(GenerateLessonOccurrences, SizeLimit)
{
    const QDate first(2025, 1, 6); // a Monday
    // 72 full weeks of daily lessons: 504.
    auto tooMany = request(first, first.addDays(72 * 7 - 1), everyDayAt(600));
    // With both ends inclusive, adding 72 × 7 − 1 days spans 504 days and so 504 daily lessons;
    // the generator must throw SeriesSizeLimitException carrying the cap of 500 rather than cut
    // the list short.
    try {
        generateLessonOccurrences(tooMany);
        ADD_FAILURE() << "no size limit";
    } catch (const SeriesSizeLimitException &error) {
        EXPECT_EQ(error.limit(), 500);
        EXPECT_EQ(error.message(),
                  QString::fromUtf8("SeriesSizeLimitException: серия не может "
                                    "содержать больше 500 занятий"));
    }

    // addDays(499) with inclusive ends covers 500 days, the largest daily series still accepted.
    auto exactly500 = request(first, first.addDays(499), everyDayAt(600));
    EXPECT_EQ(generateLessonOccurrences(exactly500).size(), 500);

    // Left-out starts do not count towards the limit.
    for (int i = 0; i < 4; ++i)
        tooMany.excludedStarts.insert(QDateTime(first.addDays(i * 100), QTime(10, 0)));
    // The four excluded starts fall on days 0, 100, 200 and 300 at the slot's 10:00, so each
    // matches a generated start; dropping them leaves 504 − 4 = 500, which passes, showing the cap
    // is applied after exclusions.
    const auto lessons = generateLessonOccurrences(tooMany);
    EXPECT_EQ(lessons.size(), 500);
    for (const auto &lesson : lessons)
        EXPECT_FALSE(tooMany.excludedStarts.contains(lesson.startsAt));
}

TEST(GenerateLessonOccurrences, RequestsAreCheckedInOrder)
{
    const QDate day(2025, 3, 3);
    // Messages are compared exactly and their order is fixed: period and slot presence first, so
    // an empty slot list wins over a zero duration; then the duration; then each slot's weekday
    // range 1–7 and minute range 0–1439, so 1440 fails; then repeated slots.
    struct Case
    {
        LessonSeriesDraft draft;
        const char *message;
    } cases[] = {
        {request(day, day.addDays(-1), {monday10}), "Проверьте период и дни серии"},
        {request(day, day, {}, 0), "Проверьте период и дни серии"}, // before the duration
        {request(QDate(), day, {monday10}), "Проверьте период и дни серии"}, // no start date
        {request(day, QDate(), {monday10}), "Проверьте период и дни серии"},
        {request(QDate(), QDate(), {monday10}), "Проверьте период и дни серии"},
        {request(day, day, {monday10}, 0), "Проверьте длительность и размер серии"},
        {request(day, day, {{1, 1440}}), "Проверьте день недели и время"},
        {request(day, day, {{0, 600}}), "Проверьте день недели и время"},
        {request(day, day, {{8, 600}}), "Проверьте день недели и время"},
        {request(day, day, {{1, -1}}), "Проверьте день недели и время"},
        {request(day, day, {monday10, {2, 600}, monday10}), "День и время не должны повторяться"},
    };
    for (const auto &c : cases) {
        try {
            generateLessonOccurrences(c.draft);
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const FormatError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
    // Monday 600 and Tuesday 600 share a time but not a day, and this two-day draft generates both
    // lessons, so only whole slots count as repeats.
    EXPECT_EQ(generateLessonOccurrences(request(day, day.addDays(1), {monday10, {2, 600}})).size(),
              2);

    // The price rule is checked as well, and a negative amount surfaces as InvalidArgument rather
    // than FormatError.
    auto negative = request(day, day, {monday10});
    negative.priceRule.amount = -1;
    EXPECT_THROW(generateLessonOccurrences(negative), InvalidArgument);
}

TEST(GenerateLessonOccurrences, WallClockTimeSurvivesDaylightSavingChanges)
{
    // Weeks around the spring and autumn changes of 2026 in Europe and North America.
    for (auto [from, to] : {std::pair {QDate(2026, 3, 2), QDate(2026, 4, 6)},
                            std::pair {QDate(2026, 10, 19), QDate(2026, 11, 16)}}) {
        // Each lesson must keep 10:00 by the clock and fall exactly 7 × i days after the first, so
        // steps are counted in calendar days rather than fixed 168-hour spans that would shift by
        // an hour across a change.
        const auto lessons = generateLessonOccurrences(request(from, to, {monday10}));
        ASSERT_FALSE(lessons.isEmpty());
        for (qsizetype i = 0; i < lessons.size(); ++i) {
            EXPECT_EQ(lessons[i].startsAt.time(), QTime(10, 0));
            EXPECT_EQ(lessons[i].startsAt.date(), from.addDays(7 * i));
        }
    }
    // A time the clock skips on the change day still yields a valid lesson.
    const QDate springForward(2026, 3, 8); // a Sunday
    // 150 minutes is 02:30, which the local clock can skip on this Sunday; only validity and the
    // date are checked, as the time it resolves to depends on the zone the test runs in.
    const auto skipped =
        generateLessonOccurrences(request(springForward, springForward, {{7, 150}}));
    ASSERT_EQ(skipped.size(), 1);
    EXPECT_TRUE(skipped[0].startsAt.isValid());
    EXPECT_EQ(skipped[0].startsAt.date(), springForward);
}

// Every lesson is placed on the same Monday, so only clock times and durations decide overlap.
Lesson lessonAt(const char *id, QTime start, qint64 minutes,
                LessonStatus status = LessonStatus::planned)
{
    Lesson lesson;
    lesson.id = QString::fromUtf8(id);
    lesson.startsAt = QDateTime(QDate(2025, 3, 3), start);
    lesson.durationMinutes = minutes;
    lesson.status = status;
    return lesson;
}

QStringList ids(const QList<Lesson> &lessons)
{
    QStringList result;
    for (const Lesson &lesson : lessons)
        result.append(lesson.id);
    return result;
}

TEST(FindLessonConflicts, OverlapIsStrictAndCanceledLessonsNeverConflict)
{
    // The input is deliberately unsorted and includes a canceled lesson covering 10:00–12:00,
    // which would overlap every query if it counted.
    const QList<Lesson> lessons {
        lessonAt("late", QTime(11, 30), 60),
        lessonAt("ten", QTime(10, 0), 60),
        lessonAt("canceled", QTime(10, 0), 120, LessonStatus::canceled),
        lessonAt("nine", QTime(9, 0), 60),
    };
    const auto at = [](QTime time) {
        return QDateTime(QDate(2025, 3, 3), time);
    };
    // 10:30–11:30 overlaps only "ten" (10:00–11:00); "nine" ends at 10:00 and "late" starts at
    // 11:30, so each merely touches.
    EXPECT_EQ(ids(findLessonConflicts(60, lessons, at(QTime(10, 30)))),
              QStringList {QStringLiteral("ten")});
    EXPECT_TRUE(findLessonConflicts(30, lessons, at(QTime(11, 0))).isEmpty()); // touches both
    // 9:30–12:30 reaches all three active lessons, and the result comes back in start order, not
    // in input order.
    EXPECT_EQ(
        ids(findLessonConflicts(180, lessons, at(QTime(9, 30)))),
        (QStringList {QStringLiteral("nine"), QStringLiteral("ten"), QStringLiteral("late")}));
    try {
        // A zero duration is rejected with InvalidArgument whose field() names durationMinutes.
        findLessonConflicts(0, lessons, at(QTime(10, 0)));
        ADD_FAILURE() << "no error for a zero duration";
    } catch (const InvalidArgument &error) {
        EXPECT_EQ(error.field(), QStringLiteral("durationMinutes"));
    }
}

TEST(LessonProtection, Rules)
{
    const QDateTime now(QDate(2025, 3, 3), QTime(12, 0));
    // The cases expect this precedence: started (a start before now; a start exactly at now is not
    // started), then completed, then any positive paid amount, then any payment status other than
    // unpaid. A future canceled or moved lesson with nothing paid gets none.
    struct Case
    {
        QDateTime startsAt;
        LessonStatus status;
        PaymentStatus payment;
        qint64 paid;
        LessonProtection expected;
    } cases[] = {
        {now.addSecs(-60), LessonStatus::planned, PaymentStatus::unpaid, 0,
         LessonProtection::started},
        {now, LessonStatus::planned, PaymentStatus::unpaid, 0, LessonProtection::none},
        {now.addDays(1), LessonStatus::completed, PaymentStatus::unpaid, 0,
         LessonProtection::completed},
        {now.addDays(1), LessonStatus::planned, PaymentStatus::unpaid, 1, LessonProtection::paid},
        {now.addDays(1), LessonStatus::planned, PaymentStatus::prepaid, 0,
         LessonProtection::notUnpaid},
        {now.addDays(1), LessonStatus::canceled, PaymentStatus::unpaid, 0, LessonProtection::none},
        {now.addDays(1), LessonStatus::moved, PaymentStatus::unpaid, 0, LessonProtection::none},
        // The first reason in order of precedence is reported.
        {now.addDays(-1), LessonStatus::completed, PaymentStatus::paid, 500,
         LessonProtection::started},
        {now.addDays(1), LessonStatus::planned, PaymentStatus::inPackage, 500,
         LessonProtection::paid},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lessonProtection(c.startsAt, c.status, c.payment, c.paid, now), c.expected)
            << c.startsAt.toString(Qt::ISODate).toStdString();
}

} // namespace
} // namespace kalinor

/*
 * Checks how times are turned into stored text and back. Instants are written as UTC text ending
 * in Z, while calendar dates and wall-clock times are written without a zone. Parsing accepts
 * several spellings and always returns a local-time `QDateTime`. Malformed text gives an empty
 * optional instead of a guess. The expectations are written so they hold in whatever time zone the
 * tests run in.
 */
#include "store/stored_time.h"

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor {
namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TEST(StoredTime, WritesInstantsInUtcAndDatesAsLocalMidnight)
{
    // The input is converted to local time first, so the check shows `instantText` converts back
    // to UTC whatever zone the value carries.
    const QDateTime local = utc(2026, 12, 16, 9, 5, 36, 123).toLocalTime();
    EXPECT_EQ(instantText(local), QStringLiteral("2026-12-16T09:05:36.123Z"));
    // A date is stored as local midnight with no zone suffix.
    EXPECT_EQ(localDateText(QDate(2026, 3, 8)), QStringLiteral("2026-03-08T00:00:00.000"));
    const QDateTime wall(QDate(2026, 7, 1), QTime(18, 45, 0, 7));
    EXPECT_EQ(localDateTimeText(wall), QStringLiteral("2026-07-01T18:45:00.007"));
}

TEST(StoredTime, ReadsTheFormsOtherToolsWrite)
{
    const QDateTime moment = utc(2026, 12, 16, 9, 5, 36, 123);
    struct Case
    {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2026-12-16T09:05:36.123Z", moment},
        {"2026-12-16T09:05:36.123456Z", moment}, // microseconds
        {"2026-12-16T09:05:36.1239Z", moment},
        {"2026-12-16 09:05:36.123Z", moment},
        {"2026-12-16T12:05:36.123+03:00", moment},
        {"2026-12-16T04:05:36.123-0500", moment},
        {"2026-12-16T09:05Z", utc(2026, 12, 16, 9, 5)},
        // Without a zone the text is local wall-clock time.
        {"2026-12-16T12:05:36.123", QDateTime(QDate(2026, 12, 16), QTime(12, 5, 36, 123))},
        {"2026-12-16T12:05:36.123456", QDateTime(QDate(2026, 12, 16), QTime(12, 5, 36, 123))},
        {"2026-12-16", QDateTime(QDate(2026, 12, 16), QTime(0, 0))},
    };
    // Moments are compared as epoch milliseconds, so equal instants pass even when zone
    // representations differ. The spec check then requires the result to be local time.
    for (const auto &c : cases) {
        const auto parsed = parseStoredDateTime(std::string_view(c.text));
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->toMSecsSinceEpoch(), c.expected.toMSecsSinceEpoch()) << c.text;
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime) << c.text;
    }
}

TEST(StoredTime, RefusesMalformedText)
{
    // These cover an empty string, a year alone, an impossible month, day and hour, a dot with no
    // digits after it, trailing text after Z, another date order, and an unknown separator.
    for (const char *text : {"", "2026", "2026-13-01", "2026-02-30T10:00:00.000Z",
                             "2026-12-16T25:00:00Z", "2026-12-16T10:00:00.Z", "16.12.2026",
                             "2026-12-16T10:00:00.000Zjunk", "2026-12-16X10:00", "not a date"})
        EXPECT_FALSE(parseStoredDateTime(std::string_view(text)).has_value()) << text;
}

TEST(StoredTime, DatesAreLocalCalendarDays)
{
    EXPECT_EQ(parseStoredDate("2026-03-08T00:00:00.000"), QDate(2026, 3, 8));
    EXPECT_EQ(parseStoredDate("2026-03-08"), QDate(2026, 3, 8));
    // A UTC moment is converted to local time before its day is taken.
    const QDateTime lateUtc = utc(2026, 3, 8, 23, 30);
    EXPECT_EQ(parseStoredDate("2026-03-08T23:30:00.000Z"), lateUtc.toLocalTime().date());
    // Day 32 is refused rather than rolled into the next month.
    EXPECT_FALSE(parseStoredDate("2026-03-32T00:00:00.000").has_value());
}

TEST(StoredTime, LocalTimeInsideADaylightSavingGapIsReadForward)
{
    // 2026-03-08 02:30 does not exist in New York; elsewhere it is an ordinary time.
    const auto parsed = parseStoredDateTime(std::string_view("2026-03-08T02:30:00.000"));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_TRUE(parsed->isValid());
    const QDateTime direct(QDate(2026, 3, 8), QTime(2, 30));
    // In a zone where that local time exists, the parse must equal it. Where it falls in a
    // one-hour gap, the result moves forward to 03:30 instead of failing.
    if (direct.isValid())
        EXPECT_EQ(*parsed, direct);
    else
        EXPECT_EQ(parsed->time(), QTime(3, 30));
}

} // namespace
} // namespace kalinor

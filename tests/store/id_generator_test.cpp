/*
 * Checks that IdGenerator builds ids from a prefix, the clock's microseconds and a counter, and
 * that it keeps drawing while the named table already holds the candidate; it also checks
 * existingIdOrNull. Each test gets a fresh SQLite file in a temporary directory with a one-column
 * lessons table. A FixedClock is shared with the generator, so a test can move time between draws.
 */
#include "store/id_generator.h"
#include "support/fixed_clock.h"

#include <QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include "support/printers.h"

#include <gtest/gtest.h>

namespace kalinor::test {
namespace {

constexpr qint64 moment = 1765877136123456; // microseconds since the epoch

class IdGeneratorTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so dir exists before db takes a file path inside it.
    IdGeneratorTest()
        : db(dir.filePath(QStringLiteral("ids.sqlite")).toStdString(),
             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    {
        db.exec("CREATE TABLE lessons (id TEXT PRIMARY KEY);");
    }

    QTemporaryDir dir;
    SQLite::Database db;
    // The generator holds this same clock, so clock->set in a test changes what its next draw
    // sees.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(moment);
};

TEST_F(IdGeneratorTest, DrawsInTheSameMicrosecondDifferByTheCounter)
{
    IdGenerator ids(clock);
    // Both draws fall in the same microsecond, so only the trailing counter tells them apart: 0,
    // then 1.
    EXPECT_EQ(ids.next(db, "lesson", "lessons"), QStringLiteral("lesson-1765877136123456-0"));
    EXPECT_EQ(ids.next(db, "lesson", "lessons"), QStringLiteral("lesson-1765877136123456-1"));
    // The new millisecond 1765877136124 reads as 1765877136124000 microseconds. The counter keeps
    // going at 2 across the new time and the new prefix.
    clock->set(QDateTime::fromMSecsSinceEpoch(1765877136124));
    EXPECT_EQ(ids.next(db, "payment", "lessons"), QStringLiteral("payment-1765877136124000-2"));
}

TEST_F(IdGeneratorTest, DrawsAgainWhileTheTableHasTheId)
{
    // The counter starts at 0 with the clock unchanged. Suffixes 0 and 1 are taken, so the
    // generator draws again twice and settles on 2.
    db.exec("INSERT INTO lessons VALUES ('lesson-1765877136123456-0'), "
            "('lesson-1765877136123456-1');");
    IdGenerator ids(clock); // a new instance starts its counter at 0 again
    EXPECT_EQ(ids.next(db, "lesson", "lessons"), QStringLiteral("lesson-1765877136123456-2"));
}

TEST_F(IdGeneratorTest, ExistingIdOrNull)
{
    db.exec("INSERT INTO lessons VALUES ('l-1');");
    // The id comes back only when a row holds it; an absent id and a nullopt input both give
    // nullopt.
    EXPECT_EQ(existingIdOrNull(db, "lessons", QStringLiteral("l-1")), QStringLiteral("l-1"));
    EXPECT_EQ(existingIdOrNull(db, "lessons", QStringLiteral("l-2")), std::nullopt);
    EXPECT_EQ(existingIdOrNull(db, "lessons", std::nullopt), std::nullopt);
}

} // namespace
} // namespace kalinor::test

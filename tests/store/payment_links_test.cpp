/*
 * Tests how a start links old payments that name no lesson or package to the single lesson or
 * package that fits them, and how it recomputes the payment status of every linked lesson. SetUp
 * opens the store and adds two bare students. The lesson and payment helpers write rows straight
 * into the tables with raw SQL, so the store's own rules never see them. Each test then calls
 * reopen so that the start-up repair runs over those rows, and linkOf and statusOf read the
 * results back. The last test checks that a start on an already correct file writes nothing.
 */
#include "support/store_fixture.h"

namespace kalinor::test {
namespace {

class PaymentLinksTest : public StoreTest
{
protected:
    // The store is opened first so that the current layout exists, then two students are added for
    // the rows below to refer to.
    void SetUp() override
    {
        store();
        exec("INSERT INTO students (id, name, status, created_at, updated_at) VALUES "
             "('s1', 'A', 'active', 'c', 'u'), ('s2', 'B', 'active', 'c', 'u');");
    }

    // Writes a completed 60-minute lesson directly, so a test can give it any payment status or
    // deleted flag that an older file might hold.
    void lesson(const char *id, const char *startsAt, int price, const char *studentId = "s1",
                const char *paymentStatus = "unpaid", int deleted = 0)
    {
        SQLite::Statement insert(
            raw(),
            "INSERT INTO lessons (id, student_id, starts_at, duration_minutes, "
            "status, price, payment_status, is_deleted, created_at, "
            "updated_at) VALUES (?, ?, ?, 60, 'completed', ?, ?, ?, 'c', 'u');");
        insert.bind(1, id);
        insert.bind(2, studentId);
        insert.bind(3, startsAt);
        insert.bind(4, price);
        insert.bind(5, paymentStatus);
        insert.bind(6, deleted);
        insert.exec();
    }

    // Writes a paid manual payment directly. createdAt sets the created_at text that decides the
    // order of payments sharing the same paid_at.
    void payment(const char *id, int amount, const char *paidAt, const char *purpose = "lesson",
                 const char *lessonId = nullptr, int deleted = 0, const char *studentId = "s1",
                 const char *createdAt = "c")
    {
        SQLite::Statement insert(raw(),
                                 "INSERT INTO payments (id, student_id, amount, paid_at, purpose, "
                                 "status, provider, lesson_id, is_deleted, created_at, updated_at) "
                                 "VALUES (?, ?, ?, ?, ?, 'paid', 'manual', ?, ?, ?, 'u');");
        insert.bind(1, id);
        insert.bind(2, studentId);
        insert.bind(3, amount);
        insert.bind(4, paidAt);
        insert.bind(5, purpose);
        // Binding index 6 with no value stores NULL, and that NULL is what makes the payment a
        // candidate for linking at start.
        if (lessonId)
            insert.bind(6, lessonId);
        else
            insert.bind(6);
        insert.bind(7, deleted);
        insert.bind(8, createdAt);
        insert.exec();
    }

    // Returns the lesson id, else the package id, else '-' for an unlinked payment.
    QString linkOf(const char *paymentId)
    {
        SQLite::Statement query(raw(),
                                "SELECT IFNULL(lesson_id, IFNULL(package_id, '-')) "
                                "FROM payments WHERE id = ?;");
        query.bind(1, paymentId);
        query.executeStep();
        return QString::fromUtf8(query.getColumn(0).getText());
    }

    QString statusOf(const char *lessonId)
    {
        SQLite::Statement query(raw(), "SELECT payment_status FROM lessons WHERE id = ?;");
        query.bind(1, lessonId);
        query.executeStep();
        return QString::fromUtf8(query.getColumn(0).getText());
    }
};

TEST_F(PaymentLinksTest, OldLessonPaymentIsLinkedToTheOnlyMatchingLesson)
{
    // The dates compared are those of the stored UTC texts, whatever the local zone.
    lesson("l-match", "2026-01-10T22:30:00.000Z", 1800);
    // Each of these lessons fails exactly one rule: price, UTC date, student, deletion, or already
    // counted in a package. That leaves l-match as the only candidate for p.
    lesson("l-other-price", "2026-01-10T09:00:00.000Z", 2000);
    lesson("l-other-day", "2026-01-11T09:00:00.000Z", 1800);
    lesson("l-other-student", "2026-01-10T09:00:00.000Z", 1800, "s2");
    lesson("l-deleted", "2026-01-10T10:00:00.000Z", 1800, "s1", "unpaid", 1);
    lesson("l-package", "2026-01-10T11:00:00.000Z", 1800, "s1", "inPackage");
    payment("p", 1800, "2026-01-10T23:00:00.000Z");
    // This payment has the same amount and day but purpose prepayment.
    payment("p-prepay", 1800, "2026-01-10T23:00:00.000Z", "prepayment");

    reopen();
    EXPECT_EQ(linkOf("p"), QStringLiteral("l-match"));
    EXPECT_EQ(statusOf("l-match"), QStringLiteral("paid"));
    EXPECT_EQ(linkOf("p-prepay"), QStringLiteral("-")); // other purposes are never linked
    EXPECT_EQ(statusOf("l-other-price"), QStringLiteral("unpaid"));
    EXPECT_EQ(statusOf("l-package"), QStringLiteral("inPackage"));
    // Linking rewrites the payment's updated_at with the time the fixture clock shows.
    EXPECT_EQ(scalar("SELECT updated_at FROM payments WHERE id = 'p';"),
              QStringLiteral("2026-12-16T09:30:00.125Z"));
}

// Both lessons fit both payments by student, day and price. No pairing is guessed, so both
// payments stay unlinked and l1 keeps its status.
TEST_F(PaymentLinksTest, AmbiguousCandidatesLeaveThePaymentUnlinked)
{
    lesson("l1", "2026-02-03T09:00:00.000Z", 1500);
    lesson("l2", "2026-02-03T15:00:00.000Z", 1500);
    payment("p1", 1500, "2026-02-03T16:00:00.000Z");
    payment("p2", 1500, "2026-02-03T17:00:00.000Z");
    reopen();
    EXPECT_EQ(linkOf("p1"), QStringLiteral("-"));
    EXPECT_EQ(linkOf("p2"), QStringLiteral("-"));
    EXPECT_EQ(statusOf("l1"), QStringLiteral("unpaid"));
}

TEST_F(PaymentLinksTest, EarlierPaymentTakesTheLessonFirst)
{
    lesson("l1", "2026-02-03T09:00:00.000Z", 1500);
    lesson("l-named", "2026-02-03T12:00:00.000Z", 1500);
    // p-named already names l-named, which takes l-named out of the candidates. That leaves l1 as
    // the only free 1500 lesson on 02-03.
    payment("p-named", 1500, "2026-02-01T10:00:00.000Z", "lesson", "l-named");
    lesson("l-named-by-deleted", "2026-02-04T12:00:00.000Z", 700);
    // p-deleted is archived, so its link does not hold l-named-by-deleted.
    payment("p-deleted", 700, "2026-02-01T10:00:00.000Z", "lesson", "l-named-by-deleted", 1);
    // Same moment: the earlier created one goes first.
    payment("p-late", 1500, "2026-02-03T18:00:00.000Z", "lesson", nullptr, 0, "s1", "b");
    // Both payments share paid_at, and created_at 'a' sorts before 'b'. So p-early is handled
    // first and takes l1, and p-late then finds no free lesson.
    payment("p-early", 1500, "2026-02-03T18:00:00.000Z", "lesson", nullptr, 0, "s1", "a");
    payment("p-700", 700, "2026-02-04T13:00:00.000Z");

    reopen();
    EXPECT_EQ(linkOf("p-early"), QStringLiteral("l1"));
    EXPECT_EQ(linkOf("p-late"), QStringLiteral("-"));
    // A lesson named by an archived payment is free to be linked again.
    EXPECT_EQ(linkOf("p-700"), QStringLiteral("l-named-by-deleted"));
}

TEST_F(PaymentLinksTest, OldPackagePaymentIsLinkedToItsPackage)
{
    // k1 is the only 8000 package paid on 03-01. k2 and k3 are both 15000 on that UTC day at
    // different hours, and no package is dated 03-02.
    exec("INSERT INTO lesson_packages (id, student_id, title, total_lessons, price, paid_at, "
         "valid_until, status, created_at, updated_at) VALUES "
         "('k1', 's1', 't', 4, 8000, '2026-03-01T08:00:00.000Z', '2026-05-01T00:00:00.000', "
         "'active', 'c', 'u'), "
         "('k2', 's1', 't', 8, 15000, '2026-03-01T08:00:00.000Z', '2026-05-01T00:00:00.000', "
         "'active', 'c', 'u'), "
         "('k3', 's1', 't', 8, 15000, '2026-03-01T09:00:00.000Z', '2026-05-01T00:00:00.000', "
         "'active', 'c', 'u');");
    payment("p-k1", 8000, "2026-03-01T12:00:00.000Z", "package");
    payment("p-15000", 15000, "2026-03-01T12:00:00.000Z", "package");
    payment("p-wrong-day", 8000, "2026-03-02T12:00:00.000Z", "package");
    reopen();
    EXPECT_EQ(linkOf("p-k1"), QStringLiteral("k1"));
    EXPECT_EQ(linkOf("p-15000"), QStringLiteral("-")); // k2 and k3 both match
    EXPECT_EQ(linkOf("p-wrong-day"), QStringLiteral("-"));
}

// Each lesson named by a payment gets its status recomputed by comparing its price with the sum of
// the non-deleted payments that name it. Lessons in a package, and lessons no payment names, keep
// the status stored for them.
TEST_F(PaymentLinksTest, EveryLinkedLessonIsRecomputedAtStart)
{
    lesson("l-short", "2026-04-01T09:00:00.000Z", 1500, "s1", "paid");
    // 1000 against a price of 1500 falls short, so the stored 'paid' becomes 'unpaid'.
    payment("p-1000", 1000, "2026-04-01T10:00:00.000Z", "lesson", "l-short");
    lesson("l-full", "2026-04-02T09:00:00.000Z", 1500, "s1", "unpaid");
    payment("p-a", 1000, "2026-04-02T10:00:00.000Z", "lesson", "l-full");
    // 1000 plus 700 is 1700, at least 1500, so the lesson is paid.
    payment("p-b", 700, "2026-04-02T10:00:00.000Z", "lesson", "l-full");
    lesson("l-archived-payment", "2026-04-03T09:00:00.000Z", 1500, "s1", "paid");
    payment("p-gone", 1500, "2026-04-03T10:00:00.000Z", "lesson", "l-archived-payment", 1);
    lesson("l-free", "2026-04-04T09:00:00.000Z", 0, "s1", "unpaid");
    // A lesson named by a prepayment is recomputed too. With price 0, any sum covers it.
    payment("p-prepay", 500, "2026-04-04T10:00:00.000Z", "prepayment", "l-free");
    lesson("l-package", "2026-04-05T09:00:00.000Z", 1500, "s1", "inPackage");
    payment("p-pkg", 1500, "2026-04-05T10:00:00.000Z", "lesson", "l-package");
    lesson("l-unnamed", "2026-04-06T09:00:00.000Z", 1500, "s1", "paid");

    reopen();
    EXPECT_EQ(statusOf("l-short"), QStringLiteral("unpaid"));
    EXPECT_EQ(statusOf("l-full"), QStringLiteral("paid")); // overpaid is paid
    EXPECT_EQ(statusOf("l-archived-payment"), QStringLiteral("unpaid"));
    EXPECT_EQ(statusOf("l-free"), QStringLiteral("paid")); // price 0 is paid once recomputed
    EXPECT_EQ(statusOf("l-package"), QStringLiteral("inPackage"));
    EXPECT_EQ(statusOf("l-unnamed"), QStringLiteral("paid")); // no payment names it
    // l-full changed status and gets a new updated_at, while l-unnamed was not touched and keeps
    // 'u'.
    EXPECT_EQ(scalar("SELECT updated_at FROM lessons WHERE id = 'l-full';"),
              QStringLiteral("2026-12-16T09:30:00.125Z"));
    EXPECT_EQ(scalar("SELECT updated_at FROM lessons WHERE id = 'l-unnamed';"),
              QStringLiteral("u"));
}

// Once the statuses are right, a start reads them and writes nothing: a large file is not
// rewritten, and the lessons keep the moment they were last really changed.
TEST_F(PaymentLinksTest, StartingAgainOnASoundFileWritesNothing)
{
    fillSmallPractice(store());
    lesson("l-partly", "2026-04-01T09:00:00.000Z", 1500, "s1", "paid");
    payment("p-part", 1000, "2026-04-01T10:00:00.000Z", "lesson", "l-partly");
    // The first reopen corrects l-partly. The clock then moves an hour, so any rewritten
    // updated_at would differ from the dump taken before the second start.
    reopen(); // puts l-partly right
    ASSERT_EQ(statusOf("l-partly"), QStringLiteral("unpaid"));
    m_clock->set(m_clock->now().addSecs(3600));
    const QString before = dumpAllTables();
    reopen();
    EXPECT_EQ(dumpAllTables(), before);
}

} // namespace
} // namespace kalinor::test

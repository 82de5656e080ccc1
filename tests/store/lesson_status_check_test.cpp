// The opening's check of the lessons' payment statuses gives exactly what SQLite's own grouped
// query over the payments finds, on many kinds of rows, also with values of unusual kinds.

#include "support/store_fixture.h"

#include <QFile>

namespace kalinor::test {
namespace {

// Builds a varied grid of lessons and payments, then compares the lessons left by reopening the
// store with those left by a plain SQL grouped query run on a copy of the same file.
class LessonStatusCheckTest : public StoreTest
{
protected:
    // Lessons of every price, stored status and archived state, named by payments of every
    // purpose, state, package link and archived state, or by none; payments naming lessons that
    // are not there or an empty id; and paid payments no repair would link.
    void fillVariedRows()
    {
        // Another program's file: links to rows that are not there are possible.
        exec("PRAGMA foreign_keys = OFF;");
        // All inserts share one transaction committed at the end; if any statement throws, the
        // uncommitted Transaction rolls back on destruction.
        SQLite::Transaction transaction(raw());
        exec("INSERT INTO students (id, name, status, created_at, updated_at) VALUES "
             "('s1', 'A', 'active', 'c', 'u');");
        exec("INSERT INTO lesson_packages (id, student_id, title, total_lessons, paid_at, "
             "valid_until, status, created_at, updated_at) VALUES ('k1', 's1', 'P', 10, "
             "'2026-01-01T00:00:00.000Z', '2026-12-31T00:00:00.000', 'active', 'c', 'u');");
        // Both statements are prepared once and rebound for every row; reset after exec lets the
        // same statement run again.
        SQLite::Statement lesson(raw(),
                                 "INSERT INTO lessons (id, student_id, starts_at, "
                                 "duration_minutes, status, price, payment_status, is_deleted, "
                                 "created_at, updated_at) VALUES (?, 's1', ?, 60, 'completed', "
                                 "?, ?, ?, 'c', 'u');");
        SQLite::Statement payment(raw(),
                                  "INSERT INTO payments (id, student_id, amount, paid_at, "
                                  "purpose, status, provider, lesson_id, package_id, is_deleted, "
                                  "created_at, updated_at) VALUES (?, 's1', ?, "
                                  "'2025-06-01T10:00:00.000Z', ?, ?, 'manual', ?, ?, ?, 'c', "
                                  "'u');");
        // An empty lessonId binds NULL for lesson_id; package_id is 'k1' only when inPackage,
        // otherwise NULL.
        const auto addPayment = [&](const std::string &id, qint64 amount, const char *purpose,
                                    const char *state, const std::string &lessonId, bool inPackage,
                                    int deleted) {
            payment.bind(1, id);
            payment.bind(2, static_cast<int64_t>(amount));
            payment.bind(3, purpose);
            payment.bind(4, state);
            if (lessonId.empty())
                payment.bind(5);
            else
                payment.bind(5, lessonId);
            if (inPackage)
                payment.bind(6, "k1");
            else
                payment.bind(6);
            payment.bind(7, deleted);
            payment.exec();
            payment.reset();
        };
        const qint64 prices[] = {0, 1000, 1500};
        const char *statuses[] = {"paid", "unpaid", "inPackage"};
        const char *purposes[] = {"lesson", "prepayment", "package"};
        const char *states[] = {"paid", "pending", "refunded"};
        // n numbers lessons across the whole grid: 3 prices × 3 statuses × 2 archived states × 4
        // payment counts gives 72 lessons, l-0 to l-71. Lesson l-n has n % 4 payments.
        int n = 0;
        for (const qint64 price : prices) {
            for (const char *status : statuses) {
                for (int deleted = 0; deleted < 2; ++deleted) {
                    for (int paymentCount = 0; paymentCount < 4; ++paymentCount, ++n) {
                        const std::string id = "l-" + std::to_string(n);
                        lesson.bind(1, id);
                        lesson.bind(2, "2025-05-01T09:00:00.000Z");
                        lesson.bind(3, static_cast<int64_t>(price));
                        lesson.bind(4, status);
                        lesson.bind(5, deleted);
                        lesson.exec();
                        lesson.reset();
                        for (int p = 0; p < paymentCount; ++p) {
                            // k = n + p spreads the payment attributes. The amount is 500 × (k %
                            // 4), so 0 to 1500, and the purpose cycles every 3. The state changes
                            // every 3 and cycles every 9, the package link comes when k % 5 == 0
                            // and archiving when k % 7 == 0. Example: l-9 has one payment, k = 9,
                            // so amount 500, purpose 'lesson', state 'paid', no package, not
                            // archived.
                            const int k = n + p;
                            addPayment(id + "-p" + std::to_string(p), 500 * (k % 4),
                                       purposes[k % 3], states[(k / 3) % 3], id, k % 5 == 0,
                                       k % 7 == 0);
                        }
                    }
                }
            }
        }
        // Three payments that name no existing lesson: an id with no row, an empty id, and a paid
        // prepayment with no lesson at all.
        addPayment("p-missing-lesson", 1000, "lesson", "paid", "l-none", false, 0);
        addPayment("p-empty-id", 1000, "lesson", "paid", std::string(), false, 0);
        // addPayment turns an empty id into NULL, so the empty text is written by a separate
        // update.
        exec("UPDATE payments SET lesson_id = '' WHERE id = 'p-empty-id';");
        addPayment("p-prepayment", 700, "prepayment", "paid", std::string(), false, 0);
        transaction.commit();
    }

    // The lessons as SQLite's grouped query would leave them, worked out on a copy of the file.
    QString expectedLessons()
    {
        // Working on a copy keeps the expected result from touching the file the store reopens.
        // The old copy is removed first because QFile::copy does not overwrite an existing file.
        const QString copy = path() + QStringLiteral(".expected");
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(path(), copy));
        SQLite::Database oracle(copy.toStdString(), SQLite::OPEN_READWRITE);
        // Corrected rows get updated_at set to the fixture clock's now in the store's instant
        // text; the test later counts that text.
        const std::string now = instantText(m_clock->now()).toStdString();
        // Lists lessons whose stored status is neither 'inPackage' nor the status their payments
        // imply. The sum counts only unarchived paid 'lesson' payments with no package, and the
        // lesson is 'unpaid' when that sum is below the price. Example: price 1500 with one such
        // payment of 500 gives 'unpaid'. Lessons with no payments drop out of the JOIN, and so do
        // payments with a NULL lesson_id.
        oracle.exec("CREATE TEMP TABLE wrong AS SELECT lessons.id AS id, CASE WHEN linked.paid < "
                    "lessons.price THEN 'unpaid' ELSE 'paid' END AS right_status FROM (SELECT "
                    "lesson_id, SUM(CASE WHEN package_id IS NULL AND purpose = 'lesson' AND "
                    "status = 'paid' AND is_deleted = 0 THEN amount ELSE 0 END) AS paid FROM "
                    "payments WHERE lesson_id IS NOT NULL GROUP BY lesson_id) AS linked JOIN "
                    "lessons ON lessons.id = linked.lesson_id WHERE lessons.payment_status <> "
                    "'inPackage' AND lessons.payment_status <> right_status;");
        oracle.exec("UPDATE lessons SET payment_status = (SELECT right_status FROM wrong WHERE "
                    "wrong.id = lessons.id), updated_at = '"
                    + now + "' WHERE id IN (SELECT id FROM wrong);");
        return lessonsOf(oracle);
    }

    // Renders every lesson as "id status updated_at" sorted by id, so two databases compare as one
    // string.
    static QString lessonsOf(SQLite::Database &db)
    {
        QString rows;
        SQLite::Statement query(db,
                                "SELECT id, payment_status, updated_at FROM lessons ORDER BY id;");
        while (query.executeStep()) {
            for (int i = 0; i < 3; ++i)
                rows += QString::fromUtf8(query.getColumn(i).getText()) + QLatin1Char(' ');
            rows += QLatin1Char('\n');
        }
        return rows;
    }
};

TEST_F(LessonStatusCheckTest, OpeningCorrectsExactlyTheLessonsSqliteFindsWrong)
{
    struct Case
    {
        const char *name;
        // Each change gives one column a value of another storage class. The opening's check must
        // then agree with SQLite's own comparisons and sums for it.
        const char *change; // SQL run on the varied rows before the opening
    } cases[] = {
        {"values of the stored kinds", ""},
        {"a fractional amount", "UPDATE payments SET amount = -0.5 WHERE id = 'l-9-p0';"},
        {"an amount stored as text", "UPDATE payments SET amount = 'много' WHERE id = 'l-35-p1';"},
        {"a price stored as text", "UPDATE lessons SET price = 'дорого' WHERE id = 'l-30';"},
        {"a lesson id stored as a blob", "UPDATE lessons SET id = X'6C2D3331' WHERE id = 'l-31';"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store();
        // Payments go first, then lessons, packages and students, so every case starts from the
        // same rows.
        exec("DELETE FROM payments;");
        exec("DELETE FROM lessons;");
        exec("DELETE FROM lesson_packages;");
        exec("DELETE FROM students;");
        fillVariedRows();
        exec(c.change);
        // The expected rows are worked out before reopen, because reopening runs the check on this
        // very file.
        const QString expected = expectedLessons();
        reopen();
        EXPECT_EQ(lessonsOf(raw()), expected);
        // More than 10 lessons carry the corrected timestamp, so the grid really contains wrong
        // statuses to fix.
        EXPECT_GT(expected.count(instantText(m_clock->now())), 10)
            << "the rows must include wrong statuses";
    }
}

} // namespace
} // namespace kalinor::test

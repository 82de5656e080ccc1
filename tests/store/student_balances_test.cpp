// The students' balances are exactly what SQLite's grouped sums over the lessons and payments
// give, on many kinds of rows, also with values of unusual kinds, ids that read as one text and
// sums at the edge of the integer range.

#include "store/workspace_tracking.h"
#include "support/store_fixture.h"

#include <QFile>

namespace kalinor::test {
namespace {

using Balances = QHash<QString, qint64>;

// Fills the lessons and payments tables straight through SQL, bypassing the store's checks. It
// then compares `loadStudentBalances` with the sums SQLite computes on a separate copy of the
// file.
class StudentBalancesTest : public StoreTest
{
protected:
    // Opening the store first creates the schema that the raw inserts need.
    void SetUp() override { store(); }

    // Three students with lessons of every status and payments of every state, some archived.
    void fillVariedRows()
    {
        // The rows point at students s1 to s3, which have no student rows, so foreign-key checks
        // are turned off on the raw connection. They stay off for the rest of the test, which also
        // lets later changes point ids at anything.
        exec("PRAGMA foreign_keys = OFF;");
        SQLite::Transaction transaction(raw());
        SQLite::Statement lesson(raw(),
                                 "INSERT INTO lessons (id, student_id, starts_at, "
                                 "duration_minutes, status, price, payment_status, is_deleted, "
                                 "created_at, updated_at) VALUES (?, ?, "
                                 "'2025-05-01T09:00:00.000Z', 60, ?, ?, 'unpaid', ?, 'c', 'u');");
        SQLite::Statement payment(raw(),
                                  "INSERT INTO payments (id, student_id, amount, paid_at, "
                                  "purpose, status, provider, is_deleted, created_at, "
                                  "updated_at) VALUES (?, ?, ?, '2025-06-01T10:00:00.000Z', "
                                  "'prepayment', ?, 'manual', ?, 'c', 'u');");
        const char *students[] = {"s1", "s2", "s3"};
        const char *lessonStatuses[] = {"completed", "planned", "canceled", "moved"};
        const char *paymentStates[] = {"paid", "pending", "failed", "refunded"};
        // Each of the 48 iterations adds one lesson and one payment, giving 16 of each per
        // student. For example, n = 7 gives lesson l-7 for s2, canceled, price 500·2−300 = 700,
        // deleted because 7 % 7 == 0. It also gives payment p-7 for s3, amount 700·3 = 2100,
        // refunded, not deleted.
        for (int n = 0; n < 48; ++n) {
            const std::string id = std::to_string(n);
            lesson.bind(1, "l-" + id);
            lesson.bind(2, students[n % 3]);
            lesson.bind(3, lessonStatuses[(n / 3) % 4]);
            lesson.bind(4, static_cast<int64_t>(500 * (n % 5) - 300));
            // Binding a `bool` stores 1 or 0, matching how `is_deleted` is compared in the sums
            // below.
            lesson.bind(5, n % 7 == 0);
            lesson.exec();
            lesson.reset();
            payment.bind(1, "p-" + id);
            payment.bind(2, students[(n + 1) % 3]);
            payment.bind(3, static_cast<int64_t>(700 * (n % 4)));
            payment.bind(4, paymentStates[(n / 2) % 4]);
            payment.bind(5, n % 5 == 0);
            payment.exec();
            payment.reset();
        }
        transaction.commit();
    }

    // The balances as SQLite's grouped sums give them, worked out on a copy of the file; none
    // when SQLite refuses the sums.
    std::optional<Balances> expectedBalances()
    {
        // The sums run on a read-only copy of the file, so this check is kept apart from the raw
        // connection. Any copy left from the previous case is removed first, because `QFile::copy`
        // will not overwrite.
        const QString copy = path() + QStringLiteral(".expected");
        QFile::remove(copy);
        EXPECT_TRUE(QFile::copy(path(), copy));
        SQLite::Database oracle(copy.toStdString(), SQLite::OPEN_READONLY);
        try {
            Balances balances;
            // Only completed, undeleted lessons count as charges, subtracted from the balance.
            // Only paid, undeleted payments add to it.
            SQLite::Statement charged(oracle,
                                      "SELECT student_id, COALESCE(SUM(price), 0) FROM lessons "
                                      "WHERE status = 'completed' AND is_deleted = 0 "
                                      "GROUP BY student_id;");
            // The byte count is passed so the whole stored text is decoded. Groups whose ids
            // decode to the same `QString` collide here: `insert` keeps the last lesson group,
            // while `+=` below adds payment groups together.
            while (charged.executeStep())
                balances.insert(QString::fromUtf8(charged.getColumn(0).getText(),
                                                  charged.getColumn(0).getBytes()),
                                -charged.getColumn(1).getInt64());
            SQLite::Statement paid(oracle,
                                   "SELECT student_id, COALESCE(SUM(amount), 0) FROM payments "
                                   "WHERE status = 'paid' AND is_deleted = 0 "
                                   "GROUP BY student_id;");
            while (paid.executeStep())
                balances[QString::fromUtf8(paid.getColumn(0).getText(),
                                           paid.getColumn(0).getBytes())] +=
                    paid.getColumn(1).getInt64();
            return balances;
        } catch (const SQLite::Exception &) {
            return std::nullopt;
        }
    }

    // A throw becomes an empty result too, so the comparison demands that the loader fails exactly
    // when SQLite's own sums fail.
    std::optional<Balances> loadedBalances()
    {
        try {
            return loadStudentBalances(raw());
        } catch (const SQLite::Exception &) {
            return std::nullopt;
        }
    }
};

TEST_F(StudentBalancesTest, BalancesAreExactlySqlitesGroupedSums)
{
    struct Case
    {
        const char *name;
        const char *change; // SQL run on the varied rows
    } cases[] = {
        {"values of the stored kinds", ""},
        {"fractional prices", "UPDATE lessons SET price = 600.5 WHERE id IN ('l-12', 'l-24');"},
        {"fractional amounts", "UPDATE payments SET amount = -0.5 WHERE id IN ('p-1', 'p-16');"},
        {"prices stored as text",
         "UPDATE lessons SET price = '600.5 ₽' WHERE id IN ('l-12', 'l-24');"
         "UPDATE lessons SET price = 'дорого' WHERE id = 'l-1';"},
        {"amounts stored as text",
         "UPDATE payments SET amount = '0.5x' WHERE id IN ('p-8', 'p-17');"},
        {"a student id stored as a blob",
         "UPDATE lessons SET student_id = CAST('s1' AS BLOB) WHERE id = 'l-13';"},
        {"a student id written as a number",
         "UPDATE payments SET student_id = 5 WHERE id = 'p-16';"},
        {"ids that read as one text",
         "UPDATE lessons SET student_id = CAST(X'FF' AS TEXT) WHERE id = 'l-1';"
         "UPDATE lessons SET student_id = CAST(X'FE' AS TEXT) WHERE id = 'l-2';"
         "UPDATE payments SET student_id = CAST(X'FD' AS TEXT) WHERE id = 'p-9';"},
        {"sums at the integer limit",
         "UPDATE lessons SET price = 9223372036854775807, student_id = 's4' WHERE id = 'l-1';"
         "UPDATE payments SET amount = 9223372036854775807, student_id = 's4' "
         "WHERE id = 'p-9';"},
        {"a sum past the integer limit",
         "UPDATE payments SET amount = 9223372036854775000 WHERE id IN ('p-9', 'p-24');"},
        {"a negative sum past the integer limit",
         "UPDATE lessons SET price = -9223372036854775000 WHERE id IN ('l-13', 'l-25');"},
    };
    // Each case starts from freshly filled rows, because every change rewrites some of them.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM payments;");
        exec("DELETE FROM lessons;");
        fillVariedRows();
        exec(c.change);
        const std::optional<Balances> expected = expectedBalances();
        EXPECT_EQ(loadedBalances(), expected);
        if (expected) {
            // Each of s1 to s3 has completed lessons or paid payments in the generated rows, so
            // each must appear as a key.
            EXPECT_GE(expected->size(), 3) << "every student must have a balance";
        }
    }
}

} // namespace
} // namespace kalinor::test

// A lesson's payment status as the sum of its payments, and the repair that links old payments
// to their lesson or package.

#include "local_tutor_database.h"

#include "opening_scan.h"
#include "sqlite_support.h"
#include "workspace_tracking.h"

#include <functional>

namespace kalinor {

// Reads every payment row once and lets SQLite work out three values per row. The first is the
// amount that counts toward its lesson's paid sum: 0 unless it is an unarchived, paid lesson
// payment with a NULL package_id. The second says whether it is a paid, unarchived lesson or
// package payment with no link yet. The third says whether it is unarchived. A row with a NULL
// lesson_id still counts toward the two flags but adds to no sum.
PaymentScan scanPayments(SQLite::Database &db)
{
    PaymentScan scan;
    SQLite::Statement query(db,
                            "SELECT lesson_id, CASE WHEN package_id IS NULL AND purpose = "
                            "'lesson' AND status = 'paid' AND is_deleted = 0 THEN amount ELSE 0 "
                            "END, is_deleted = 0 AND status = 'paid' "
                            "AND (lesson_id IS NULL OR lesson_id = '') "
                            "AND (package_id IS NULL OR package_id = '') "
                            "AND purpose IN ('lesson', 'package'), is_deleted = 0 FROM payments;");
    while (query.executeStep()) {
        const SQLite::Column lessonId = query.getColumn(0);
        const SQLite::Column paid = query.getColumn(1);
        // A single waiting row is enough to make repairPayments run backfillPaymentLinks.
        scan.waitingForLink = scan.waitingForLink || query.getColumn(2).getInt64() == 1;
        scan.activeRows += query.getColumn(3).getInt64() == 1;
        if (lessonId.isNull())
            continue;
        // A non-text id or a non-integer amount means this pass cannot reproduce SQLite's own
        // comparisons. The scan is then marked inexact, and the lesson statuses are decided by
        // wrongStatusesBySql instead.
        if (!lessonId.isText() || !paid.isInteger()) {
            scan.exact = false;
            continue;
        }
        // A null slot from paidByLesson marks the scan inexact. So does a running sum that would
        // overflow qint64, for example two payments of the largest qint64 on one lesson.
        qint64 *sum = scan.paidByLesson[sql::textView(lessonId)];
        if (!sum || __builtin_add_overflow(*sum, paid.getInt64(), sum))
            scan.exact = false;
    }
    return scan;
}

// Walks all lessons once. It always fills the active row count, the base-price flag and the
// students with unassigned lessons. It computes status corrections only while the payment scan and
// every lesson value read so far are exact. Once exactness is lost, corrections stays empty so
// that callers ask SQLite.
LessonScan scanLessons(SQLite::Database &db, const PaymentScan &payments)
{
    LessonScan scan;
    QList<StatusCorrection> corrections;
    bool exact = payments.exact;
    SQLite::Statement lessons(db,
                              "SELECT id, price, payment_status, is_deleted = 0, "
                              "base_price = 0 AND price <> 0, service_id IS NULL, student_id "
                              "FROM lessons;");
    while (lessons.executeStep()) {
        scan.activeRows += lessons.getColumn(3).getInt64() == 1;
        scan.basePriceMissing = scan.basePriceMissing || lessons.getColumn(4).getInt64() == 1;
        if (lessons.getColumn(5).getInt64() == 1)
            scan.studentsWithUnassignedLessons.insert(sql::text(lessons.getColumn(6)));
        // Rows after the loss of exactness still feed the counts above; only the correction work
        // stops.
        if (!exact)
            continue;
        const SQLite::Column id = lessons.getColumn(0);
        if (id.isNull())
            continue;
        if (!id.isText()) {
            exact = false;
            continue;
        }
        // Lessons that no payment names keep their stored status, as in the JOIN of
        // wrongStatusesBySql.
        const qint64 *paid = payments.paidByLesson.find(sql::textView(id));
        if (!paid)
            continue;
        const SQLite::Column price = lessons.getColumn(1);
        const SQLite::Column stored = lessons.getColumn(2);
        if (!price.isInteger() || !(stored.isText() || stored.isNull())) {
            exact = false;
            continue;
        }
        if (stored.isNull() || sql::textView(stored) == "inPackage")
            continue; // SQLite's "<>" is not true for either
        // Mirrors the SQL CASE. With a price of 3000, a paid sum of 3000 gives "paid" and 2999
        // gives "unpaid". A lesson named only by archived or package payments sums to 0, so it
        // becomes unpaid if its price is above 0.
        const char *right = *paid < price.getInt64() ? "unpaid" : "paid";
        if (sql::textView(stored) != right)
            corrections.append({sql::text(id), QString::fromLatin1(right)});
    }
    // The list is published only when every row was read exactly, so a partial list never stands
    // in for SQLite's answer.
    if (exact)
        scan.corrections = std::move(corrections);
    return scan;
}

namespace {

// The lessons named by a payment whose stored status differs from the one their paid sum gives,
// found by SQLite alone.
QList<StatusCorrection> wrongStatusesBySql(SQLite::Database &db)
{
    QList<StatusCorrection> corrections;
    // The inner query groups every payment that names a lesson and sums only those that count. A
    // lesson whose payments all count 0 therefore still joins, with a paid sum of 0. A NULL
    // payment_status drops out because "<>" against NULL is not true.
    SQLite::Statement wrong(db,
                            "SELECT lessons.id, CASE WHEN linked.paid < lessons.price "
                            "THEN 'unpaid' ELSE 'paid' END AS right_status "
                            "FROM (SELECT lesson_id, SUM(CASE WHEN package_id IS NULL "
                            "AND purpose = 'lesson' AND status = 'paid' AND is_deleted = 0 "
                            "THEN amount ELSE 0 END) AS paid "
                            "FROM payments WHERE lesson_id IS NOT NULL GROUP BY lesson_id) "
                            "AS linked JOIN lessons ON lessons.id = linked.lesson_id "
                            "WHERE lessons.payment_status <> 'inPackage' "
                            "AND lessons.payment_status <> right_status;");
    while (wrong.executeStep())
        corrections.append({sql::text(wrong.getColumn(0)), sql::text(wrong.getColumn(1))});
    return corrections;
}

} // namespace

// Scans both tables afresh, so the result reflects every write made since any earlier scan.
void LocalTutorDatabase::recomputeLinkedPayments(bool inTransaction)
{
    correctLessonStatuses(scanPayments(db()), inTransaction);
}

void LocalTutorDatabase::correctLessonStatuses(const PaymentScan &payments, bool inTransaction)
{
    applyLessonStatuses(payments, scanLessons(db(), payments), inTransaction);
}

void LocalTutorDatabase::applyLessonStatuses(const PaymentScan &payments, const LessonScan &lessons,
                                             bool inTransaction)
{
    // Every lesson named by any payment (archived ones included) gets its status from the sum
    // of its paid lesson payments, exactly as recomputeLessonPayment would set it one by one.
    // Only the lessons whose status is wrong are written: on a sound file (every start) none is.
    QList<StatusCorrection> corrections;
    // Only an exact scan stores its active row counts into m_tracking's expectedRows for lessons
    // and payments. The SQL fallback leaves those values as they were.
    if (lessons.corrections) {
        m_tracking->list(LongList::lessons).expectedRows = lessons.activeRows;
        m_tracking->list(LongList::payments).expectedRows = payments.activeRows;
        corrections = *lessons.corrections;
    } else {
        corrections = wrongStatusesBySql(db());
    }
    if (corrections.isEmpty())
        return;

    // All corrections share one stamp. A caller that already holds a transaction passes
    // inTransaction, so no second one is opened here. Otherwise all the updates commit together or
    // not at all.
    const QString now = nowText();
    std::optional<SQLite::Transaction> transaction;
    if (!inTransaction)
        transaction.emplace(db());
    // One prepared statement is reused for every row; reset readies it for the next bindAll.
    SQLite::Statement update(db(),
                             "UPDATE lessons SET payment_status = ?, updated_at = ? WHERE id = ?;");
    for (const StatusCorrection &correction : std::as_const(corrections)) {
        sql::bindAll(update, correction.status, now, correction.lessonId);
        update.exec();
        update.reset();
    }
    if (transaction)
        transaction->commit();
}

// Linking changes which lessons have payments, which makes the opening scan's sums stale. In that
// case the payments are scanned again before the statuses are corrected. Otherwise the opening
// scan is applied directly. Both branches report the same step names in the same order.
void LocalTutorDatabase::repairPayments(const OpeningScan &scan,
                                        const std::function<void(const char *step)> &done)
{
    if (scan.payments.waitingForLink) {
        backfillPaymentLinks();
        done("link old payments");
        correctLessonStatuses(scanPayments(db()));
    } else {
        done("link old payments");
        applyLessonStatuses(scan.payments, scan.lessons);
    }
    done("lesson payment statuses");
}

// First collects every unarchived, paid lesson or package payment that has no link, finishing the
// read before any write begins. The rows are ordered by paid_at, with created_at breaking ties.
// Earlier payments therefore claim a matching lesson or package first. Once linked, that target
// fails the NOT EXISTS test for the later payments.
void LocalTutorDatabase::backfillPaymentLinks(bool inTransaction)
{
    struct Unlinked
    {
        QString id;
        QString studentId;
        qint64 amount;
        QString paidAt;
        QString purpose;
    };
    QList<Unlinked> payments;
    {
        SQLite::Statement query(db(),
                                "SELECT id, student_id, amount, paid_at, purpose FROM payments "
                                "WHERE is_deleted = 0 AND status = 'paid' "
                                "AND (lesson_id IS NULL OR lesson_id = '') "
                                "AND (package_id IS NULL OR package_id = '') "
                                "AND purpose IN ('lesson', 'package') "
                                "ORDER BY paid_at, created_at;");
        while (query.executeStep())
            payments.append({sql::text(query.getColumn(0)), sql::text(query.getColumn(1)),
                             query.getColumn(2).getInt64(), sql::text(query.getColumn(3)),
                             sql::text(query.getColumn(4))});
    }
    if (payments.isEmpty())
        return;

    const QString now = nowText();
    std::optional<SQLite::Transaction> transaction;
    if (!inTransaction)
        transaction.emplace(db());
    for (const Unlinked &payment : std::as_const(payments)) {
        // The query admits only the purposes 'lesson' and 'package', so the else branch handles
        // lesson payments.
        if (payment.purpose == QLatin1StringView("package"))
            linkPaymentToPackage(payment.id, payment.studentId, payment.amount, payment.paidAt,
                                 now);
        else
            linkPaymentToLesson(payment.id, payment.studentId, payment.amount, payment.paidAt, now);
    }
    if (transaction)
        transaction->commit();
}

// Links only an unambiguous match: the same student, a price equal to the amount, a start on the
// payment's date, not a package lesson, and no live payment yet. LIMIT 2 is enough to tell one
// candidate from several. For example, two lessons at 2000 on the same day for one student leave
// the payment unlinked.
void LocalTutorDatabase::linkPaymentToLesson(const QString &paymentId, const QString &studentId,
                                             qint64 amount, const QString &paidAt,
                                             const QString &now)
{
    QStringList candidates;
    {
        SQLite::Statement query(db(),
                                "SELECT id FROM lessons WHERE student_id = ? AND price = ? "
                                "AND is_deleted = 0 AND payment_status <> 'inPackage' "
                                "AND date(starts_at) = date(?) "
                                "AND NOT EXISTS (SELECT 1 FROM payments p "
                                "WHERE p.lesson_id = lessons.id AND p.is_deleted = 0) LIMIT 2;");
        sql::bindAll(query, studentId, amount, paidAt);
        while (query.executeStep())
            candidates.append(sql::text(query.getColumn(0)));
    }
    if (candidates.size() != 1)
        return;
    sql::execute(db(), "UPDATE payments SET lesson_id = ?, updated_at = ? WHERE id = ?;",
                 candidates.front(), now, paymentId);
    // The payment's amount equals the lesson's price, hence "paid"; repairPayments rescans the
    // statuses afterwards.
    sql::execute(db(),
                 "UPDATE lessons SET payment_status = 'paid', updated_at = ? "
                 "WHERE id = ? AND payment_status <> 'inPackage';",
                 now, candidates.front());
}

// Applies the same single-match rule to packages: same student, a price equal to the amount, paid
// on the same date, and no live payment yet. Only the payment gets the link; the package's usage
// count is not touched.
void LocalTutorDatabase::linkPaymentToPackage(const QString &paymentId, const QString &studentId,
                                              qint64 amount, const QString &paidAt,
                                              const QString &now)
{
    QStringList candidates;
    {
        SQLite::Statement query(db(),
                                "SELECT id FROM lesson_packages WHERE student_id = ? AND price = ? "
                                "AND date(paid_at) = date(?) "
                                "AND NOT EXISTS (SELECT 1 FROM payments p "
                                "WHERE p.package_id = lesson_packages.id AND p.is_deleted = 0) "
                                "LIMIT 2;");
        sql::bindAll(query, studentId, amount, paidAt);
        while (query.executeStep())
            candidates.append(sql::text(query.getColumn(0)));
    }
    if (candidates.size() != 1)
        return;
    sql::execute(db(), "UPDATE payments SET package_id = ?, updated_at = ? WHERE id = ?;",
                 candidates.front(), now, paymentId);
}

} // namespace kalinor

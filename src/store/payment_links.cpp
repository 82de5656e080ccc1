// A lesson's payment status as the sum of its payments, and the repair that links old payments
// to their lesson or package.

#include "local_tutor_database.h"

#include "sqlite_support.h"

namespace kalinor {

void LocalTutorDatabase::recomputeLinkedPayments(bool inTransaction)
{
    // Every lesson named by any payment (archived ones included) gets its status from the sum
    // of its paid lesson payments, exactly as recomputeLessonPayment would set it one by one.
    // One grouped scan of the payments finds the lessons whose status is wrong, and only those
    // are written: on a sound file (every start) nothing is.
    struct Correction
    {
        QString lessonId;
        QString status;
    };
    QList<Correction> corrections;
    {
        SQLite::Statement wrong(db(),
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
    }
    if (corrections.isEmpty())
        return;

    const QString now = nowText();
    std::optional<SQLite::Transaction> transaction;
    if (!inTransaction)
        transaction.emplace(db());
    SQLite::Statement update(db(),
                             "UPDATE lessons SET payment_status = ?, updated_at = ? WHERE id = ?;");
    for (const Correction &correction : std::as_const(corrections)) {
        sql::bindAll(update, correction.status, now, correction.lessonId);
        update.exec();
        update.reset();
    }
    if (transaction)
        transaction->commit();
}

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
        if (payment.purpose == QLatin1StringView("package"))
            linkPaymentToPackage(payment.id, payment.studentId, payment.amount, payment.paidAt,
                                 now);
        else
            linkPaymentToLesson(payment.id, payment.studentId, payment.amount, payment.paidAt, now);
    }
    if (transaction)
        transaction->commit();
}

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
    sql::execute(db(),
                 "UPDATE lessons SET payment_status = 'paid', updated_at = ? "
                 "WHERE id = ? AND payment_status <> 'inPackage';",
                 now, candidates.front());
}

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

// Payments with the payment status of their lessons, package sales and expenses.

#include "local_tutor_database.h"

#include "sqlite_support.h"
#include "stored_time.h"

namespace kalinor {

// Checks in this order: a positive amount, at most one target, an existing student, then that the
// named lesson or package exists, belongs to the student and matches the purpose. A lesson already
// counted in a package refuses a direct payment. Every failure is an InvalidArgument with a
// message for the user, and nothing is written.
void LocalTutorDatabase::validatePayment(const QString &studentId, qint64 amount,
                                         PaymentPurpose purpose,
                                         const std::optional<QString> &lessonId,
                                         const std::optional<QString> &packageId)
{
    if (amount < 1)
        throw InvalidArgument(QStringLiteral("Сумма оплаты должна быть больше нуля"));
    if (lessonId && packageId)
        throw InvalidArgument(QStringLiteral("Выберите занятие или абонемент"));
    if (!existingIdOrNull(db(), "students", studentId))
        throw InvalidArgument(QStringLiteral("Ученик не найден"));

    if (lessonId) {
        SQLite::Statement lesson(db(),
                                 "SELECT student_id, payment_status FROM lessons WHERE id = ?;");
        sql::bindAll(lesson, *lessonId);
        // A missing lesson, a purpose other than lesson, and another student's lesson all raise
        // the same message.
        if (!lesson.executeStep() || purpose != PaymentPurpose::lesson
            || sql::text(lesson.getColumn(0)) != studentId)
            throw InvalidArgument(
                QStringLiteral("Оплата должна соответствовать ученику и занятию"));
        if (sql::textView(lesson.getColumn(1)) == storedNameView(PaymentStatus::inPackage))
            throw InvalidArgument(QStringLiteral("Занятие уже учтено в абонементе"));
    }
    if (packageId) {
        SQLite::Statement package(db(), "SELECT student_id FROM lesson_packages WHERE id = ?;");
        sql::bindAll(package, *packageId);
        if (!package.executeStep() || purpose != PaymentPurpose::package
            || sql::text(package.getColumn(0)) != studentId)
            throw InvalidArgument(
                QStringLiteral("Оплата должна соответствовать ученику и абонементу"));
    }
}

// Validation runs before the transaction. The insert and the lesson's status recompute then commit
// together. Each payment written here is stored as paid and manual, with no provider payment id.
void LocalTutorDatabase::addPayment(const QString &studentId, qint64 amount,
                                    const QDateTime &paidAt, PaymentPurpose purpose,
                                    PaymentPayerType payerType,
                                    const std::optional<QString> &lessonId,
                                    const std::optional<QString> &packageId)
{
    sql::guarded([&] {
        validatePayment(studentId, amount, purpose, lessonId, packageId);
        const QString now = nowText();
        SQLite::Transaction transaction(db());
        sql::execute(db(),
                     "INSERT INTO payments (id, student_id, amount, paid_at, purpose, payer_type, "
                     "status, provider, provider_payment_id, lesson_id, package_id, is_deleted, "
                     "created_at, updated_at) "
                     "VALUES (?, ?, ?, ?, ?, ?, 'paid', 'manual', NULL, ?, ?, 0, ?, ?);",
                     m_ids.next(db(), "payment", "payments"), studentId, amount,
                     instantText(paidAt), toStoredName(purpose), toStoredName(payerType), lessonId,
                     packageId, now, now);
        // Only a lesson link changes a status; a package link leaves the package's counts alone.
        if (lessonId)
            recomputeLessonPayment(*lessonId, now);
        transaction.commit();
    });
}

// Throws StateError when the payment is missing or archived. The stored links are kept and checked
// again against the new student and purpose. Moving a linked payment to another student, or to
// another purpose, therefore fails.
void LocalTutorDatabase::updatePayment(const QString &paymentId, const QString &studentId,
                                       qint64 amount, const QDateTime &paidAt,
                                       PaymentPurpose purpose, PaymentPayerType payerType)
{
    sql::guarded([&] {
        std::optional<QString> lessonId;
        std::optional<QString> packageId;
        {
            SQLite::Statement query(db(),
                                    "SELECT lesson_id, package_id FROM payments "
                                    "WHERE id = ? AND is_deleted = 0;");
            sql::bindAll(query, paymentId);
            if (!query.executeStep())
                throw StateError(QStringLiteral("Оплата не найдена"));
            lessonId = sql::optionalText(query.getColumn(0));
            packageId = sql::optionalText(query.getColumn(1));
        }
        validatePayment(studentId, amount, purpose, lessonId, packageId);
        const QString now = nowText();
        sql::execute(db(),
                     "UPDATE payments SET student_id = ?, amount = ?, paid_at = ?, purpose = ?, "
                     "payer_type = ?, updated_at = ? WHERE id = ?;",
                     studentId, amount, instantText(paidAt), toStoredName(purpose),
                     toStoredName(payerType), now, paymentId);
        // For example, with a price of 3000 and the amount changed from 3000 to 2000, the sum
        // falls below the price and the lesson turns unpaid.
        if (lessonId)
            recomputeLessonPayment(*lessonId, now);
    });
}

// An unknown id finds no row, so no lesson is recomputed and the update touches nothing, raising
// no error. A payment that is already archived gets fresh deleted_at and updated_at stamps.
void LocalTutorDatabase::archivePayment(const QString &paymentId)
{
    sql::guarded([&] {
        std::optional<QString> lessonId;
        {
            SQLite::Statement query(db(), "SELECT lesson_id FROM payments WHERE id = ?;");
            sql::bindAll(query, paymentId);
            if (query.executeStep())
                lessonId = sql::optionalText(query.getColumn(0));
        }
        const QString now = nowText();
        SQLite::Transaction transaction(db());
        sql::execute(db(),
                     "UPDATE payments SET is_deleted = 1, deleted_at = ?, updated_at = ? "
                     "WHERE id = ?;",
                     now, now, paymentId);
        // An archived payment no longer counts, so the lesson becomes unpaid when the remaining
        // sum is below its price.
        if (lessonId)
            recomputeLessonPayment(*lessonId, now);
        transaction.commit();
    });
}

// Writes a package and its own payment in one transaction. The payment's amount is the package
// price, its purpose is package and its payer is individual, and it is linked to the package. A
// title that is blank after trimming becomes the default name. Both ids are generated before the
// transaction opens.
void LocalTutorDatabase::addLessonPackage(const QString &studentId, const QString &title,
                                          qint64 totalLessons, qint64 price,
                                          const QDateTime &paidAt, QDate validUntil)
{
    sql::guarded([&] {
        const QString packageId = m_ids.next(db(), "package", "lesson_packages");
        const QString paymentId = m_ids.next(db(), "payment", "payments");
        const QString trimmedTitle = title.trimmed();
        const QString paidAtText = instantText(paidAt);
        const QString now = nowText();
        SQLite::Transaction transaction(db());
        sql::execute(db(),
                     "INSERT INTO lesson_packages (id, student_id, title, total_lessons, "
                     "used_lessons, price, paid_at, valid_until, status, created_at, updated_at) "
                     "VALUES (?, ?, ?, ?, 0, ?, ?, ?, 'active', ?, ?);",
                     packageId, studentId,
                     trimmedTitle.isEmpty() ? QStringLiteral("Абонемент") : trimmedTitle,
                     totalLessons, price, paidAtText, localDateText(validUntil), now, now);
        sql::execute(db(),
                     "INSERT INTO payments (id, student_id, amount, paid_at, purpose, payer_type, "
                     "status, provider, provider_payment_id, lesson_id, package_id, is_deleted, "
                     "created_at, updated_at) VALUES (?, ?, ?, ?, 'package', 'individual', "
                     "'paid', 'manual', NULL, NULL, ?, 0, ?, ?);",
                     paymentId, studentId, price, paidAtText, packageId, now, now);
        transaction.commit();
    });
}

// Returns the trimmed category for storage; each error names the field and carries the value
// given. A category made only of spaces is refused.
QString LocalTutorDatabase::validateExpense(qint64 amount, const QString &category)
{
    if (amount < 1)
        throw InvalidArgument(QStringLiteral("Сумма должна быть больше 0"),
                              QStringLiteral("amount"), QString::number(amount));
    const QString trimmed = category.trimmed();
    if (trimmed.isEmpty())
        throw InvalidArgument(QStringLiteral("Укажите категорию"), QStringLiteral("category"),
                              category);
    return trimmed;
}

// The number of rows the last statement changed on this connection, used to detect an id that
// matched nothing.
int LocalTutorDatabase::lastChangeCount()
{
    return db().getChanges();
}

// Validation runs before sql::guarded is entered; the new id is returned from the guarded block.
QString LocalTutorDatabase::addExpense(qint64 amount, const QString &category,
                                       const QString &comment, const QDateTime &spentAt)
{
    const QString trimmedCategory = validateExpense(amount, category);
    return sql::guarded([&] {
        const QString now = nowText();
        const QString id = m_ids.next(db(), "expense", "expenses");
        sql::execute(db(),
                     "INSERT INTO expenses (id, amount, spent_at, category, comment, is_deleted, "
                     "deleted_at, created_at, updated_at) VALUES (?, ?, ?, ?, ?, 0, NULL, ?, ?);",
                     id, amount, instantText(spentAt), trimmedCategory, comment.trimmed(), now,
                     now);
        return id;
    });
}

void LocalTutorDatabase::updateExpense(const QString &expenseId, qint64 amount,
                                       const QString &category, const QString &comment,
                                       const QDateTime &spentAt)
{
    const QString trimmedCategory = validateExpense(amount, category);
    sql::guarded([&] {
        sql::execute(db(),
                     "UPDATE expenses SET amount = ?, spent_at = ?, category = ?, comment = ?, "
                     "updated_at = ? WHERE id = ? AND is_deleted = 0;",
                     amount, instantText(spentAt), trimmedCategory, comment.trimmed(), nowText(),
                     expenseId);
        // Zero changed rows means the id is unknown or already archived, because the update skips
        // archived expenses.
        if (lastChangeCount() == 0)
            throw StateError(QStringLiteral("Расход не найден"));
    });
}

// Archiving the same expense twice fails the second time, since the row no longer matches
// is_deleted = 0.
void LocalTutorDatabase::archiveExpense(const QString &expenseId)
{
    sql::guarded([&] {
        const QString now = nowText();
        sql::execute(db(),
                     "UPDATE expenses SET is_deleted = 1, deleted_at = ?, updated_at = ? "
                     "WHERE id = ? AND is_deleted = 0;",
                     now, now, expenseId);
        if (lastChangeCount() == 0)
            throw StateError(QStringLiteral("Расход не найден"));
    });
}

// Counts the same payments as the CASE in scanPayments; COALESCE turns "no rows" into 0.
qint64 LocalTutorDatabase::lessonPaidAmount(const QString &lessonId)
{
    SQLite::Statement query(db(),
                            "SELECT COALESCE(SUM(amount), 0) FROM payments "
                            "WHERE lesson_id = ? AND package_id IS NULL AND purpose = 'lesson' "
                            "AND status = 'paid' AND is_deleted = 0;");
    sql::bindAll(query, lessonId);
    query.executeStep();
    return query.getColumn(0).getInt64();
}

// Leaves unknown lessons and package lessons alone. Any other lesson becomes paid once the
// counting sum reaches its price. For example, a price of 0 with no payments gives 0 < 0, which is
// false, so the lesson is paid.
void LocalTutorDatabase::recomputeLessonPayment(const QString &lessonId, const QString &now)
{
    qint64 price = 0;
    {
        SQLite::Statement lesson(db(), "SELECT price, payment_status FROM lessons WHERE id = ?;");
        sql::bindAll(lesson, lessonId);
        if (!lesson.executeStep())
            return;
        if (sql::textView(lesson.getColumn(1)) == "inPackage")
            return;
        price = lesson.getColumn(0).getInt64();
    }
    const char *status = lessonPaidAmount(lessonId) < price ? "unpaid" : "paid";
    sql::execute(db(), "UPDATE lessons SET payment_status = ?, updated_at = ? WHERE id = ?;",
                 status, now, lessonId);
}

} // namespace kalinor

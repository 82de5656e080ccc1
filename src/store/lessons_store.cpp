// Single lessons with the package charging of completed lessons, homework and reminders.

#include "local_tutor_database.h"

#include "row_mapping.h"
#include "sqlite_support.h"
#include "stored_time.h"

#include <algorithm>

namespace kalinor {

namespace {

// The lesson with that id unless it is archived: archived lessons are not changed any more.
std::optional<Lesson> readLiveLesson(SQLite::Database &db, const QString &lessonId)
{
    SQLite::Statement statement(
        db, selectFrom("lessons", lessonColumns, "WHERE id = ? AND is_deleted = 0"));
    sql::bindAll(statement, lessonId);
    // An unknown or archived id yields no lesson. The callers below then return without error or
    // change.
    if (!statement.executeStep())
        return std::nullopt;
    RowCursor row(statement, "lessons");
    return lessonFromRow(row);
}

} // namespace

// New lessons start planned and unpaid, with no package, service or discount. base_price is set
// equal to price, so the two agree until a service or discount changes price. The id draw and the
// insert are separate statements, not one transaction. The new lesson's id is returned.
QString LocalTutorDatabase::addLesson(const QString &studentId, const QDateTime &startsAt,
                                      qint64 durationMinutes, const QString &topic, qint64 price)
{
    return sql::guarded([&] {
        const QString now = nowText();
        const QString id = m_ids.next(db(), "lesson", "lessons");
        sql::execute(
            db(),
            "INSERT INTO lessons (id, student_id, starts_at, duration_minutes, topic, "
            "status, price, payment_status, package_id, service_id, base_price, "
            "discount_type, discount_value, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, 'planned', ?, 'unpaid', NULL, NULL, ?, NULL, 0, ?, ?);",
            id, studentId, instantText(startsAt), durationMinutes, topic.trimmed(), price, price,
            now, now);
        return id;
    });
}

// Throws StateError for an unknown or archived lesson. Changing the student is refused when the
// lesson has a package or any live payment, and this check runs before anything is written.
void LocalTutorDatabase::updateLesson(const QString &lessonId, const QString &studentId,
                                      const QDateTime &startsAt, qint64 durationMinutes,
                                      const QString &topic, qint64 price)
{
    sql::guarded([&] {
        QString storedStudent;
        bool inPackage = false;
        {
            SQLite::Statement query(db(),
                                    "SELECT student_id, package_id FROM lessons "
                                    "WHERE id = ? AND is_deleted = 0;");
            sql::bindAll(query, lessonId);
            if (!query.executeStep())
                throw StateError(QStringLiteral("Занятие не найдено"));
            storedStudent = sql::text(query.getColumn(0));
            // Being in a package is judged by package_id alone, not by payment_status.
            inPackage = !query.getColumn(1).isNull();
        }
        if (studentId != storedStudent) {
            SQLite::Statement payments(db(),
                                       "SELECT 1 FROM payments WHERE lesson_id = ? "
                                       "AND is_deleted = 0 LIMIT 1;");
            sql::bindAll(payments, lessonId);
            // Because of short-circuit evaluation, the payments query only runs when the lesson
            // has no package.
            if (inPackage || payments.executeStep())
                throw InvalidArgument(
                    QStringLiteral("У занятия есть оплаты: менять ученика нельзя"));
        }
        // A price typed by hand replaces whatever a service and its discount had made of it.
        sql::execute(db(),
                     "UPDATE lessons SET student_id = ?, starts_at = ?, duration_minutes = ?, "
                     "topic = ?, price = ?, base_price = ?, discount_type = NULL, "
                     "discount_value = 0, updated_at = ? WHERE id = ?;",
                     studentId, instantText(startsAt), durationMinutes, topic.trimmed(), price,
                     price, nowText(), lessonId);
        // This runs after the UPDATE so that it sees the new price and student.
        recomputeLessonPayment(lessonId, nowText());
    });
}

// The charge is computed from the stored lesson before the transaction starts. The package change
// and the lesson row are then committed together, so a moved lesson never keeps a package lesson
// it has given back.
void LocalTutorDatabase::rescheduleLesson(const QString &lessonId, const QDateTime &startsAt)
{
    sql::guarded([&] {
        const auto lesson = readLiveLesson(db(), lessonId);
        if (!lesson)
            return;
        const QString now = nowText();
        // Moving is never "completed", so a lesson charged to a package gives its package lesson
        // back here, and stays unpaid afterwards.
        const PackageCharge charge = packageChargeAfter(*lesson, LessonStatus::moved);
        SQLite::Transaction transaction(db());
        applyPackageCharge(charge, now);
        sql::execute(db(),
                     "UPDATE lessons SET starts_at = ?, status = 'moved', payment_status = ?, "
                     "package_id = ?, updated_at = ? WHERE id = ?;",
                     instantText(startsAt), toStoredName(charge.paymentStatus), charge.packageId,
                     now, lessonId);
        transaction.commit();
    });
}

// This follows the same steps as rescheduleLesson. The only difference is that the status comes
// from the caller, so completing a lesson may take a lesson from a package.
void LocalTutorDatabase::updateLessonStatus(const QString &lessonId, LessonStatus status)
{
    sql::guarded([&] {
        const auto lesson = readLiveLesson(db(), lessonId);
        if (!lesson)
            return;
        const QString now = nowText();
        const PackageCharge charge = packageChargeAfter(*lesson, status);
        SQLite::Transaction transaction(db());
        applyPackageCharge(charge, now);
        sql::execute(db(),
                     "UPDATE lessons SET status = ?, payment_status = ?, package_id = ?, "
                     "updated_at = ? WHERE id = ?;",
                     toStoredName(status), toStoredName(charge.paymentStatus), charge.packageId,
                     now, lessonId);
        transaction.commit();
    });
}

// Passing no status makes a charged lesson return its package lesson before being hidden. The
// lesson's own status column is left as it was.
void LocalTutorDatabase::archiveLesson(const QString &lessonId)
{
    sql::guarded([&] {
        const auto lesson = readLiveLesson(db(), lessonId);
        if (!lesson)
            return;
        const QString now = nowText();
        const PackageCharge charge = packageChargeAfter(*lesson, std::nullopt);
        SQLite::Transaction transaction(db());
        applyPackageCharge(charge, now);
        sql::execute(db(),
                     "UPDATE lessons SET payment_status = ?, package_id = ?, is_deleted = 1, "
                     "deleted_at = ?, updated_at = ? WHERE id = ?;",
                     toStoredName(charge.paymentStatus), charge.packageId, now, now, lessonId);
        transaction.commit();
    });
}

// The result holds the lesson's resulting package id, its resulting payment status, the package
// whose usage changes, and the change itself (+1, -1 or 0). By default everything is kept as it is
// with no change. Example: a lesson charged to package P is moved, which gives {none, unpaid, P,
// -1}.
LocalTutorDatabase::PackageCharge
LocalTutorDatabase::packageChargeAfter(const Lesson &lesson, std::optional<LessonStatus> status)
{
    PackageCharge charge {lesson.packageId, lesson.paymentStatus, {}, 0};
    // A lesson counts as charged only when it is in_package and also has a package id.
    const bool charged = lesson.paymentStatus == PaymentStatus::inPackage && lesson.packageId;
    // An absent status (archiving) never equals completed, so archiving a charged lesson takes the
    // else branch.
    const bool completing = status == LessonStatus::completed;
    if (completing) {
        // A completed lesson that nothing paid yet takes one lesson of a fitting package.
        if (lesson.status != LessonStatus::completed
            && lesson.paymentStatus == PaymentStatus::unpaid && lessonPaidAmount(lesson.id) == 0) {
            if (const auto package = findPackageForLesson(lesson.startsAt, lesson.studentId)) {
                charge = {*package, PaymentStatus::inPackage, *package, +1};
            }
        }
    } else if (charged) {
        // Leaving the completed state (moved, canceled, planned or archived) gives the package
        // lesson back, whatever the lesson's status was: a lesson once moved while charged must
        // still return its package lesson.
        charge = {std::nullopt, PaymentStatus::unpaid, *lesson.packageId, -1};
    }
    return charge;
}

// Writes only when usage changes. The callers run it inside their own transaction, together with
// the lesson update.
void LocalTutorDatabase::applyPackageCharge(const PackageCharge &charge, const QString &now)
{
    if (charge.usageChange != 0)
        changePackageUsage(charge.changedPackage, charge.usageChange, now);
}

// Picks an active package that is not used up and is still valid on the lesson's day. The one
// expiring soonest is preferred, and among those the one paid earliest. For example, a package
// expiring next week is used before one expiring next month.
std::optional<QString> LocalTutorDatabase::findPackageForLesson(const QDateTime &startsAt,
                                                                const QString &studentId)
{
    SQLite::Statement query(db(),
                            "SELECT id FROM lesson_packages WHERE student_id = ? "
                            "AND status = 'active' AND used_lessons < total_lessons "
                            "AND date(valid_until) >= date(?) "
                            "ORDER BY date(valid_until) ASC, paid_at ASC LIMIT 1;");
    // The start is turned into local time and only its date is compared, so the lesson's local
    // calendar day decides validity.
    sql::bindAll(query, studentId, localDateText(startsAt.toLocalTime().date()));
    if (!query.executeStep())
        return std::nullopt;
    return sql::text(query.getColumn(0));
}

// An unknown package id is skipped silently. The new usage is clamped to between 0 and the total.
// The status becomes active or finished from the new count, whatever it was before. Example: total
// 8, used 7, +1 gives 8 and finished; a later -1 gives 7 and active again; used 0 with -1 stays 0.
void LocalTutorDatabase::changePackageUsage(const QString &packageId, int delta, const QString &now)
{
    qint64 used = 0;
    qint64 total = 0;
    {
        SQLite::Statement query(db(),
                                "SELECT used_lessons, total_lessons FROM lesson_packages "
                                "WHERE id = ?;");
        sql::bindAll(query, packageId);
        if (!query.executeStep())
            return;
        used = query.getColumn(0).getInt64();
        total = query.getColumn(1).getInt64();
    }
    const qint64 newUsed = std::clamp<qint64>(used + delta, 0, std::max<qint64>(total, 0));
    sql::execute(db(),
                 "UPDATE lesson_packages SET used_lessons = ?, status = ?, updated_at = ? "
                 "WHERE id = ?;",
                 newUsed, newUsed < total ? "active" : "finished", now, packageId);
}

// New homework starts as assigned. The text is trimmed and the due date is stored as local date
// text.
void LocalTutorDatabase::addHomework(const QString &studentId, const QString &text, QDate dueDate)
{
    sql::guarded([&] {
        const QString now = nowText();
        const QString id = m_ids.next(db(), "homework", "homeworks");
        sql::execute(db(),
                     "INSERT INTO homeworks (id, student_id, text, due_date, status, created_at, "
                     "updated_at) VALUES (?, ?, ?, ?, 'assigned', ?, ?);",
                     id, studentId, text.trimmed(), localDateText(dueDate), now, now);
    });
}

// There is no is_deleted filter, so archived homework is updated too. An unknown id changes no row
// and raises no error.
void LocalTutorDatabase::updateHomework(const QString &homeworkId, const QString &text,
                                        QDate dueDate)
{
    sql::guarded([&] {
        sql::execute(db(),
                     "UPDATE homeworks SET text = ?, due_date = ?, updated_at = ? WHERE id = ?;",
                     text.trimmed(), localDateText(dueDate), nowText(), homeworkId);
    });
}

void LocalTutorDatabase::updateHomeworkStatus(const QString &homeworkId, HomeworkStatus status)
{
    sql::guarded([&] {
        sql::execute(db(), "UPDATE homeworks SET status = ?, updated_at = ? WHERE id = ?;",
                     toStoredName(status), nowText(), homeworkId);
    });
}

// Archiving only marks the row; the homework stays in the table with its deletion time.
void LocalTutorDatabase::archiveHomework(const QString &homeworkId)
{
    sql::guarded([&] {
        const QString now = nowText();
        sql::execute(db(),
                     "UPDATE homeworks SET is_deleted = 1, deleted_at = ?, updated_at = ? "
                     "WHERE id = ?;",
                     now, now, homeworkId);
    });
}

// Reminders store created_at only. Later changes to done or archived never touch an updated time.
void LocalTutorDatabase::addReminder(const QString &title, const QString &dueLabel)
{
    sql::guarded([&] {
        const QString id = m_ids.next(db(), "reminder", "reminders");
        sql::execute(db(),
                     "INSERT INTO reminders (id, title, due_label, is_done, created_at) "
                     "VALUES (?, ?, ?, 0, ?);",
                     id, title.trimmed(), dueLabel.trimmed(), nowText());
    });
}

void LocalTutorDatabase::updateReminderDone(const QString &reminderId, bool isDone)
{
    sql::guarded([&] {
        sql::execute(db(), "UPDATE reminders SET is_done = ? WHERE id = ?;", isDone, reminderId);
    });
}

// Archiving marks the row and leaves is_done as it was.
void LocalTutorDatabase::archiveReminder(const QString &reminderId)
{
    sql::guarded([&] {
        sql::execute(db(), "UPDATE reminders SET is_deleted = 1, deleted_at = ? WHERE id = ?;",
                     nowText(), reminderId);
    });
}

} // namespace kalinor

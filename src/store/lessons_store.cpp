// Single lessons with the package charging of completed lessons, homework and reminders.

#include "local_tutor_database.h"

#include "row_mapping.h"
#include "sqlite_support.h"
#include "stored_time.h"

#include <algorithm>

namespace kalinor {

namespace {

std::optional<Lesson> readLesson(SQLite::Database &db, const QString &lessonId, bool liveOnly)
{
    std::string query = selectFrom("lessons", lessonColumns, "WHERE id = ?");
    if (liveOnly)
        query.insert(query.size() - 1, " AND is_deleted = 0");
    SQLite::Statement statement(db, query);
    sql::bindAll(statement, lessonId);
    if (!statement.executeStep())
        return std::nullopt;
    RowCursor row(statement, "lessons");
    return lessonFromRow(row);
}

} // namespace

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

void LocalTutorDatabase::updateLesson(const QString &lessonId, const QString &studentId,
                                      const QDateTime &startsAt, qint64 durationMinutes,
                                      const QString &topic, qint64 price)
{
    sql::guarded([&] {
        QString storedStudent;
        bool inPackage = false;
        {
            SQLite::Statement query(db(),
                                    "SELECT student_id, package_id FROM lessons WHERE id = ?;");
            sql::bindAll(query, lessonId);
            if (!query.executeStep())
                throw StateError(QStringLiteral("Занятие не найдено"));
            storedStudent = sql::text(query.getColumn(0));
            inPackage = !query.getColumn(1).isNull();
        }
        if (studentId != storedStudent) {
            SQLite::Statement payments(db(),
                                       "SELECT 1 FROM payments WHERE lesson_id = ? "
                                       "AND is_deleted = 0 LIMIT 1;");
            sql::bindAll(payments, lessonId);
            if (inPackage || payments.executeStep())
                throw InvalidArgument(
                    QStringLiteral("У занятия есть оплаты: менять ученика нельзя"));
        }
        sql::execute(db(),
                     "UPDATE lessons SET student_id = ?, starts_at = ?, duration_minutes = ?, "
                     "topic = ?, price = ?, base_price = ?, updated_at = ? WHERE id = ?;",
                     studentId, instantText(startsAt), durationMinutes, topic.trimmed(), price,
                     price, nowText(), lessonId);
        recomputeLessonPayment(lessonId, nowText());
    });
}

void LocalTutorDatabase::rescheduleLesson(const QString &lessonId, const QDateTime &startsAt)
{
    sql::guarded([&] {
        sql::execute(db(),
                     "UPDATE lessons SET starts_at = ?, status = 'moved', updated_at = ? "
                     "WHERE id = ?;",
                     instantText(startsAt), nowText(), lessonId);
    });
}

void LocalTutorDatabase::updateLessonStatus(const QString &lessonId, LessonStatus status)
{
    sql::guarded([&] {
        const auto lesson = readLesson(db(), lessonId, false);
        if (!lesson)
            return;
        const QString now = nowText();
        std::optional<QString> packageId = lesson->packageId;
        PaymentStatus paymentStatus = lesson->paymentStatus;
        int usageChange = 0;
        QString changedPackage;

        const bool completing = status == LessonStatus::completed;
        const bool wasCompleted = lesson->status == LessonStatus::completed;
        if (completing && !wasCompleted && lesson->paymentStatus == PaymentStatus::unpaid
            && lessonPaidAmount(lessonId) == 0) {
            if (const auto package = findPackageForLesson(lesson->startsAt, lesson->studentId)) {
                packageId = *package;
                paymentStatus = PaymentStatus::inPackage;
                usageChange = +1;
                changedPackage = *package;
            }
        } else if (wasCompleted && !completing && lesson->paymentStatus == PaymentStatus::inPackage
                   && lesson->packageId) {
            changedPackage = *lesson->packageId;
            packageId = std::nullopt;
            paymentStatus = PaymentStatus::unpaid;
            usageChange = -1;
        }

        SQLite::Transaction transaction(db());
        if (usageChange != 0)
            changePackageUsage(changedPackage, usageChange, now);
        sql::execute(db(),
                     "UPDATE lessons SET status = ?, payment_status = ?, package_id = ?, "
                     "updated_at = ? WHERE id = ?;",
                     toStoredName(status), toStoredName(paymentStatus), packageId, now, lessonId);
        transaction.commit();
    });
}

void LocalTutorDatabase::archiveLesson(const QString &lessonId)
{
    sql::guarded([&] {
        // An archived lesson is left alone: archiving it again must not give its package
        // lesson back a second time.
        const auto lesson = readLesson(db(), lessonId, true);
        if (!lesson)
            return;
        const QString now = nowText();
        SQLite::Transaction transaction(db());
        if (lesson->status == LessonStatus::completed
            && lesson->paymentStatus == PaymentStatus::inPackage && lesson->packageId)
            changePackageUsage(*lesson->packageId, -1, now);
        sql::execute(db(),
                     "UPDATE lessons SET is_deleted = 1, deleted_at = ?, updated_at = ? "
                     "WHERE id = ?;",
                     now, now, lessonId);
        transaction.commit();
    });
}

std::optional<QString> LocalTutorDatabase::findPackageForLesson(const QDateTime &startsAt,
                                                                const QString &studentId)
{
    SQLite::Statement query(db(),
                            "SELECT id FROM lesson_packages WHERE student_id = ? "
                            "AND status = 'active' AND used_lessons < total_lessons "
                            "AND date(valid_until) >= date(?) "
                            "ORDER BY date(valid_until) ASC, paid_at ASC LIMIT 1;");
    sql::bindAll(query, studentId, localDateText(startsAt.toLocalTime().date()));
    if (!query.executeStep())
        return std::nullopt;
    return sql::text(query.getColumn(0));
}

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

void LocalTutorDatabase::archiveReminder(const QString &reminderId)
{
    sql::guarded([&] {
        sql::execute(db(), "UPDATE reminders SET is_deleted = 1, deleted_at = ? WHERE id = ?;",
                     nowText(), reminderId);
    });
}

} // namespace kalinor

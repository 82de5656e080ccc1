// Students, the services catalogue and each student's individual terms.

#include "local_tutor_database.h"

#include "sqlite_support.h"

#include <QSet>

namespace kalinor {

namespace {

// Throws InvalidArgument when the normalized name is empty, or the default duration or price
// amount is zero or negative. Callers run it before sql::guarded, so nothing is read or written
// for a rejected draft. A price of 0 fails here, while upsertStudentService accepts 0.
void validateTeachingServiceDraft(const TeachingServiceDraft &draft)
{
    if (draft.normalizedName().isEmpty() || draft.defaultDurationMinutes <= 0
        || draft.priceRule.amount <= 0)
        throw InvalidArgument(QStringLiteral("Заполните название, длительность и цену услуги"));
}

// Returned rather than thrown, so that the add and update paths both throw the same message after
// serviceNameTaken finds a clash.
InvalidArgument duplicateServiceName()
{
    return InvalidArgument(QStringLiteral("Услуга с таким названием уже существует"));
}

StateError missingService()
{
    return StateError(QStringLiteral("Услуга не найдена"));
}

// Gives the rule's amount only when the rule is present and priced in `mode`, so one rule fills at
// most one of the two amount columns. Example: a fixed rule of 1500 yields none for hourly and
// 1500 for fixed; no rule yields none for both.
std::optional<qint64> amountFor(const std::optional<LessonPriceRule> &rule, LessonPricingMode mode)
{
    if (!rule || rule->mode != mode)
        return std::nullopt;
    return rule->amount;
}

} // namespace

// Inserts a new student and returns the generated id. The status is always 'active' and the
// balance 0, whatever the draft holds. The stored names come from fullNameOrFallback, both the
// student's and the contact person's, and the other texts are trimmed.
QString LocalTutorDatabase::addStudent(const StudentDraft &draft)
{
    return sql::guarded([&] {
        // One timestamp for both created_at and updated_at, so a new row's two times are equal.
        const QString now = nowText();
        const QString id = m_ids.next(db(), "student", "students");
        sql::execute(
            db(),
            "INSERT INTO students (id, name, last_name, first_name, middle_name, contact, subject, "
            "default_price, status, balance, note, contact_person_name, contact_person_last_name, "
            "contact_person_first_name, contact_person_middle_name, contact_person_role, "
            "contact_person_phone, contract_party, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'active', 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
            id, fullNameOrFallback(draft.lastName, draft.firstName, draft.middleName, draft.name),
            draft.lastName.trimmed(), draft.firstName.trimmed(), draft.middleName.trimmed(),
            draft.contact.trimmed(), draft.subject.trimmed(), draft.defaultPrice,
            draft.note.trimmed(),
            fullNameOrFallback(draft.contactPersonLastName, draft.contactPersonFirstName,
                               draft.contactPersonMiddleName, draft.contactPersonName),
            draft.contactPersonLastName.trimmed(), draft.contactPersonFirstName.trimmed(),
            draft.contactPersonMiddleName.trimmed(), draft.contactPersonRole.trimmed(),
            draft.contactPersonPhone.trimmed(), toStoredName(draft.contractParty), now, now);
        return id;
    });
}

// Overwrites every editable column, status included, and then passes the status to
// updateStudentStatus in a second guarded call. The two writes run as separate statements.
void LocalTutorDatabase::updateStudent(const QString &studentId, const StudentDraft &draft)
{
    sql::guarded([&] {
        sql::execute(
            db(),
            "UPDATE students SET name = ?, last_name = ?, first_name = ?, middle_name = ?, "
            "contact = ?, subject = ?, default_price = ?, note = ?, status = ?, "
            "contact_person_name = ?, contact_person_last_name = ?, "
            "contact_person_first_name = ?, contact_person_middle_name = ?, "
            "contact_person_role = ?, contact_person_phone = ?, contract_party = ?, "
            "updated_at = ? WHERE id = ?;",
            fullNameOrFallback(draft.lastName, draft.firstName, draft.middleName, draft.name),
            draft.lastName.trimmed(), draft.firstName.trimmed(), draft.middleName.trimmed(),
            draft.contact.trimmed(), draft.subject.trimmed(), draft.defaultPrice,
            draft.note.trimmed(), toStoredName(draft.status),
            fullNameOrFallback(draft.contactPersonLastName, draft.contactPersonFirstName,
                               draft.contactPersonMiddleName, draft.contactPersonName),
            draft.contactPersonLastName.trimmed(), draft.contactPersonFirstName.trimmed(),
            draft.contactPersonMiddleName.trimmed(), draft.contactPersonRole.trimmed(),
            draft.contactPersonPhone.trimmed(), toStoredName(draft.contractParty), nowText(),
            studentId);
    });
    // The UPDATE above leaves is_archived and archived_at untouched; this call brings them in line
    // with the new status.
    updateStudentStatus(draft.status, studentId);
}

// Sets status, is_archived and archived_at together. Archiving keeps an existing archived_at
// through COALESCE, so a student archived again on a later day keeps the first date; any other
// status clears archived_at to NULL. The student id comes second here, unlike in the controller.
void LocalTutorDatabase::updateStudentStatus(StudentStatus status, const QString &studentId)
{
    sql::guarded([&] {
        const bool archived = status == StudentStatus::archived;
        const QString now = nowText();
        sql::execute(db(),
                     "UPDATE students SET status = ?, is_archived = ?, "
                     "archived_at = CASE WHEN ? THEN COALESCE(archived_at, ?) ELSE NULL END, "
                     "updated_at = ? WHERE id = ?;",
                     toStoredName(status), archived, archived, now, now, studentId);
    });
}

// True when a service already has this normalized name. With exceptId empty, `? IS NULL` holds and
// every service counts. With an id, that service is skipped, so an edit may keep its own name.
// Archived services are not filtered out, so their names stay taken.
bool LocalTutorDatabase::serviceNameTaken(const QString &normalizedName,
                                          const std::optional<QString> &exceptId)
{
    SQLite::Statement query(db(),
                            "SELECT 1 FROM services WHERE normalized_name = ? "
                            "AND (? IS NULL OR id <> ?) LIMIT 1;");
    sql::bindAll(query, normalizedName, exceptId, exceptId);
    return query.executeStep();
}

// Stores the name through QString::simplified, which trims it and turns inner runs of whitespace
// into single spaces. It also stores the normalized name used by the uniqueness check, sets
// is_archived to 0 and returns the new id.
QString LocalTutorDatabase::addTeachingService(const TeachingServiceDraft &draft)
{
    validateTeachingServiceDraft(draft);
    return sql::guarded([&] {
        const QString normalized = draft.normalizedName();
        if (serviceNameTaken(normalized, std::nullopt))
            throw duplicateServiceName();
        const QString now = nowText();
        const QString id = m_ids.next(db(), "service", "services");
        SQLite::Statement insert(db(),
                                 "INSERT INTO services (id, name, normalized_name, "
                                 "default_duration_minutes, pricing_mode, hourly_rate, "
                                 "fixed_price, is_archived, created_at, updated_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?);");
        // Both amount columns are always written: the one matching the rule's mode gets the
        // amount, the other 0. Example: an hourly rule of 2000 stores hourly_rate 2000 and
        // fixed_price 0.
        sql::bindAll(insert, id, draft.name.simplified(), normalized, draft.defaultDurationMinutes,
                     toStoredName(draft.priceRule.mode),
                     amountFor(draft.priceRule, LessonPricingMode::hourly).value_or(0),
                     amountFor(draft.priceRule, LessonPricingMode::fixed).value_or(0), now, now);
        insert.exec();
        return id;
    });
}

// A missing service throws StateError before the name check. The name check leaves the service
// itself out. is_archived is not touched, so an archived service stays archived after an edit.
void LocalTutorDatabase::updateTeachingService(const QString &serviceId,
                                               const TeachingServiceDraft &draft)
{
    validateTeachingServiceDraft(draft);
    sql::guarded([&] {
        if (!existingIdOrNull(db(), "services", serviceId))
            throw missingService();
        const QString normalized = draft.normalizedName();
        if (serviceNameTaken(normalized, serviceId))
            throw duplicateServiceName();
        sql::execute(db(),
                     "UPDATE services SET name = ?, normalized_name = ?, "
                     "default_duration_minutes = ?, pricing_mode = ?, hourly_rate = ?, "
                     "fixed_price = ?, updated_at = ? WHERE id = ?;",
                     draft.name.simplified(), normalized, draft.defaultDurationMinutes,
                     toStoredName(draft.priceRule.mode),
                     amountFor(draft.priceRule, LessonPricingMode::hourly).value_or(0),
                     amountFor(draft.priceRule, LessonPricingMode::fixed).value_or(0), nowText(),
                     serviceId);
    });
}

// Sets only the flag and updated_at, and leaves the service's links in student_services as they
// are. Archiving it again only moves updated_at.
void LocalTutorDatabase::archiveTeachingService(const QString &serviceId)
{
    sql::guarded([&] {
        if (!existingIdOrNull(db(), "services", serviceId))
            throw missingService();
        sql::execute(db(), "UPDATE services SET is_archived = 1, updated_at = ? WHERE id = ?;",
                     nowText(), serviceId);
    });
}

// Makes the student's linked services exactly the drafts' services. Before any database work,
// every draft must name this student and no service may appear twice, or InvalidArgument is
// thrown. An empty list asks to unlink every service. The IMMEDIATE transaction takes the write
// lock at its start, so the read of the current links and the writes after it see one state.
void LocalTutorDatabase::replaceStudentServices(const QList<StudentServiceDraft> &drafts,
                                                const QString &studentId)
{
    QSet<QString> wanted;
    for (const StudentServiceDraft &draft : drafts) {
        if (draft.studentId != studentId || wanted.contains(draft.serviceId))
            throw InvalidArgument(QStringLiteral("Некорректный список услуг ученика"));
        wanted.insert(draft.serviceId);
    }

    sql::guarded([&] {
        SQLite::Transaction transaction(db(), SQLite::TransactionBehavior::IMMEDIATE);
        QStringList linked;
        {
            SQLite::Statement query(
                db(), "SELECT service_id FROM student_services WHERE student_id = ?;");
            sql::bindAll(query, studentId);
            while (query.executeStep())
                linked.append(sql::text(query.getColumn(0)));
        }
        for (const QString &serviceId : std::as_const(linked)) {
            if (wanted.contains(serviceId))
                continue;
            // Only lessons not marked deleted count here, while any series for the pair counts.
            SQLite::Statement history(
                db(),
                "SELECT (SELECT COUNT(*) FROM lessons WHERE student_id = ?1 AND service_id = ?2 "
                "AND is_deleted = 0), (SELECT COUNT(*) FROM lesson_series WHERE student_id = ?1 "
                "AND service_id = ?2);");
            sql::bindAll(history, studentId, serviceId);
            history.executeStep();
            // A link with history cannot be removed. Throwing here leaves the transaction
            // uncommitted, so SQLite::Transaction rolls back any links already deleted in this
            // loop.
            if (history.getColumn(0).getInt64() > 0 || history.getColumn(1).getInt64() > 0)
                throw StateError(QStringLiteral("Нельзя убрать услугу с историей занятий"));
            sql::execute(db(),
                         "DELETE FROM student_services WHERE student_id = ? AND service_id = ?;",
                         studentId, serviceId);
        }
        // Every wanted service is upserted, whether new or already linked, so existing links take
        // the drafts' prices and discounts.
        for (const StudentServiceDraft &draft : drafts)
            upsertStudentService(draft);
        transaction.commit();
    });
}

// Links one service to one student, or updates the existing link, and returns the link's id. A
// negative price or discount fails before any database work; zero passes. Both the student and the
// service must exist.
QString LocalTutorDatabase::upsertStudentService(const StudentServiceDraft &draft)
{
    if (draft.priceRule && draft.priceRule->amount < 0)
        throw InvalidArgument(QStringLiteral("Цена не может быть отрицательной"));
    if (draft.discount && draft.discount->discountValue < 0)
        throw InvalidArgument(QStringLiteral("Скидка не может быть отрицательной"));
    return sql::guarded([&] {
        if (!existingIdOrNull(db(), "students", draft.studentId)
            || !existingIdOrNull(db(), "services", draft.serviceId))
            throw InvalidArgument(QStringLiteral("Ученик или услуга не найдены"));

        // The pair's existing id is looked up first because on a conflict the row keeps its id.
        // Without this lookup the method would return a newly generated id that no row holds.
        std::optional<QString> id;
        {
            SQLite::Statement query(db(),
                                    "SELECT id FROM student_services "
                                    "WHERE student_id = ? AND service_id = ?;");
            sql::bindAll(query, draft.studentId, draft.serviceId);
            if (query.executeStep())
                id = sql::text(query.getColumn(0));
        }
        if (!id)
            id = m_ids.next(db(), "student-service", "student_services");

        const QString now = nowText();
        // On a conflict only the pricing, the discount and updated_at change; created_at keeps its
        // first value.
        SQLite::Statement upsert(
            db(),
            "INSERT INTO student_services (id, student_id, service_id, pricing_mode, "
            "hourly_rate, fixed_price, discount_type, discount_value, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT(student_id, service_id) DO UPDATE SET "
            "pricing_mode = excluded.pricing_mode, hourly_rate = excluded.hourly_rate, "
            "fixed_price = excluded.fixed_price, discount_type = excluded.discount_type, "
            "discount_value = excluded.discount_value, updated_at = excluded.updated_at;");
        // Without a price rule, the mode and both amounts are bound as empty optionals. Without a
        // discount, the type is empty and the value is 0.
        const auto mode =
            draft.priceRule ? std::optional(toStoredName(draft.priceRule->mode)) : std::nullopt;
        const auto discountType =
            draft.discount ? std::optional(toStoredName(draft.discount->type)) : std::nullopt;
        sql::bindAll(upsert, *id, draft.studentId, draft.serviceId, mode,
                     amountFor(draft.priceRule, LessonPricingMode::hourly),
                     amountFor(draft.priceRule, LessonPricingMode::fixed), discountType,
                     draft.discount ? draft.discount->discountValue : qint64(0), now, now);
        upsert.exec();
        return *id;
    });
}

} // namespace kalinor

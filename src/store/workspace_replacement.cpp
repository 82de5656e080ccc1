// Replacing all data by a snapshot (a restore), and wiping all data.

#include "local_tutor_database.h"

#include "sqlite_support.h"
#include "stored_time.h"
#include "workspace_tracking.h"

#include <QSet>

namespace kalinor {

namespace {

// Gives the stored name of the rule's pricing mode, or no value when the record has no rule of its
// own.
std::optional<QString> modeName(const std::optional<LessonPriceRule> &rule)
{
    return rule ? std::optional(toStoredName(rule->mode)) : std::nullopt;
}

// Gives the rule's amount only when the rule exists and uses `mode`. For example, an hourly rule
// of 1500 gives 1500 for hourly and no value for fixed, so each record fills only the amount
// column of its own mode.
std::optional<qint64> amountIf(const std::optional<LessonPriceRule> &rule, LessonPricingMode mode)
{
    return rule && rule->mode == mode ? std::optional(rule->amount) : std::nullopt;
}

// Gives the stored name of the discount type, or no value when there is no discount.
std::optional<QString> typeName(const std::optional<LessonDiscount> &discount)
{
    return discount ? std::optional(toStoredName(discount->type)) : std::nullopt;
}

// Gives zero rather than no value when there is no discount, so discount_value always receives a
// number even where discount_type has none.
qint64 valueOf(const std::optional<LessonDiscount> &discount)
{
    return discount ? discount->discountValue : 0;
}

// Formats the moment with instantText, or gives no value when the moment is absent, as for a
// student who was never archived.
std::optional<QString> utcText(const std::optional<QDateTime> &moment)
{
    return moment ? std::optional(instantText(*moment)) : std::nullopt;
}

// Collects each record's id into a set so that later references can be checked in constant time;
// records sharing an id leave one entry.
template<typename Record> QSet<QString> idsOf(const QList<Record> &records)
{
    QSet<QString> ids;
    ids.reserve(records.size());
    for (const Record &record : records)
        ids.insert(record.id);
    return ids;
}

// The reference when it names one of `ids`, otherwise none.
std::optional<QString> existingOrNull(const QSet<QString> &ids, const std::optional<QString> &id)
{
    // For example, a lesson whose series id is not among the series inserted by this restore is
    // written with no series instead of its dangling id.
    return id && ids.contains(*id) ? id : std::nullopt;
}

// Prepares one INSERT and runs it once per record.
class Inserter
{
public:
    // The query is prepared once here and reused for every record of its table.
    Inserter(SQLite::Database &db, const char *query)
        : m_statement(db, query)
    { }

    // Binds the values in order to the query's placeholders and runs the statement. It then resets
    // the statement so the same prepared statement can be bound and run again for the next record.
    template<typename... Values> void operator()(const Values &...values)
    {
        sql::bindAll(m_statement, values...);
        m_statement.exec();
        m_statement.reset();
    }

private:
    // Owned by the Inserter, so it is finalised when the Inserter goes out of scope at the end of
    // the transaction lambda.
    SQLite::Statement m_statement;
};

// Tables in the order their rows are deleted: every table before the tables it refers to, so
// that no delete has to look for rows that still point at it (lessons refer to packages without
// an index on the reference; deleting the packages first would scan the lessons once per package).
constexpr const char *replacedTables[] = {
    "payments",         "expenses",        "message_templates",   "homeworks",
    "lessons",          "lesson_packages", "lesson_series_slots", "lesson_series",
    "student_services", "services",        "reminders",           "students",
};

// Follows the same child-before-parent order as replacedTables, but also empties app_settings and
// leaves message_templates as they are.
constexpr const char *wipedTables[] = {
    "payments",      "expenses",         "homeworks",
    "lessons",       "lesson_packages",  "lesson_series_slots",
    "lesson_series", "student_services", "services",
    "reminders",     "students",         "app_settings",
};

} // namespace

// Replaces every row of the workspace tables with the snapshot inside one transaction; a throw
// anywhere before the commit leaves the previous data in place. app_settings is not emptied: the
// tax settings are upserted, and the given settings are saved over existing ones.
void LocalTutorDatabase::replaceWorkspace(const TutorWorkspace &workspace,
                                          const QList<std::pair<QString, QString>> &settings)
{
    sql::guarded([&] {
        // Taken once, so every inserted row carries the same created_at and updated_at.
        const QString now = nowText();
        SQLite::Database &connection = db();
        SQLite::Transaction transaction(connection);
        // Emptying a table is not seen row by row: the next snapshot is read whole.
        m_tracking->loaded = false;
        for (const char *table : replacedTables)
            connection.exec(std::string("DELETE FROM ") + table + ';');
        // Goes through an upsert because app_settings is not in replacedTables and its existing
        // rows stay.
        upsertTaxSettings(workspace.taxSettings(), now);

        // Inserts run with referenced rows first: services and students, then the rows that point
        // at them, and lessons before the payments that can point at lessons.
        Inserter service(
            connection,
            "INSERT INTO services (id, name, normalized_name, "
            "default_duration_minutes, pricing_mode, hourly_rate, fixed_price, "
            "is_archived, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        // A service always has a price rule, so its unused amount column gets 0 rather than no
        // value. For example, an hourly service of 1200 stores hourly_rate 1200 and fixed_price 0.
        for (const TeachingService &s : workspace.services())
            service(s.id, s.name, s.normalizedName, s.defaultDurationMinutes,
                    toStoredName(s.priceRule.mode),
                    amountIf(s.priceRule, LessonPricingMode::hourly).value_or(0),
                    amountIf(s.priceRule, LessonPricingMode::fixed).value_or(0), s.isArchived, now,
                    now);

        Inserter student(
            connection,
            "INSERT INTO students (id, name, last_name, first_name, middle_name, contact, subject, "
            "default_price, status, balance, note, contact_person_name, contact_person_last_name, "
            "contact_person_first_name, contact_person_middle_name, contact_person_role, "
            "contact_person_phone, contract_party, is_archived, archived_at, created_at, "
            "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
            "?);");
        // The name column receives the composed full name and contact_person_name receives the
        // guardian's full name, alongside the separate name parts. The balance is written as the
        // snapshot holds it.
        for (const Student &s : workspace.students())
            student(s.id, s.fullName(), s.lastName, s.firstName, s.middleName, s.contact, s.subject,
                    s.defaultPrice, toStoredName(s.status), s.balance, s.note, s.guardianFullName(),
                    s.contactPersonLastName, s.contactPersonFirstName, s.contactPersonMiddleName,
                    s.contactPersonRole, s.contactPersonPhone, toStoredName(s.contractParty),
                    s.isArchived(), utcText(s.archivedAt), now, now);

        Inserter studentService(connection,
                                "INSERT INTO student_services (id, student_id, service_id, "
                                "pricing_mode, hourly_rate, fixed_price, discount_type, "
                                "discount_value, created_at, updated_at) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        // A student service without its own rule leaves pricing_mode and both amounts without a
        // value, unlike services and series, whose rules are not optional.
        for (const StudentService &s : workspace.studentServices())
            studentService(s.id, s.studentId, s.serviceId, modeName(s.priceRule),
                           amountIf(s.priceRule, LessonPricingMode::hourly),
                           amountIf(s.priceRule, LessonPricingMode::fixed), typeName(s.discount),
                           valueOf(s.discount), now, now);

        Inserter series(
            connection,
            "INSERT INTO lesson_series (id, student_id, service_id, starts_on, ends_on, "
            "duration_minutes, topic, pricing_mode, hourly_rate, fixed_price, "
            "discount_type, discount_value, is_archived, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        // Start and end dates are stored as local dates, whereas lessons and payments store
        // instants.
        for (const LessonSeries &s : workspace.lessonSeries())
            series(s.id, s.studentId, s.serviceId, localDateText(s.startsOn),
                   localDateText(s.endsOn), s.durationMinutes, s.topic,
                   toStoredName(s.priceRule.mode),
                   amountIf(s.priceRule, LessonPricingMode::hourly).value_or(0),
                   amountIf(s.priceRule, LessonPricingMode::fixed).value_or(0),
                   typeName(s.discount), valueOf(s.discount), s.isArchived, now, now);

        Inserter slot(connection,
                      "INSERT INTO lesson_series_slots (id, series_id, weekday, "
                      "minute_of_day) VALUES (?, ?, ?, ?);");
        for (const LessonSeriesSlot &s : workspace.lessonSeriesSlots())
            slot(s.id, s.seriesId, s.weekday, s.minuteOfDay);

        // OR IGNORE drops a package whose insert would break a uniqueness constraint, such as a
        // second package with an id already written, and keeps the first one instead of failing
        // the whole restore.
        Inserter package(connection,
                         "INSERT OR IGNORE INTO lesson_packages (id, student_id, title, "
                         "total_lessons, used_lessons, price, paid_at, valid_until, status, "
                         "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        for (const LessonPackage &p : workspace.lessonPackages())
            package(p.id, p.studentId, p.title, p.totalLessons, p.usedLessons, p.price,
                    instantText(p.paidAt), localDateText(p.validUntil), toStoredName(p.status), now,
                    now);

        Inserter lesson(connection,
                        "INSERT INTO lessons (id, student_id, starts_at, duration_minutes, topic, "
                        "status, price, payment_status, package_id, service_id, series_id, "
                        "series_slot_id, base_price, discount_type, discount_value, created_at, "
                        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        // The three tables hold exactly the rows written above, so their ids are known here.
        const QSet<QString> serviceIds = idsOf(workspace.services());
        // Lesson references to services, series and slots that were not inserted above are stored
        // as no value. The package id is passed through unchanged.
        const QSet<QString> seriesIds = idsOf(workspace.lessonSeries());
        const QSet<QString> slotIds = idsOf(workspace.lessonSeriesSlots());
        // The student id and package id go in as given; only the three optional references are
        // filtered.
        for (const Lesson &l : workspace.lessons())
            lesson(l.id, l.studentId, instantText(l.startsAt), l.durationMinutes, l.topic,
                   toStoredName(l.status), l.price, toStoredName(l.paymentStatus), l.packageId,
                   existingOrNull(serviceIds, l.serviceId), existingOrNull(seriesIds, l.seriesId),
                   existingOrNull(slotIds, l.seriesSlotId), l.basePrice, typeName(l.discount),
                   valueOf(l.discount), now, now);

        // The enum fields are stored by their names, and the lesson and package links are written
        // as the snapshot holds them.
        Inserter payment(connection,
                         "INSERT INTO payments (id, student_id, amount, paid_at, purpose, "
                         "payer_type, status, provider, provider_payment_id, lesson_id, "
                         "package_id, created_at, updated_at) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
        for (const Payment &p : workspace.payments())
            payment(p.id, p.studentId, p.amount, instantText(p.paidAt), toStoredName(p.purpose),
                    toStoredName(p.payerType), toStoredName(p.status), toStoredName(p.provider),
                    p.providerPaymentId, p.lessonId, p.packageId, now, now);

        Inserter expense(connection,
                         "INSERT INTO expenses (id, amount, spent_at, category, comment, "
                         "is_deleted, deleted_at, created_at, updated_at) "
                         "VALUES (?, ?, ?, ?, ?, 0, NULL, ?, ?);");
        // validateExpense's result, not the raw category, goes into the category column. Every
        // restored expense is written live, with is_deleted 0, and its comment is trimmed of
        // surrounding whitespace.
        for (const Expense &e : workspace.expenses())
            expense(e.id, e.amount, instantText(e.spentAt), validateExpense(e.amount, e.category),
                    e.comment.trimmed(), now, now);

        Inserter homework(connection,
                          "INSERT INTO homeworks (id, student_id, text, due_date, status, "
                          "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?);");
        for (const Homework &h : workspace.homeworks())
            homework(h.id, h.studentId, h.text, localDateText(h.dueDate), toStoredName(h.status),
                     now, now);

        Inserter reminder(connection,
                          "INSERT INTO reminders (id, title, due_label, is_done, "
                          "created_at) VALUES (?, ?, ?, ?, ?);");
        // Reminders get only created_at; the table is given no updated_at here.
        for (const Reminder &r : workspace.reminders())
            reminder(r.id, r.title, r.dueLabel, r.isDone, now);

        Inserter messageTemplate(connection,
                                 "INSERT INTO message_templates (id, name, body, type, "
                                 "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?);");
        for (const MessageTemplate &t : workspace.messageTemplates())
            messageTemplate(t.id, t.name, t.body, t.type, now, now);

        // Runs after the snapshot's templates are inserted, so it sees them.
        seedDefaultMessageTemplates(now);
        // Runs only after every payment, lesson and package is written, and before the recompute
        // on the next line.
        backfillPaymentLinks(true);
        recomputeLinkedPayments(true);
        // Saved last and in list order, so a key that appears twice ends with its later value.
        for (const auto &[key, value] : settings)
            saveSetting(key, value);
        // Without this commit, the transaction's destructor rolls every delete and insert back.
        transaction.commit();
    });
}

// Empties every table in wipedTables in one transaction, including app_settings but not
// message_templates.
void LocalTutorDatabase::deleteAllData()
{
    sql::guarded([&] {
        SQLite::Transaction transaction(db());
        m_tracking->loaded = false; // the tables are emptied, not their rows deleted one by one
        // Runs in wipedTables order, children before the tables they refer to.
        for (const char *table : wipedTables)
            db().exec(std::string("DELETE FROM ") + table + ';');
        transaction.commit();
    });
}

} // namespace kalinor

/*
 * Builds SELECT statements and turns each result row into a domain record. Each `...Columns` list
 * names its columns in exactly the order the matching `...FromRow` function reads them through
 * RowCursor, which moves one column on with every read. A column added, removed or moved in one
 * must be matched in the other, or every later field reads the wrong column. Ids of other records
 * are read through reference(), so a cursor with a ReadingPass shares their texts across rows. A
 * malformed date or unknown stored name makes the cursor throw FormatError, so a mapping returns
 * either a whole record or nothing.
 */
#include "row_mapping.h"

namespace kalinor {

// The tail is joined after one space only when it is not empty, so selectFrom("reminders",
// reminderColumns, "") gives "SELECT id, title, due_label, is_done FROM reminders;". A tail such
// as a WHERE or ORDER BY clause ends up before the semicolon.
std::string selectFrom(const char *table, const char *columns, const char *tail)
{
    std::string query = "SELECT ";
    query += columns;
    query += " FROM ";
    query += table;
    // The test reads the first character, so tail must point to a string, even if that string is
    // empty.
    if (*tail) {
        query += ' ';
        query += tail;
    }
    query += ';';
    return query;
}

// There is no balance column here: studentFromRow takes each balance from the map it is given.
// is_archived and archived_at are columns the migration adds to older files.
const char *const studentColumns =
    "id, name, contact, subject, default_price, status, note, last_name, first_name, middle_name, "
    "contact_person_name, contact_person_last_name, contact_person_first_name, "
    "contact_person_middle_name, contact_person_role, contact_person_phone, contract_party, "
    "is_archived, archived_at";
// The last two columns, discount_type and discount_value, are read together as one discount by
// lessonFromRow.
const char *const lessonColumns =
    "id, student_id, starts_at, duration_minutes, topic, status, price, payment_status, "
    "package_id, service_id, series_id, series_slot_id, base_price, discount_type, discount_value";
const char *const homeworkColumns = "id, student_id, text, due_date, status";
const char *const paymentColumns =
    "id, student_id, amount, paid_at, purpose, payer_type, status, provider, provider_payment_id, "
    "lesson_id, package_id";
const char *const expenseColumns = "id, amount, spent_at, category, comment";
const char *const lessonPackageColumns =
    "id, student_id, title, total_lessons, used_lessons, price, paid_at, valid_until, status";
const char *const reminderColumns = "id, title, due_label, is_done";
const char *const messageTemplateColumns = "id, name, body, type";
// pricing_mode, hourly_rate and fixed_price must stay adjacent and in this order, because
// priceRule() reads them as three consecutive columns.
const char *const teachingServiceColumns =
    "id, name, normalized_name, default_duration_minutes, pricing_mode, hourly_rate, fixed_price, "
    "is_archived";
const char *const studentServiceColumns =
    "id, student_id, service_id, pricing_mode, hourly_rate, fixed_price, discount_type, "
    "discount_value";
const char *const lessonSeriesColumns =
    "id, student_id, service_id, starts_on, ends_on, duration_minutes, topic, pricing_mode, "
    "hourly_rate, fixed_price, discount_type, discount_value, is_archived";
const char *const lessonSeriesSlotColumns = "id, series_id, weekday, minute_of_day";

// The balance comes from the map, keyed by the id read first, and reads no column, so it does not
// shift the columns after it.
Student studentFromRow(RowCursor &row, const QHash<QString, qint64> &balances)
{
    Student s;
    s.id = row.text();
    s.name = row.text();
    s.contact = row.text();
    s.subject = row.text();
    s.defaultPrice = row.integer();
    s.status = row.enumeration<StudentStatus>();
    // A student with no entry in the map gets a balance of 0.
    s.balance = balances.value(s.id, 0);
    s.note = row.text();
    s.lastName = row.text();
    s.firstName = row.text();
    s.middleName = row.text();
    s.contactPersonName = row.text();
    s.contactPersonLastName = row.text();
    s.contactPersonFirstName = row.text();
    s.contactPersonMiddleName = row.text();
    s.contactPersonRole = row.text();
    s.contactPersonPhone = row.text();
    s.contractParty = row.enumeration<ContractParty>();
    s.archivedFlag = row.flag();
    // Unlike moment(), a NULL or unreadable archived_at gives no value instead of throwing, and a
    // readable one is turned to UTC.
    s.archivedAt = row.lenientUtcMoment();
    return s;
}

Lesson lessonFromRow(RowCursor &row)
{
    Lesson l;
    l.id = row.text();
    l.studentId = row.reference();
    // An unparsable starts_at throws, naming lessons.starts_at in the message.
    l.startsAt = row.moment();
    l.durationMinutes = row.integer();
    l.topic = row.text();
    l.status = row.enumeration<LessonStatus>();
    l.price = row.integer();
    l.paymentStatus = row.enumeration<PaymentStatus>();
    // Each of these four references reads NULL as no value.
    l.packageId = row.optionalReference();
    l.serviceId = row.optionalReference();
    l.seriesId = row.optionalReference();
    l.seriesSlotId = row.optionalReference();
    l.basePrice = row.integer();
    // Reads two columns: a NULL discount_type gives no discount, and the value column is read
    // either way.
    l.discount = row.discount();
    return l;
}

Homework homeworkFromRow(RowCursor &row)
{
    Homework h;
    h.id = row.text();
    h.studentId = row.reference();
    h.text = row.text();
    h.dueDate = row.date();
    h.status = row.enumeration<HomeworkStatus>();
    return h;
}

Payment paymentFromRow(RowCursor &row)
{
    Payment p;
    p.id = row.text();
    p.studentId = row.reference();
    p.amount = row.integer();
    p.paidAt = row.moment();
    p.purpose = row.enumeration<PaymentPurpose>();
    p.payerType = row.enumeration<PaymentPayerType>();
    p.status = row.enumeration<PaymentState>();
    p.provider = row.enumeration<PaymentProvider>();
    p.providerPaymentId = row.optionalText();
    // The lesson id is read as plain optional text, so unlike packageId it is not shared through
    // the pass's texts.
    p.lessonId = row.optionalText();
    p.packageId = row.optionalReference();
    return p;
}

Expense expenseFromRow(RowCursor &row)
{
    Expense e;
    e.id = row.text();
    e.amount = row.integer();
    e.spentAt = row.moment();
    e.category = row.text();
    e.comment = row.text();
    return e;
}

LessonPackage lessonPackageFromRow(RowCursor &row)
{
    LessonPackage p;
    p.id = row.text();
    p.studentId = row.reference();
    p.title = row.text();
    p.totalLessons = row.integer();
    p.usedLessons = row.integer();
    p.price = row.integer();
    p.paidAt = row.moment();
    p.validUntil = row.date();
    p.status = row.enumeration<LessonPackageStatus>();
    return p;
}

Reminder reminderFromRow(RowCursor &row)
{
    Reminder r;
    r.id = row.text();
    r.title = row.text();
    r.dueLabel = row.text();
    r.isDone = row.flag();
    return r;
}

MessageTemplate messageTemplateFromRow(RowCursor &row)
{
    MessageTemplate t;
    t.id = row.text();
    t.name = row.text();
    t.body = row.text();
    t.type = row.text();
    return t;
}

TeachingService teachingServiceFromRow(RowCursor &row)
{
    TeachingService s;
    s.id = row.text();
    s.name = row.text();
    s.normalizedName = row.text();
    s.defaultDurationMinutes = row.integer();
    // Reads three columns and throws when pricing_mode is NULL; NULL rates read as 0.
    s.priceRule = row.priceRule();
    s.isArchived = row.flag();
    return s;
}

StudentService studentServiceFromRow(RowCursor &row)
{
    StudentService s;
    s.id = row.text();
    s.studentId = row.reference();
    s.serviceId = row.reference();
    // A NULL pricing_mode here means the student has no rule of their own for the service, which
    // is not an error.
    s.priceRule = row.optionalPriceRule();
    s.discount = row.discount();
    return s;
}

LessonSeries lessonSeriesFromRow(RowCursor &row)
{
    LessonSeries s;
    s.id = row.text();
    s.studentId = row.reference();
    s.serviceId = row.reference();
    s.startsOn = row.date();
    s.endsOn = row.date();
    s.durationMinutes = row.integer();
    s.topic = row.text();
    s.priceRule = row.priceRule();
    s.discount = row.discount();
    s.isArchived = row.flag();
    return s;
}

LessonSeriesSlot lessonSeriesSlotFromRow(RowCursor &row)
{
    LessonSeriesSlot s;
    s.id = row.text();
    s.seriesId = row.reference();
    // The stored 64-bit integers are narrowed to int.
    s.weekday = int(row.integer());
    s.minuteOfDay = int(row.integer());
    return s;
}

} // namespace kalinor

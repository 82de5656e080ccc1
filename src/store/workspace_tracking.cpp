/*
 * Records which rows the connection writes so that the store can refresh its last snapshot instead
 * of reading everything again. An SQLite update hook maps each written table to a TrackedTable and
 * adds the row's rowid to that table's set. orderKey turns stored moment texts into integers that
 * the long lists are compared by. The LongListReading constants give each long list its table,
 * columns, ordering column and direction, and build the SQL to read the list whole or one row at a
 * time; ListQuery constants describe the short lists, which are read whole.
 */
#include "workspace_tracking.h"

#include <sqlite3.h>

#include <cstring>

namespace kalinor {

namespace {

// "YYYY-MM-DDTHH:MM:SS.mmm", optionally followed by "Z": the forms the store writes.
constexpr std::string_view momentPattern = "dddd-dd-ddTdd:dd:dd.ddd";

// Pairs an SQLite table name with the TrackedTable it is recorded under.
struct TableName
{
    const char *name;
    TrackedTable table;
};

// Writes to tables not listed here are ignored by the hook.
constexpr TableName trackedTables[] = {
    {"students", TrackedTable::students},
    {"lessons", TrackedTable::lessons},
    {"homeworks", TrackedTable::homeworks},
    {"payments", TrackedTable::payments},
    {"expenses", TrackedTable::expenses},
    {"lesson_packages", TrackedTable::lessonPackages},
    {"reminders", TrackedTable::reminders},
    {"message_templates", TrackedTable::messageTemplates},
    {"services", TrackedTable::services},
    {"student_services", TrackedTable::studentServices},
    {"lesson_series", TrackedTable::lessonSeries},
    {"lesson_series_slots", TrackedTable::lessonSeriesSlots},
    {"app_settings", TrackedTable::appSettings},
};

// SQLite calls this for each row inserted, updated or deleted on the connection; the database name
// is ignored. Deletes and updates of students are recorded too, but only an insert sets
// studentsInserted.
void rowWritten(void *context, int operation, const char *, const char *table, sqlite3_int64 rowid)
{
    auto &tracking = *static_cast<WorkspaceTracking *>(context);
    for (const TableName &tracked : trackedTables) {
        if (std::strcmp(tracked.name, table) == 0) {
            tracking.rows(tracked.table).insert(rowid);
            if (tracked.table == TrackedTable::students && operation == SQLITE_INSERT)
                tracking.studentsInserted = true;
            return;
        }
    }
}

} // namespace

OrderKey orderKey(std::string_view text)
{
    const std::size_t length = momentPattern.size();
    // Accepts only the exact pattern length, or that length plus a trailing Z. Any other text
    // gives form 0 and value 0.
    if (text.size() != length && !(text.size() == length + 1 && text.back() == 'Z'))
        return {};
    qint64 value = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (momentPattern[i] == 'd') {
            if (c < '0' || c > '9')
                return {};
            // The 17 digits are joined into one number, so texts of equal length compare as
            // numbers the same way they compare as text.
            value = value * 10 + (c - '0');
        } else if (c != momentPattern[i]) {
            return {};
        }
    }
    // The form is the text's length, so texts with and without a trailing Z get different forms
    // even when their digits match.
    return {value, int(text.size())};
}

// For payments this builds "SELECT <columns>, rowid FROM payments WHERE is_deleted = 0 ORDER BY
// paid_at DESC, rowid ASC;". The rowid tiebreak matches before().
template<typename T> std::string LongListReading<T>::selectAll() const
{
    std::string query = "SELECT ";
    query += columns;
    query += ", rowid FROM ";
    query += table;
    if (softDeleted)
        query += " WHERE is_deleted = 0";
    query += std::string(" ORDER BY ") + keyName + (descending ? " DESC" : " ASC") + ", rowid ASC;";
    return query;
}

// Reads a row even when it is soft-deleted and appends its is_deleted flag, or a constant 0 for
// tables without one, so every list yields the same trailing columns.
template<typename T> std::string LongListReading<T>::selectOne() const
{
    std::string query = "SELECT ";
    query += columns;
    query += softDeleted ? ", rowid, is_deleted FROM " : ", rowid, 0 FROM ";
    query += table;
    query += " WHERE rowid = ?;";
    return query;
}

// clang-format off
const LongListReading<Lesson> lessonReading {
    LongList::lessons, TrackedTable::lessons, "lessons", lessonColumns,
    2, "starts_at", false, true, lessonFromRow, &TutorWorkspace::Data::lessons};
const LongListReading<Homework> homeworkReading {
    LongList::homeworks, TrackedTable::homeworks, "homeworks", homeworkColumns,
    3, "due_date", false, true, homeworkFromRow, &TutorWorkspace::Data::homeworks};
const LongListReading<Payment> paymentReading {
    LongList::payments, TrackedTable::payments, "payments", paymentColumns,
    3, "paid_at", true, true, paymentFromRow, &TutorWorkspace::Data::payments};
const LongListReading<Expense> expenseReading {
    LongList::expenses, TrackedTable::expenses, "expenses", expenseColumns,
    2, "spent_at", true, true, expenseFromRow, &TutorWorkspace::Data::expenses};
// Packages are not soft-deleted, so every row is read. They are ordered newest paid_at first, and
// paid_at is column 6 of lessonPackageColumns.
const LongListReading<LessonPackage> lessonPackageReading {
    LongList::lessonPackages, TrackedTable::lessonPackages, "lesson_packages",
    lessonPackageColumns, 6, "paid_at", true, false, lessonPackageFromRow,
    &TutorWorkspace::Data::lessonPackages};
// clang-format on

const ListQuery studentQuery {"students", studentColumns, "ORDER BY name COLLATE NOCASE"};
// Deleted reminders are left out; unfinished ones come first, newest first within each group.
const ListQuery reminderQuery {"reminders", reminderColumns,
                               "WHERE is_deleted = 0 ORDER BY is_done ASC, created_at DESC"};
const ListQuery messageTemplateQuery {"message_templates", messageTemplateColumns, "ORDER BY name"};
const ListQuery serviceQuery {"services", teachingServiceColumns, "ORDER BY name COLLATE NOCASE"};
const ListQuery studentServiceQuery {"student_services", studentServiceColumns,
                                     "ORDER BY student_id, service_id"};
const ListQuery lessonSeriesQuery {"lesson_series", lessonSeriesColumns, "ORDER BY starts_on, id"};
const ListQuery lessonSeriesSlotQuery {"lesson_series_slots", lessonSeriesSlotColumns,
                                       "ORDER BY series_id, weekday, minute_of_day"};

// These explicit instantiations give other files the selectAll and selectOne definitions that live
// only in this file.
template struct LongListReading<Lesson>;
template struct LongListReading<Homework>;
template struct LongListReading<Payment>;
template struct LongListReading<Expense>;
template struct LongListReading<LessonPackage>;

void followChanges(SQLite::Database &db, WorkspaceTracking &tracking)
{
    // The hook keeps `tracking` by address, so that object has to outlive the connection's use of
    // the hook. The call replaces any update hook set earlier on this connection.
    sqlite3_update_hook(db.getHandle(), rowWritten, &tracking);
}

qint64 dataVersion(SQLite::Database &db)
{
    // The value changes when another connection commits. Commits from this connection leave it as
    // it was, so comparing it with the stored value reveals outside changes only.
    return db.execAndGet("PRAGMA data_version;").getInt64();
}

} // namespace kalinor

#include "table_streaming.h"

#include "local_tutor_database.h"
#include "row_mapping.h"
#include "sqlite_support.h"
#include "workspace_tracking.h"

namespace kalinor {

namespace {

// Selects `columns` of `table` with the `tail` (filter and order) and hands every row on as its
// record.
template<typename Record, typename FromRow>
void streamAll(SQLite::Database &db, const std::string &query, const char *table, FromRow fromRow,
               const WorkspaceRows::Visitor<Record> &visit)
{
    sql::guarded([&] {
        SQLite::Statement statement(db, query);
        while (statement.executeStep()) {
            RowCursor row(statement, table);
            visit(fromRow(row));
        }
    });
}

template<typename Record, typename FromRow>
void streamAll(SQLite::Database &db, const ListQuery &query, FromRow fromRow,
               const WorkspaceRows::Visitor<Record> &visit)
{
    streamAll(db, selectFrom(query.table, query.columns, query.tail), query.table, fromRow, visit);
}

// A long list as loadWorkspace reads it (its rowid comes last and is not read).
template<typename Record>
void streamLong(SQLite::Database &db, const LongListReading<Record> &reading,
                const WorkspaceRows::Visitor<Record> &visit)
{
    streamAll(db, reading.selectAll(), reading.table, reading.fromRow, visit);
}

} // namespace

SQLite::Database &LocalTutorDatabase::connection()
{
    return db();
}

StoredTables::StoredTables(LocalTutorDatabase &store)
    : m_db(store.connection())
    , m_reading(sql::guarded([&] { return std::make_unique<SQLite::Transaction>(m_db); }))
{ }

// Only read: ending the transaction by rolling it back changes nothing.
StoredTables::~StoredTables() = default;

TaxSettings StoredTables::taxSettings()
{
    return sql::guarded([&] { return loadTaxSettings(m_db); });
}

void StoredTables::students(const Visitor<Student> &visit)
{
    const QHash<QString, qint64> balances = sql::guarded([&] { return loadStudentBalances(m_db); });
    streamAll<Student>(
        m_db, studentQuery, [&](RowCursor &row) { return studentFromRow(row, balances); }, visit);
}

void StoredTables::lessons(const Visitor<Lesson> &visit)
{
    streamLong(m_db, lessonReading, visit);
}

void StoredTables::homeworks(const Visitor<Homework> &visit)
{
    streamLong(m_db, homeworkReading, visit);
}

void StoredTables::payments(const Visitor<Payment> &visit)
{
    streamLong(m_db, paymentReading, visit);
}

void StoredTables::expenses(const Visitor<Expense> &visit)
{
    streamLong(m_db, expenseReading, visit);
}

void StoredTables::lessonPackages(const Visitor<LessonPackage> &visit)
{
    streamLong(m_db, lessonPackageReading, visit);
}

void StoredTables::reminders(const Visitor<Reminder> &visit)
{
    streamAll<Reminder>(m_db, reminderQuery, reminderFromRow, visit);
}

void StoredTables::messageTemplates(const Visitor<MessageTemplate> &visit)
{
    streamAll<MessageTemplate>(m_db, messageTemplateQuery, messageTemplateFromRow, visit);
}

void StoredTables::services(const Visitor<TeachingService> &visit)
{
    streamAll<TeachingService>(m_db, serviceQuery, teachingServiceFromRow, visit);
}

void StoredTables::studentServices(const Visitor<StudentService> &visit)
{
    streamAll<StudentService>(m_db, studentServiceQuery, studentServiceFromRow, visit);
}

void StoredTables::lessonSeries(const Visitor<LessonSeries> &visit)
{
    streamAll<LessonSeries>(m_db, lessonSeriesQuery, lessonSeriesFromRow, visit);
}

void StoredTables::lessonSeriesSlots(const Visitor<LessonSeriesSlot> &visit)
{
    streamAll<LessonSeriesSlot>(m_db, lessonSeriesSlotQuery, lessonSeriesSlotFromRow, visit);
}

} // namespace kalinor

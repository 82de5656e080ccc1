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
void streamAll(SQLite::Database &db, const char *table, const char *columns, const char *tail,
               FromRow fromRow, const WorkspaceRows::Visitor<Record> &visit)
{
    streamAll(db, selectFrom(table, columns, tail), table, fromRow, visit);
}

// A long list as loadWorkspace reads it (its rowid comes last and is not read).
template<typename Record>
void streamLong(SQLite::Database &db, const LongListReading<Record> &reading,
                const WorkspaceRows::Visitor<Record> &visit)
{
    streamAll(db, reading.selectAll(), reading.table, reading.fromRow, visit);
}

// What loadWorkspace reads besides the lists, read the same way: each student's balance (paid
// minus charged, from the lessons and payments that are not archived) and the tax settings
// (defaults for missing or unreadable values).
QHash<QString, qint64> storedStudentBalances(SQLite::Database &db)
{
    return sql::guarded([&] {
        QHash<QString, qint64> balances;
        SQLite::Statement charged(db,
                                  "SELECT student_id, COALESCE(SUM(price), 0) FROM lessons WHERE "
                                  "status = 'completed' AND is_deleted = 0 GROUP BY student_id;");
        while (charged.executeStep())
            balances.insert(sql::text(charged.getColumn(0)), -charged.getColumn(1).getInt64());
        SQLite::Statement paid(db,
                               "SELECT student_id, COALESCE(SUM(amount), 0) FROM payments "
                               "WHERE status = 'paid' AND is_deleted = 0 GROUP BY student_id;");
        while (paid.executeStep())
            balances[sql::text(paid.getColumn(0))] += paid.getColumn(1).getInt64();
        return balances;
    });
}

TaxSettings storedTaxSettings(SQLite::Database &db)
{
    QHash<QString, QString> settings;
    sql::guarded([&] {
        SQLite::Statement query(db, "SELECT key, value FROM app_settings;");
        while (query.executeStep())
            settings.insert(sql::text(query.getColumn(0)), sql::text(query.getColumn(1)));
    });
    const auto setting = [&](const char *key) -> std::optional<QString> {
        const auto it = settings.constFind(QLatin1StringView(key));
        return it == settings.constEnd() ? std::nullopt : std::optional(*it);
    };
    const auto decimal = [&](const char *key) -> std::optional<qint64> {
        const auto text = setting(key);
        bool ok = false;
        const qint64 value = text ? text->trimmed().toLongLong(&ok, 10) : 0;
        return ok ? std::optional(value) : std::nullopt;
    };

    const TaxSettings defaults;
    TaxSettings tax;
    const auto regimeName = setting("tax_regime");
    tax.regime = (regimeName ? fromStoredName<TaxRegime>(*regimeName) : std::nullopt)
                     .value_or(defaults.regime);
    tax.annualIncomeLimit = decimal("tax_annual_income_limit").value_or(defaults.annualIncomeLimit);
    tax.individualRateBasisPoints =
        decimal("tax_individual_rate_bp").value_or(defaults.individualRateBasisPoints);
    tax.legalEntityRateBasisPoints =
        decimal("tax_legal_entity_rate_bp").value_or(defaults.legalEntityRateBasisPoints);
    return tax;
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
    return storedTaxSettings(m_db);
}

void StoredTables::students(const Visitor<Student> &visit)
{
    const QHash<QString, qint64> balances = storedStudentBalances(m_db);
    streamAll<Student>(
        m_db, "students", studentColumns, "ORDER BY name COLLATE NOCASE",
        [&](RowCursor &row) { return studentFromRow(row, balances); }, visit);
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
    streamAll<Reminder>(m_db, "reminders", reminderColumns,
                        "WHERE is_deleted = 0 ORDER BY is_done ASC, created_at DESC",
                        reminderFromRow, visit);
}

void StoredTables::messageTemplates(const Visitor<MessageTemplate> &visit)
{
    streamAll<MessageTemplate>(m_db, "message_templates", messageTemplateColumns, "ORDER BY name",
                               messageTemplateFromRow, visit);
}

void StoredTables::services(const Visitor<TeachingService> &visit)
{
    streamAll<TeachingService>(m_db, "services", teachingServiceColumns,
                               "ORDER BY name COLLATE NOCASE", teachingServiceFromRow, visit);
}

void StoredTables::studentServices(const Visitor<StudentService> &visit)
{
    streamAll<StudentService>(m_db, "student_services", studentServiceColumns,
                              "ORDER BY student_id, service_id", studentServiceFromRow, visit);
}

void StoredTables::lessonSeries(const Visitor<LessonSeries> &visit)
{
    streamAll<LessonSeries>(m_db, "lesson_series", lessonSeriesColumns, "ORDER BY starts_on, id",
                            lessonSeriesFromRow, visit);
}

void StoredTables::lessonSeriesSlots(const Visitor<LessonSeriesSlot> &visit)
{
    streamAll<LessonSeriesSlot>(m_db, "lesson_series_slots", lessonSeriesSlotColumns,
                                "ORDER BY series_id, weekday, minute_of_day",
                                lessonSeriesSlotFromRow, visit);
}

} // namespace kalinor

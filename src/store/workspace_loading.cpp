// Reading the whole database into one snapshot, and the tax settings kept as settings rows.

#include "local_tutor_database.h"

#include "row_mapping.h"
#include "sqlite_support.h"
#include "stored_time.h"

#include <QHash>

namespace kalinor {

namespace {

// Selects `columns` of `table` with the `tail` (filter and order) and maps every row.
template<typename T, typename FromRow>
QList<T> readAll(SQLite::Database &db, const char *table, const char *columns, const char *tail,
                 FromRow fromRow)
{
    SQLite::Statement statement(db, selectFrom(table, columns, tail));
    QList<T> rows;
    while (statement.executeStep()) {
        RowCursor row(statement, table);
        rows.append(fromRow(row));
    }
    return rows;
}

QHash<QString, qint64> loadStudentBalances(SQLite::Database &db)
{
    QHash<QString, qint64> balances;
    SQLite::Statement charged(db,
                              "SELECT student_id, COALESCE(SUM(price), 0) FROM lessons "
                              "WHERE status = 'completed' AND is_deleted = 0 GROUP BY student_id;");
    while (charged.executeStep())
        balances.insert(sql::text(charged.getColumn(0)), -charged.getColumn(1).getInt64());
    SQLite::Statement paid(db,
                           "SELECT student_id, COALESCE(SUM(amount), 0) FROM payments "
                           "WHERE status = 'paid' AND is_deleted = 0 GROUP BY student_id;");
    while (paid.executeStep())
        balances[sql::text(paid.getColumn(0))] += paid.getColumn(1).getInt64();
    return balances;
}

std::optional<qint64> decimalInteger(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

TaxSettings loadTaxSettings(SQLite::Database &db)
{
    QHash<QString, QString> settings;
    SQLite::Statement query(db, "SELECT key, value FROM app_settings;");
    while (query.executeStep())
        settings.insert(sql::text(query.getColumn(0)), sql::text(query.getColumn(1)));
    const auto setting = [&](const char *key) -> std::optional<QString> {
        const auto it = settings.constFind(QLatin1StringView(key));
        return it == settings.constEnd() ? std::nullopt : std::optional(*it);
    };

    const TaxSettings defaults;
    TaxSettings tax;
    const auto regimeName = setting("tax_regime");
    tax.regime = (regimeName ? fromStoredName<TaxRegime>(*regimeName) : std::nullopt)
                     .value_or(defaults.regime);
    tax.annualIncomeLimit =
        decimalInteger(setting("tax_annual_income_limit")).value_or(defaults.annualIncomeLimit);
    tax.individualRateBasisPoints = decimalInteger(setting("tax_individual_rate_bp"))
                                        .value_or(defaults.individualRateBasisPoints);
    tax.legalEntityRateBasisPoints = decimalInteger(setting("tax_legal_entity_rate_bp"))
                                         .value_or(defaults.legalEntityRateBasisPoints);
    return tax;
}

} // namespace

TutorWorkspace LocalTutorDatabase::loadWorkspace()
{
    return sql::guarded([&] {
        SQLite::Database &connection = db();
        TutorWorkspace::Data data;
        const QHash<QString, qint64> balances = loadStudentBalances(connection);
        data.taxSettings = loadTaxSettings(connection);
        data.students =
            readAll<Student>(connection, "students", studentColumns, "ORDER BY name COLLATE NOCASE",
                             [&](RowCursor &row) { return studentFromRow(row, balances); });
        data.lessons =
            readAll<Lesson>(connection, "lessons", lessonColumns,
                            "WHERE is_deleted = 0 ORDER BY starts_at ASC", lessonFromRow);
        data.homeworks =
            readAll<Homework>(connection, "homeworks", homeworkColumns,
                              "WHERE is_deleted = 0 ORDER BY due_date ASC", homeworkFromRow);
        data.payments =
            readAll<Payment>(connection, "payments", paymentColumns,
                             "WHERE is_deleted = 0 ORDER BY paid_at DESC", paymentFromRow);
        data.expenses =
            readAll<Expense>(connection, "expenses", expenseColumns,
                             "WHERE is_deleted = 0 ORDER BY spent_at DESC", expenseFromRow);
        data.lessonPackages =
            readAll<LessonPackage>(connection, "lesson_packages", lessonPackageColumns,
                                   "ORDER BY paid_at DESC", lessonPackageFromRow);
        data.reminders = readAll<Reminder>(connection, "reminders", reminderColumns,
                                           "WHERE is_deleted = 0 "
                                           "ORDER BY is_done ASC, created_at DESC",
                                           reminderFromRow);
        data.messageTemplates =
            readAll<MessageTemplate>(connection, "message_templates", messageTemplateColumns,
                                     "ORDER BY name", messageTemplateFromRow);
        data.services =
            readAll<TeachingService>(connection, "services", teachingServiceColumns,
                                     "ORDER BY name COLLATE NOCASE", teachingServiceFromRow);
        data.studentServices =
            readAll<StudentService>(connection, "student_services", studentServiceColumns,
                                    "ORDER BY student_id, service_id", studentServiceFromRow);
        data.lessonSeries = readAll<LessonSeries>(connection, "lesson_series", lessonSeriesColumns,
                                                  "ORDER BY starts_on, id", lessonSeriesFromRow);
        data.lessonSeriesSlots = readAll<LessonSeriesSlot>(
            connection, "lesson_series_slots", lessonSeriesSlotColumns,
            "ORDER BY series_id, weekday, minute_of_day", lessonSeriesSlotFromRow);
        return TutorWorkspace(std::move(data));
    });
}

void LocalTutorDatabase::updateTaxSettings(const TaxSettings &settings)
{
    sql::guarded([&] { upsertTaxSettings(settings, localDateTimeText(m_clock->now())); });
}

void LocalTutorDatabase::upsertTaxSettings(const TaxSettings &settings, const QString &stamp)
{
    SQLite::Statement upsert(db(),
                             "INSERT INTO app_settings (key, value, updated_at) VALUES (?, ?, ?) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value, "
                             "updated_at = excluded.updated_at;");
    const std::pair<const char *, QString> rows[] = {
        {"tax_regime", toStoredName(settings.regime)},
        {"tax_annual_income_limit", QString::number(settings.annualIncomeLimit)},
        {"tax_individual_rate_bp", QString::number(settings.individualRateBasisPoints)},
        {"tax_legal_entity_rate_bp", QString::number(settings.legalEntityRateBasisPoints)},
    };
    for (const auto &[key, value] : rows) {
        sql::bindAll(upsert, key, value, stamp);
        upsert.exec();
        upsert.reset();
    }
}

} // namespace kalinor

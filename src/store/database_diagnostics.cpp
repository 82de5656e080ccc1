// The self-check of the database file: file, tables, columns, SQLite's own checks, row counts.

#include "database_diagnostics.h"

#include "local_tutor_database.h"
#include "sqlite_support.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace kalinor {

namespace {

// A table the self-check expects, with the columns it must have. Columns the file has beyond these
// are never reported.
struct RequiredTable
{
    const char *name;
    std::initializer_list<const char *> columns;
};

// The order here fixes the order of the missing-table and missing-column lists and of
// report.tableCounts. Adding a table or column here makes older files that lack it fail the check.
const RequiredTable requiredTables[] = {
    {"students",
     {"id",
      "name",
      "last_name",
      "first_name",
      "middle_name",
      "contact",
      "subject",
      "default_price",
      "status",
      "balance",
      "note",
      "contact_person_name",
      "contact_person_last_name",
      "contact_person_first_name",
      "contact_person_middle_name",
      "contact_person_role",
      "contact_person_phone",
      "contract_party",
      "is_archived",
      "archived_at"}},
    {"lessons",
     {"id", "student_id", "starts_at", "duration_minutes", "topic", "status", "price",
      "payment_status", "package_id", "is_deleted", "deleted_at", "service_id", "series_id",
      "series_slot_id", "base_price", "discount_type", "discount_value"}},
    {"payments",
     {"id", "student_id", "amount", "paid_at", "purpose", "payer_type", "status", "provider",
      "provider_payment_id", "lesson_id", "package_id", "is_deleted", "deleted_at"}},
    {"expenses",
     {"id", "amount", "spent_at", "category", "comment", "is_deleted", "deleted_at", "created_at",
      "updated_at"}},
    {"lesson_packages",
     {"id", "student_id", "title", "total_lessons", "used_lessons", "price", "paid_at",
      "valid_until", "status"}},
    {"homeworks", {"id", "student_id", "text", "due_date", "status", "is_deleted", "deleted_at"}},
    {"reminders", {"id", "title", "due_label", "is_done", "is_deleted", "deleted_at"}},
    {"app_settings", {"key", "value", "updated_at"}},
    {"message_templates", {"id", "name", "body", "type"}},
    {"services",
     {"id", "name", "normalized_name", "default_duration_minutes", "pricing_mode", "hourly_rate",
      "fixed_price", "is_archived", "created_at", "updated_at"}},
    {"student_services",
     {"id", "student_id", "service_id", "pricing_mode", "hourly_rate", "fixed_price",
      "discount_type", "discount_value", "created_at", "updated_at"}},
    {"lesson_series",
     {"id", "student_id", "service_id", "starts_on", "ends_on", "duration_minutes", "topic",
      "pricing_mode", "hourly_rate", "fixed_price", "discount_type", "discount_value",
      "is_archived", "created_at", "updated_at"}},
    {"lesson_series_slots", {"id", "series_id", "weekday", "minute_of_day"}},
};

QSet<QString> columnsOf(SQLite::Database &db, const char *table)
{
    QSet<QString> columns;
    SQLite::Statement info(db, std::string("PRAGMA table_info(") + table + ");");
    while (info.executeStep())
        columns.insert(sql::text(info.getColumn("name")));
    return columns;
}

// SQLite's name for a database that lives only in this connection's memory.
bool inMemory(const QString &path)
{
    return path == QLatin1StringView(":memory:");
}

} // namespace

// Healthy means every check passed. With no checks at all, std::all_of returns true, so an empty
// report counts as healthy.
bool DatabaseDiagnosticsReport::isHealthy() const
{
    return std::all_of(checks.cbegin(), checks.cend(),
                       [](const auto &check) { return check.passed; });
}

// Builds the text in a fixed layout: a heading with date, path and size in bytes, a blank line,
// the checks, another blank line, then the counts. A failed check with title T and details D
// becomes "[!] T: D", a passed one "[OK] T: D", and a count becomes "lessons: 42".
QString DatabaseDiagnosticsReport::toPlainText() const
{
    QString text;
    const auto line = [&text](const QString &content) {
        text += content + QLatin1Char('\n');
    };
    line(QStringLiteral("Диагностика базы Kalinor"));
    line(QStringLiteral("Дата: ")
         + generatedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    line(QStringLiteral("Файл: ") + databasePath);
    line(QStringLiteral("Размер: ") + QString::number(fileSizeBytes) + QStringLiteral(" байт"));
    line({});
    line(QStringLiteral("Проверки:"));
    for (const DatabaseDiagnosticCheck &check : checks)
        line((check.passed ? QStringLiteral("[OK] ") : QStringLiteral("[!] ")) + check.title
             + QStringLiteral(": ") + check.details);
    line({});
    line(QStringLiteral("Счетчики:"));
    for (const auto &[table, rows] : tableCounts)
        line(table + QStringLiteral(": ") + QString::number(rows));
    return text;
}

// The thresholds are 1024 and 1048576 bytes, with one decimal above the first. For example, 1536
// gives "1.5 КБ", 1048575 gives "1024.0 КБ" because of rounding, and 5 GiB stays in megabytes as
// "5120.0 МБ". Negative values fall into the byte branch.
QString formatFileSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" Б");
    if (bytes < 1048576)
        return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" КБ");
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral(" МБ");
}

// The checks are appended in a fixed order: file, tables, columns, SQLite integrity, foreign keys.
// Row counts follow. Any SQLite failure along the way is handled by sql::guarded, so no partial
// report is returned.
DatabaseDiagnosticsReport LocalTutorDatabase::runDiagnostics()
{
    return sql::guarded([&] {
        SQLite::Database &connection = db();
        DatabaseDiagnosticsReport report;
        report.databasePath = m_path;

        // A memory database passes the file check, and fileSizeBytes stays 0.
        if (inMemory(m_path)) {
            report.checks.append({QStringLiteral("Файл базы данных"), true,
                                  QStringLiteral("Тестовая база в памяти")});
        } else {
            const QFileInfo file(m_path);
            const bool exists = file.exists();
            // A missing file only fails this one check. The SQL checks below still run on the open
            // connection.
            report.fileSizeBytes = exists ? file.size() : 0;
            report.checks.append({QStringLiteral("Файл базы данных"), exists,
                                  exists ? m_path : QStringLiteral("Файл не найден: ") + m_path});
        }

        // Only real tables are collected; views and indexes are left out by type = 'table'.
        QSet<QString> tables;
        {
            SQLite::Statement query(connection,
                                    "SELECT name FROM sqlite_master WHERE type = 'table';");
            while (query.executeStep())
                tables.insert(sql::text(query.getColumn(0)));
        }
        QStringList missingTables;
        QStringList missingColumns;
        QHash<QString, QSet<QString>> presentColumns;
        // A missing table is listed once, and its columns are not listed one by one.
        // presentColumns gets an entry only for tables that exist, and the counting loop below
        // relies on that to skip absent tables.
        for (const RequiredTable &table : requiredTables) {
            const QString name = QLatin1StringView(table.name);
            if (!tables.contains(name)) {
                missingTables.append(name);
                continue;
            }
            const QSet<QString> columns = columnsOf(connection, table.name);
            presentColumns.insert(name, columns);
            for (const char *column : table.columns) {
                if (!columns.contains(QLatin1StringView(column)))
                    missingColumns.append(name + QLatin1Char('.') + QLatin1StringView(column));
            }
        }
        report.checks.append({QStringLiteral("Обязательные таблицы"), missingTables.isEmpty(),
                              missingTables.isEmpty() ? QStringLiteral("Все таблицы на месте")
                                                      : QStringLiteral("Нет таблиц: ")
                                      + missingTables.join(QStringLiteral(", "))});
        report.checks.append(
            {QStringLiteral("Обязательные колонки"), missingColumns.isEmpty(),
             missingColumns.isEmpty()
                 ? QStringLiteral("Все ключевые колонки на месте")
                 : QStringLiteral("Нет колонок: ") + missingColumns.join(QStringLiteral(", "))});

        {
            // SQLite returns a single row "ok" when it finds nothing wrong, and otherwise one row
            // per problem. Only the first row is read, so details show at most the first problem.
            // With no row at all, the check fails with its default text.
            SQLite::Statement integrity(connection, "PRAGMA integrity_check;");
            QString details = QStringLiteral("Проверка не вернула результат");
            bool passed = false;
            if (integrity.executeStep()) {
                const QString value = sql::text(integrity.getColumn(0));
                passed = value == QLatin1StringView("ok");
                details = value.isEmpty() ? QStringLiteral("Нет результата") : value;
            }
            report.checks.append({QStringLiteral("Целостность SQLite"), passed, details});
        }
        {
            SQLite::Statement foreignKeys(connection, "PRAGMA foreign_key_check;");
            qint64 problems = 0;
            while (foreignKeys.executeStep())
                ++problems;
            report.checks.append(
                {QStringLiteral("Связи между таблицами"), problems == 0,
                 problems == 0 ? QStringLiteral("Ошибок внешних ключей не найдено")
                               : QStringLiteral("Найдено проблем: ") + QString::number(problems)});
        }

        // This runs a second pass over requiredTables so that tableCounts keeps their order.
        // Tables absent from the file get no count line at all, rather than a zero.
        for (const RequiredTable &table : requiredTables) {
            const QString name = QLatin1StringView(table.name);
            if (!presentColumns.contains(name))
                continue;
            std::string query = std::string("SELECT COUNT(*) FROM ") + table.name;
            // Archived expenses are not counted (when the file knows of archiving at all).
            if (name == QLatin1StringView("expenses")
                && presentColumns[name].contains(QStringLiteral("is_deleted")))
                query += " WHERE is_deleted = 0";
            // COUNT(*) always yields exactly one row, which is why the result of executeStep is
            // not checked.
            SQLite::Statement count(connection, query + ';');
            count.executeStep();
            report.tableCounts.append({name, count.getColumn(0).getInt64()});
        }
        // The time is taken after all checks have run, so it marks the end of the run.
        report.generatedAt = m_clock->now();
        return report;
    });
}

// Returns an empty std::function for a memory database or a missing file, so callers must test it
// before calling. The lambda captures path and clock by value and uses no member of this object.
// Each call opens its own read-only store, which refuses a newer layout, and the store is
// destroyed when the call returns.
std::function<DatabaseDiagnosticsReport()> LocalTutorDatabase::diagnosticsOnOwnConnection() const
{
    if (inMemory(m_path) || !QFileInfo::exists(m_path))
        return {};
    return [path = m_path, clock = m_clock] {
        return openReadOnly(path, clock)->runDiagnostics();
    };
}

} // namespace kalinor

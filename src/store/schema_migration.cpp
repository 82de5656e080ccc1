// Schema creation and the migration that brings any older file up to date at every start.

#include "local_tutor_database.h"

#include "opening_scan.h"
#include "sqlite_support.h"

#include <QHash>
#include <QSet>

#include <string>

namespace kalinor {

namespace {

// A new file gets no is_archived or archived_at here: migrate adds them with ensureColumn, so new
// and older files end with the same columns. The balance column is created but not in the
// mapping's SELECT list.
constexpr const char *createStudentsTable = R"(CREATE TABLE IF NOT EXISTS students (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    last_name TEXT NOT NULL DEFAULT '',
    first_name TEXT NOT NULL DEFAULT '',
    middle_name TEXT NOT NULL DEFAULT '',
    contact TEXT NOT NULL DEFAULT '',
    subject TEXT NOT NULL DEFAULT '',
    default_price INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL,
    balance INTEGER NOT NULL DEFAULT 0,
    note TEXT NOT NULL DEFAULT '',
    contact_person_name TEXT NOT NULL DEFAULT '',
    contact_person_last_name TEXT NOT NULL DEFAULT '',
    contact_person_first_name TEXT NOT NULL DEFAULT '',
    contact_person_middle_name TEXT NOT NULL DEFAULT '',
    contact_person_role TEXT NOT NULL DEFAULT '',
    contact_person_phone TEXT NOT NULL DEFAULT '',
    contract_party TEXT NOT NULL DEFAULT 'student',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)";

// normalized_name is UNIQUE, so migrateLegacySubjects must reuse an existing service of that name,
// since inserting a second one would fail and roll back the whole migration.
constexpr const char *createServicesTable = R"(CREATE TABLE IF NOT EXISTS services (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    normalized_name TEXT NOT NULL UNIQUE,
    default_duration_minutes INTEGER NOT NULL,
    pricing_mode TEXT NOT NULL,
    hourly_rate INTEGER NOT NULL DEFAULT 0,
    fixed_price INTEGER NOT NULL DEFAULT 0,
    is_archived INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)";

// The pricing columns may be NULL, meaning the student has no rule of their own.
// UNIQUE(student_id, service_id) lets the INSERT OR IGNORE in migrateLegacySubjects skip a pair
// that already exists.
constexpr const char *createStudentServicesTable = R"(CREATE TABLE IF NOT EXISTS student_services (
    id TEXT PRIMARY KEY,
    student_id TEXT NOT NULL REFERENCES students(id) ON DELETE CASCADE,
    service_id TEXT NOT NULL REFERENCES services(id) ON DELETE CASCADE,
    pricing_mode TEXT,
    hourly_rate INTEGER,
    fixed_price INTEGER,
    discount_type TEXT,
    discount_value INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    UNIQUE(student_id, service_id)
);)";

// service_id has no ON DELETE clause, so with foreign keys on, a service still used by a series
// cannot be deleted.
constexpr const char *createLessonSeriesTable = R"(CREATE TABLE IF NOT EXISTS lesson_series (
    id TEXT PRIMARY KEY,
    student_id TEXT NOT NULL REFERENCES students(id) ON DELETE CASCADE,
    service_id TEXT NOT NULL REFERENCES services(id),
    starts_on TEXT NOT NULL,
    ends_on TEXT NOT NULL,
    duration_minutes INTEGER NOT NULL,
    topic TEXT NOT NULL,
    pricing_mode TEXT NOT NULL,
    hourly_rate INTEGER NOT NULL DEFAULT 0,
    fixed_price INTEGER NOT NULL DEFAULT 0,
    discount_type TEXT,
    discount_value INTEGER NOT NULL DEFAULT 0,
    is_archived INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)";

constexpr const char *createLessonSeriesSlotsTable =
    R"(CREATE TABLE IF NOT EXISTS lesson_series_slots (
    id TEXT PRIMARY KEY,
    series_id TEXT NOT NULL REFERENCES lesson_series(id) ON DELETE CASCADE,
    weekday INTEGER NOT NULL,
    minute_of_day INTEGER NOT NULL,
    UNIQUE(series_id, weekday, minute_of_day)
);)";

// service_id, series_id, series_slot_id, base_price and the discount columns are absent here, and
// migrate adds them with ensureColumn on new files too.
constexpr const char *createLessonsTable = R"(CREATE TABLE IF NOT EXISTS lessons (
    id TEXT PRIMARY KEY,
    student_id TEXT NOT NULL REFERENCES students(id) ON DELETE CASCADE,
    starts_at TEXT NOT NULL,
    duration_minutes INTEGER NOT NULL,
    topic TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL,
    price INTEGER NOT NULL DEFAULT 0,
    payment_status TEXT NOT NULL,
    package_id TEXT REFERENCES lesson_packages(id) ON DELETE SET NULL,
    is_deleted INTEGER NOT NULL DEFAULT 0,
    deleted_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)";

// payer_type is absent here, and migrate adds it with the default 'individual'.
constexpr const char *createPaymentsTable = R"(CREATE TABLE IF NOT EXISTS payments (
    id TEXT PRIMARY KEY,
    student_id TEXT NOT NULL REFERENCES students(id) ON DELETE CASCADE,
    amount INTEGER NOT NULL,
    paid_at TEXT NOT NULL,
    purpose TEXT NOT NULL,
    status TEXT NOT NULL,
    provider TEXT NOT NULL,
    provider_payment_id TEXT,
    lesson_id TEXT REFERENCES lessons(id) ON DELETE SET NULL,
    package_id TEXT REFERENCES lesson_packages(id) ON DELETE SET NULL,
    is_deleted INTEGER NOT NULL DEFAULT 0,
    deleted_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)";

constexpr const char *createHomeworksTable = R"(CREATE TABLE IF NOT EXISTS homeworks (
    id TEXT PRIMARY KEY,
    student_id TEXT NOT NULL REFERENCES students(id) ON DELETE CASCADE,
    text TEXT NOT NULL,
    due_date TEXT NOT NULL,
    status TEXT NOT NULL,
    is_deleted INTEGER NOT NULL DEFAULT 0,
    deleted_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)";

constexpr const char *createLessonPackagesTable = R"(CREATE TABLE IF NOT EXISTS lesson_packages (
    id TEXT PRIMARY KEY,
    student_id TEXT NOT NULL REFERENCES students(id) ON DELETE CASCADE,
    title TEXT NOT NULL,
    total_lessons INTEGER NOT NULL,
    used_lessons INTEGER NOT NULL DEFAULT 0,
    price INTEGER NOT NULL DEFAULT 0,
    paid_at TEXT NOT NULL,
    valid_until TEXT NOT NULL,
    status TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)";

constexpr const char *createExpensesTable = R"(CREATE TABLE IF NOT EXISTS expenses (
    id TEXT PRIMARY KEY,
    amount INTEGER NOT NULL,
    spent_at TEXT NOT NULL,
    category TEXT NOT NULL,
    comment TEXT NOT NULL DEFAULT '',
    is_deleted INTEGER NOT NULL DEFAULT 0,
    deleted_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)";

// is_done is declared here, and migrate also ensures it for reminders tables created before it
// existed.
constexpr const char *createRemindersTable = R"(CREATE TABLE IF NOT EXISTS reminders (
    id TEXT PRIMARY KEY,
    title TEXT NOT NULL,
    due_label TEXT NOT NULL,
    is_done INTEGER NOT NULL DEFAULT 0,
    is_deleted INTEGER NOT NULL DEFAULT 0,
    deleted_at TEXT,
    created_at TEXT NOT NULL
);)";

// Key-value pairs, one row per key.
constexpr const char *createAppSettingsTable = R"(CREATE TABLE IF NOT EXISTS app_settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)";

constexpr const char *createMessageTemplatesTable =
    R"(CREATE TABLE IF NOT EXISTS message_templates (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    body TEXT NOT NULL,
    type TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);)";

// A column name and the text that follows it in ALTER TABLE ... ADD COLUMN.
struct ColumnDeclaration
{
    const char *column;
    const char *declaration;
};

// SQLite adds a NOT NULL column with ALTER TABLE only when it has a non-NULL default, so every
// such added column carries one.
constexpr const char *emptyText = "TEXT NOT NULL DEFAULT ''";
// A zero default, used for flags and also for base_price and discount_value.
constexpr const char *noFlag = "INTEGER NOT NULL DEFAULT 0";

} // namespace

// SQLite's user_version, which is 0 in a file that never set it.
int LocalTutorDatabase::storedLayoutVersion()
{
    return db().execAndGet("PRAGMA user_version;").getInt();
}

// Runs before anything is written: a higher stored version throws and leaves the file as it was,
// while an equal or lower one lets the caller continue.
void LocalTutorDatabase::refuseNewerLayout()
{
    if (storedLayoutVersion() > layoutVersion)
        throw FormatError(QStringLiteral(
            "База данных создана более новой версией Kalinor, и эта версия не может с ней "
            "работать. Обновите программу; файл базы не изменён."));
}

// Creates missing tables, adds missing columns and converts legacy data in one transaction,
// reporting each finished stage through done: "schema", "read the payments", "read the lessons"
// and, after the commit, "legacy data". The returned scan carries what was read for the repairs
// that follow.
OpeningScan LocalTutorDatabase::migrate(const std::function<void(const char *step)> &done)
{
    SQLite::Database &connection = db();
    refuseNewerLayout();
    connection.exec("PRAGMA foreign_keys = ON;");
    // Room for a whole practice in memory: loads and restores read every page.
    connection.exec("PRAGMA cache_size = -65536;");

    // All or nothing (SQLite's schema changes are transactional): a file whose layout cannot be
    // completed, such as another program's table of the same name, is left exactly as it was.
    SQLite::Transaction transaction(connection, SQLite::TransactionBehavior::IMMEDIATE);

    // The table must exist before the ensureColumn calls below inspect it.
    connection.exec(createStudentsTable);
    ensureColumn("students", "is_archived", noFlag);
    ensureColumn("students", "archived_at", "TEXT");
    // Must follow the is_archived column above. It marks students archived only by their status,
    // and the `<> 1` test means a file migrated before has no rows to change.
    connection.exec(
        "UPDATE students SET is_archived = 1 WHERE status = 'archived' AND is_archived <> 1;");
    // Each name column is added as NOT NULL with an empty default, so existing rows read as "".
    for (const char *column :
         {"last_name", "first_name", "middle_name", "contact_person_name",
          "contact_person_last_name", "contact_person_first_name", "contact_person_middle_name",
          "contact_person_role", "contact_person_phone"})
        ensureColumn("students", column, emptyText);
    ensureColumn("students", "contract_party", "TEXT NOT NULL DEFAULT 'student'");

    // On a table that already exists these statements do nothing, so any columns it lacks come
    // only from the ensureColumn loops below.
    for (const char *create :
         {createServicesTable, createStudentServicesTable, createLessonSeriesTable,
          createLessonSeriesSlotsTable, createLessonsTable, createPaymentsTable,
          createHomeworksTable, createLessonPackagesTable})
        connection.exec(create);

    // Columns already declared in createLessonsTable are found and skipped. base_price starts at
    // 0, which the repair after the lesson scan relies on.
    for (const auto &[column, declaration] : {
             ColumnDeclaration {"package_id",
                                "TEXT REFERENCES lesson_packages(id) ON DELETE SET NULL"},
             ColumnDeclaration {"is_deleted", noFlag},
             ColumnDeclaration {"deleted_at", "TEXT"},
             ColumnDeclaration {"service_id", "TEXT REFERENCES services(id)"},
             ColumnDeclaration {"series_id",
                                "TEXT REFERENCES lesson_series(id) ON DELETE SET NULL"},
             ColumnDeclaration {"series_slot_id",
                                "TEXT REFERENCES lesson_series_slots(id) ON DELETE SET NULL"},
             ColumnDeclaration {"base_price", noFlag},
             ColumnDeclaration {"discount_type", "TEXT"},
             ColumnDeclaration {"discount_value", noFlag},
         })
        ensureColumn("lessons", column, declaration);

    // payer_type is added NOT NULL with the default 'individual', so existing payments read as
    // individual.
    for (const auto &[column, declaration] : {
             ColumnDeclaration {"payer_type", "TEXT NOT NULL DEFAULT 'individual'"},
             ColumnDeclaration {"lesson_id", "TEXT REFERENCES lessons(id) ON DELETE SET NULL"},
             ColumnDeclaration {"package_id",
                                "TEXT REFERENCES lesson_packages(id) ON DELETE SET NULL"},
             ColumnDeclaration {"is_deleted", noFlag},
             ColumnDeclaration {"deleted_at", "TEXT"},
         })
        ensureColumn("payments", column, declaration);

    // Created with is_deleted and deleted_at already, so expenses needs no ensureColumn calls.
    connection.exec(createExpensesTable);
    // homeworks was created in the loop above; these calls only change older files.
    ensureColumn("homeworks", "is_deleted", noFlag);
    ensureColumn("homeworks", "deleted_at", "TEXT");

    connection.exec(createRemindersTable);
    ensureColumn("reminders", "is_done", noFlag);
    ensureColumn("reminders", "is_deleted", noFlag);
    ensureColumn("reminders", "deleted_at", "TEXT");

    connection.exec(createAppSettingsTable);
    connection.exec(createMessageTemplatesTable);
    // Reported while the transaction is still open: nothing is on disk until the commit.
    done("schema");

    // The payments and the lessons are read once here, for the legacy data below and for the
    // repairs after the migration.
    OpeningScan scan;
    // Payments are scanned first because the lesson scan takes them as input.
    scan.payments = scanPayments(connection);
    done("read the payments");
    scan.lessons = scanLessons(connection, scan.payments);
    done("read the lessons");
    // Fills base_price only where it is still 0, for example a lesson priced 1500 in a file that
    // just gained the column gets base_price 1500. Lessons priced 0 keep 0.
    if (scan.lessons.basePriceMissing)
        connection.exec(
            "UPDATE lessons SET base_price = price WHERE base_price = 0 AND price <> 0;");
    // Gets the students whose lessons the scan found without a service.
    migrateLegacySubjects(scan.lessons.studentsWithUnassignedLessons);
    // Written only when it changes: on a file brought up to date before, the transaction writes
    // nothing, and its commit costs no sync of the disk.
    if (storedLayoutVersion() != layoutVersion)
        connection.exec("PRAGMA user_version = " + std::to_string(layoutVersion) + ';');
    // Everything above, including the legacy conversion, becomes durable here. done("legacy data")
    // is reported only afterwards.
    transaction.commit();
    done("legacy data");
    return scan;
}

void LocalTutorDatabase::ensureColumn(const char *table, const char *column,
                                      const char *declaration)
{
    SQLite::Statement info(db(), std::string("PRAGMA table_info(") + table + ");");
    while (info.executeStep()) {
        if (sql::textView(info.getColumn("name")) == column)
            return;
    }
    db().exec(std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + ' ' + declaration
              + ';');
}

// For each student with a subject, finds or creates the service of that normalised name, assigns
// it to the student at a fixed price equal to their default price, and gives that service to their
// lessons that have none, when the scan listed the student. On a file migrated before, the lookups
// find everything and nothing is written.
void LocalTutorDatabase::migrateLegacySubjects(const QSet<QString> &withUnassignedLessons)
{
    // One timestamp for every row this pass writes.
    const QString now = nowText();
    struct LegacyStudent
    {
        QString id;
        QString subject;
        qint64 defaultPrice;
    };
    // The students are all read, and the query closed at the end of its block, before any row is
    // written.
    QList<LegacyStudent> students;
    {
        SQLite::Statement query(db(),
                                "SELECT id, subject, default_price FROM students "
                                "WHERE subject <> '';");
        while (query.executeStep())
            students.append({sql::text(query.getColumn(0)), sql::text(query.getColumn(1)),
                             query.getColumn(2).getInt64()});
    }

    // The catalogue by normalised name (the first row of a name wins) and the pairs already
    // assigned, read once: on a file migrated before, every student is found here and nothing
    // is written.
    QHash<QString, QString> serviceByName;
    {
        SQLite::Statement query(db(), "SELECT normalized_name, id FROM services ORDER BY rowid;");
        while (query.executeStep()) {
            const QString name = sql::text(query.getColumn(0));
            if (!serviceByName.contains(name))
                serviceByName.insert(name, sql::text(query.getColumn(1)));
        }
    }
    QSet<std::pair<QString, QString>> assigned;
    {
        SQLite::Statement query(db(), "SELECT student_id, service_id FROM student_services;");
        while (query.executeStep())
            assigned.insert({sql::text(query.getColumn(0)), sql::text(query.getColumn(1))});
    }

    // For example, a student with subject "Maths" and default price 2000, where no "Maths" service
    // exists, gets a new fixed-price service at 0 with 60 minutes, and an assignment with fixed
    // price 2000.
    for (const LegacyStudent &student : std::as_const(students)) {
        const QString normalized = normalizeServiceName(student.subject);
        // A subject that normalises to nothing gets no service.
        if (normalized.isEmpty())
            continue;

        auto service = serviceByName.constFind(normalized);
        if (service == serviceByName.constEnd()) {
            const QString id = m_ids.next(db(), "service", "services");
            sql::execute(db(),
                         "INSERT INTO services (id, name, normalized_name, "
                         "default_duration_minutes, pricing_mode, hourly_rate, fixed_price, "
                         "is_archived, created_at, updated_at) "
                         "VALUES (?, ?, ?, 60, 'fixed', 0, 0, 0, ?, ?);",
                         id, student.subject.simplified(), normalized, now, now);
            // Recorded at once, so a second student with the same subject reuses this service
            // instead of inserting a duplicate name that UNIQUE would reject.
            service = serviceByName.insert(normalized, id);
        }
        const QString &serviceId = *service;

        // Checked against the set read up front. INSERT OR IGNORE also skips a pair the UNIQUE
        // constraint already holds.
        if (!assigned.contains({student.id, serviceId})) {
            sql::execute(db(),
                         "INSERT OR IGNORE INTO student_services (id, student_id, service_id, "
                         "pricing_mode, hourly_rate, fixed_price, discount_type, discount_value, "
                         "created_at, updated_at) "
                         "VALUES (?, ?, ?, 'fixed', NULL, ?, NULL, 0, ?, ?);",
                         m_ids.next(db(), "student-service", "student_services"), student.id,
                         serviceId, student.defaultPrice, now, now);
            // Added to the set so a later pass of the loop with the same pair writes nothing.
            assigned.insert({student.id, serviceId});
        }
        // Only lessons with no service are changed, so lessons that already have one keep it.
        if (withUnassignedLessons.contains(student.id))
            sql::execute(db(),
                         "UPDATE lessons SET service_id = ? "
                         "WHERE student_id = ? AND service_id IS NULL;",
                         serviceId, student.id);
    }
}

} // namespace kalinor

/*
 * Checks that opening a file written in the early table layout adds the newer columns and tables,
 * keeps every row and fills derived values such as lesson base prices, payment links and services.
 * Each test writes the old schema with raw SQL before its first store() call, so that call opens
 * the file and brings it up to date. The tests then read the tables back through scalar and count.
 * The last test starts from a file the store itself created and checks that a later start changes
 * neither the schema nor the data.
 */
#include "support/store_fixture.h"

namespace kalinor::test {
namespace {

// A file as an early version of the program left it: no archiving, no name parts, no contact
// person, no soft deletion, no links of payments, no services.
constexpr const char *oldSchemaAndRows = R"(
CREATE TABLE students (id TEXT PRIMARY KEY, name TEXT NOT NULL, contact TEXT NOT NULL DEFAULT '',
    subject TEXT NOT NULL DEFAULT '', default_price INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL, balance INTEGER NOT NULL DEFAULT 0, note TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE lessons (id TEXT PRIMARY KEY, student_id TEXT NOT NULL, starts_at TEXT NOT NULL,
    duration_minutes INTEGER NOT NULL, topic TEXT NOT NULL DEFAULT '', status TEXT NOT NULL,
    price INTEGER NOT NULL DEFAULT 0, payment_status TEXT NOT NULL, created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL);
CREATE TABLE payments (id TEXT PRIMARY KEY, student_id TEXT NOT NULL, amount INTEGER NOT NULL,
    paid_at TEXT NOT NULL, purpose TEXT NOT NULL, status TEXT NOT NULL, provider TEXT NOT NULL,
    provider_payment_id TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE homeworks (id TEXT PRIMARY KEY, student_id TEXT NOT NULL, text TEXT NOT NULL,
    due_date TEXT NOT NULL, status TEXT NOT NULL, created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL);
CREATE TABLE reminders (id TEXT PRIMARY KEY, title TEXT NOT NULL, due_label TEXT NOT NULL,
    created_at TEXT NOT NULL);

INSERT INTO students VALUES
  ('s1', 'Анна', '+7 900', '  Английский   язык ', 1800, 'active', 999, '', 'c', 'u'),
  ('s2', 'Борис', '', '', 1500, 'archived', 0, '', 'c', 'u'),
  ('s3', 'Вера', '', 'английский ЯЗЫК', 2000, 'paused', 0, '', 'c', 'u');
INSERT INTO lessons VALUES
  ('l1', 's1', '2025-03-10T12:00:00.000Z', 60, 'Времена', 'completed', 1800, 'unpaid', 'c', 'u'),
  ('l2', 's1', '2025-03-12T12:00:00.000Z', 90, '', 'planned', 2700, 'unpaid', 'c', 'u'),
  ('l3', 's2', '2025-03-11T12:00:00.000Z', 60, '', 'completed', 1500, 'unpaid', 'c', 'u');
INSERT INTO payments VALUES
  ('p1', 's1', 1800, '2025-03-10T15:00:00.000Z', 'lesson', 'paid', 'manual', NULL, 'c', 'u'),
  ('p2', 's2', 5000, '2025-03-01T10:00:00.000Z', 'prepayment', 'paid', 'manual', NULL, 'c', 'u');
INSERT INTO homeworks VALUES ('h1', 's1', 'Упр. 5', '2025-03-12T00:00:00.000', 'assigned', 'c', 'u');
INSERT INTO reminders VALUES ('r1', 'Позвонить', 'завтра', 'c');
)";

class MigrationTest : public StoreTest
{
};

TEST_F(MigrationTest, OldFileGainsEveryColumnWithoutLosingRows)
{
    // The old layout is written before any store exists, so the store() call below is the first
    // open and the one that upgrades the tables.
    exec(oldSchemaAndRows);
    store();

    const std::pair<const char *, int> rows[] = {
        {"students", 3}, {"lessons", 3}, {"payments", 2}, {"homeworks", 1}, {"reminders", 1}};
    // Streaming the table name into the failure message shows which table lost or gained rows.
    for (const auto &[table, expected] : rows) {
        SQLite::Statement query(raw(), std::string("SELECT COUNT(*) FROM ") + table + ";");
        query.executeStep();
        EXPECT_EQ(query.getColumn(0).getInt(), expected) << table;
    }

    // The added columns exist and carry their defaults or repaired values.
    EXPECT_EQ(scalar("SELECT group_concat(id || ':' || is_archived, ' ') FROM "
                     "(SELECT * FROM students ORDER BY id);"),
              QStringLiteral("s1:0 s2:1 s3:0"));
    // The query has no ORDER BY, which is harmless here because all three students must get the
    // same values: contract_party 'student' and empty last_name and contact_person_phone. A NULL
    // in any of them would make that student's concatenation NULL, and group_concat would drop it
    // from the list.
    EXPECT_EQ(scalar("SELECT group_concat(contract_party || '/' || last_name || '/' || "
                     "contact_person_phone, ' ') FROM students;"),
              QStringLiteral("student// student// student//"));
    // base_price is filled from each lesson's old price column.
    EXPECT_EQ(scalar("SELECT group_concat(id || ':' || base_price, ' ') FROM "
                     "(SELECT * FROM lessons ORDER BY id);"),
              QStringLiteral("l1:1800 l2:2700 l3:1500"));
    // All three lessons must carry the neutral values of the new lesson columns: not deleted, no
    // package, no discount.
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons WHERE is_deleted = 0 AND package_id IS NULL "
                    "AND discount_type IS NULL AND discount_value = 0;"),
              3);
    // Old payments count as paid by an individual and are not deleted.
    EXPECT_EQ(count("SELECT COUNT(*) FROM payments WHERE payer_type = 'individual' "
                    "AND is_deleted = 0;"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM reminders WHERE is_done = 0 AND is_deleted = 0;"), 1);
    // Six message templates are seeded, although the old file had no such table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM message_templates;"), 6);

    // The old lesson payment is linked to the only lesson of that day and price.
    EXPECT_EQ(scalar("SELECT lesson_id FROM payments WHERE id = 'p1';"), QStringLiteral("l1"));
    // p1, 1800 paid on 2025-03-10, matches l1 by student, UTC date and price, so l1 is recomputed
    // to paid. l2 falls on another day with price 2700 and stays unpaid.
    EXPECT_EQ(scalar("SELECT payment_status FROM lessons WHERE id = 'l1';"),
              QStringLiteral("paid"));
    EXPECT_EQ(scalar("SELECT payment_status FROM lessons WHERE id = 'l2';"),
              QStringLiteral("unpaid"));

    const TutorWorkspace workspace = store().loadWorkspace();
    EXPECT_EQ(workspace.students().size(), 3);
    EXPECT_EQ(workspace.lessons().size(), 3);
    // The stored balance of 999 does not come back. The loaded value is 0, which is the 1800 paid
    // against the completed l1, so the planned l2 is not charged.
    EXPECT_EQ(workspace.studentById(QStringLiteral("s1")).balance, 0); // 1800 paid, 1800 charged
    // The old status text 'archived' becomes the archived flag, as the s2:1 check above showed in
    // the table.
    EXPECT_TRUE(workspace.studentById(QStringLiteral("s2")).isArchived());
}

// s1 and s3 store the same subject with different spacing and case, and s2 stores none. The
// upgrade makes one service from them and gives each student with that subject a row carrying
// their old default price.
TEST_F(MigrationTest, LegacySubjectsBecomeOneServiceWithIndividualPrices)
{
    exec(oldSchemaAndRows);
    store();

    ASSERT_EQ(count("SELECT COUNT(*) FROM services;"), 1);
    // The name is the subject with its outer spaces trimmed and inner runs of spaces collapsed,
    // and the normalized name is that name in lower case. Duration 60, fixed pricing and zero
    // prices are the defaults.
    EXPECT_EQ(scalar("SELECT name || '|' || normalized_name || '|' || default_duration_minutes || "
                     "'|' || pricing_mode || '|' || hourly_rate || '|' || fixed_price || '|' || "
                     "is_archived FROM services;"),
              utf8("Английский язык|английский язык|60|fixed|0|0|0"));
    const QString serviceId = scalar("SELECT id FROM services;");
    EXPECT_TRUE(serviceId.startsWith(QStringLiteral("service-")));

    // s1 and s3 name the same subject in other spacing and case; s2 has none.
    EXPECT_EQ(scalar("SELECT group_concat(student_id || ':' || pricing_mode || ':' || "
                     "IFNULL(hourly_rate, 'NULL') || ':' || fixed_price || ':' || "
                     "IFNULL(discount_type, 'NULL') || ':' || discount_value, ' ') FROM "
                     "(SELECT * FROM student_services ORDER BY student_id);"),
              QStringLiteral("s1:fixed:NULL:1800:NULL:0 s3:fixed:NULL:2000:NULL:0"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_services WHERE service_id = "
                    "(SELECT id FROM services);"),
              2);
    // Only lessons of students with the subject point at the service. l3 belongs to s2, so its
    // service_id is NULL, the comparison yields NULL and IFNULL prints it.
    EXPECT_EQ(scalar("SELECT group_concat(id || ':' || IFNULL(service_id = (SELECT id FROM "
                     "services), 'NULL'), ' ') FROM (SELECT * FROM lessons ORDER BY id);"),
              QStringLiteral("l1:1 l2:1 l3:NULL"));

    // Starting again adds nothing.
    m_clock->set(QDateTime(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC));
    // The clock moves before the reopen. Equal counts and the unchanged id show that the second
    // start finds the existing service rather than building another.
    reopen();
    EXPECT_EQ(count("SELECT COUNT(*) FROM services;"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM student_services;"), 2);
    EXPECT_EQ(scalar("SELECT id FROM services;"), serviceId);
}

// The file is made by this version and then given a student with a subject through raw SQL,
// bypassing the store. The first reopen builds the service, and the second must leave everything
// alone.
TEST_F(MigrationTest, SecondStartOfAFreshFileChangesNothing)
{
    store();
    exec("INSERT INTO students (id, name, subject, default_price, status, created_at, updated_at) "
         "VALUES ('s1', 'Анна', 'Математика', 1500, 'active', 'c', 'u');");
    reopen();
    // The full schema text is compared across the next start, so any added table, column or index
    // would show.
    const QString before = scalar("SELECT group_concat(sql, ';') FROM sqlite_master;");
    const qint64 services = count("SELECT COUNT(*) FROM services;");
    reopen();
    EXPECT_EQ(scalar("SELECT group_concat(sql, ';') FROM sqlite_master;"), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM services;"), services);
    // The first reopen turned the subject Математика into exactly one service.
    EXPECT_EQ(services, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM message_templates;"), 6);
}

} // namespace
} // namespace kalinor::test

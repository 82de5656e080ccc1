#include "support/store_fixture.h"

#include <QStringList>

#include <map>

namespace kalinor::test {
namespace {

// The schema of one table in a readable form: columns as declarations, references, and the
// indexes SQLite keeps for primary keys and unique constraints.
struct TableShape
{
    QStringList columns;
    QStringList references;
    QStringList indexes;

    // Defaulted equality compares the three lists element by element, order included.
    friend bool operator==(const TableShape &, const TableShape &) = default;
};

// GoogleTest finds this PrintTo overload and uses it to show both shapes, one list per line, when
// an EXPECT_EQ on shapes fails.
void PrintTo(const TableShape &shape, std::ostream *out)
{
    *out << "\n  columns: " << shape.columns.join(QStringLiteral(", ")).toStdString()
         << "\n  references: " << shape.references.join(QStringLiteral(", ")).toStdString()
         << "\n  indexes: " << shape.indexes.join(QStringLiteral(", ")).toStdString();
}

TableShape readShape(SQLite::Database &db, const std::string &table)
{
    TableShape shape;
    SQLite::Statement columns(db, "PRAGMA table_info(" + table + ");");
    while (columns.executeStep()) {
        // Builds name TYPE then optional NOT NULL, DEFAULT and PRIMARY KEY; dflt_value is the
        // default's SQL text, so a string default keeps its quotes, e.g. last_name TEXT NOT NULL
        // DEFAULT ''.
        QString declaration = QString::fromUtf8(columns.getColumn("name").getText())
            + QLatin1Char(' ') + QString::fromUtf8(columns.getColumn("type").getText());
        if (columns.getColumn("notnull").getInt() == 1)
            declaration += QStringLiteral(" NOT NULL");
        if (!columns.getColumn("dflt_value").isNull())
            declaration += QStringLiteral(" DEFAULT ")
                + QString::fromUtf8(columns.getColumn("dflt_value").getText());
        // pk is the column's position in the primary key and 0 for other columns, so each column
        // of a composite key would be marked too.
        if (columns.getColumn("pk").getInt() > 0)
            declaration += QStringLiteral(" PRIMARY KEY");
        shape.columns.append(declaration);
    }

    SQLite::Statement references(db, "PRAGMA foreign_key_list(" + table + ");");
    while (references.executeStep()) {
        // One string per reference, e.g. student_id -> students(id) ON DELETE CASCADE; ON DELETE
        // shows NO ACTION when no action was declared.
        shape.references.append(
            QStringLiteral("%1 -> %2(%3) ON DELETE %4")
                .arg(QString::fromUtf8(references.getColumn("from").getText()),
                     QString::fromUtf8(references.getColumn("table").getText()),
                     QString::fromUtf8(references.getColumn("to").getText()),
                     QString::fromUtf8(references.getColumn("on_delete").getText())));
    }
    shape.references.sort();

    SQLite::Statement indexes(db, "PRAGMA index_list(" + table + ");");
    while (indexes.executeStep()) {
        // The name is copied out before the nested statement runs, because getText's pointer is
        // only valid until this statement steps again.
        const std::string name = indexes.getColumn("name").getText();
        QStringList indexColumns;
        SQLite::Statement info(db, "PRAGMA index_info(" + name + ");");
        while (info.executeStep())
            indexColumns.append(QString::fromUtf8(info.getColumn("name").getText()));
        // origin is pk for a primary key index, u for a unique constraint and c for CREATE INDEX,
        // giving strings such as u(student_id,service_id) with key columns in index order.
        shape.indexes.append(QString::fromUtf8(indexes.getColumn("origin").getText())
                             + QLatin1Char('(') + indexColumns.join(QLatin1Char(','))
                             + QLatin1Char(')'));
    }
    shape.indexes.sort();
    return shape;
}

QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

// Built once on first call; std::map keys keep the tables in name order. An empty reference list
// means the table must have no foreign keys.
const std::map<std::string, TableShape> &expectedSchema()
{
    static const std::map<std::string, TableShape> schema {
        {"students",
         {list({"id TEXT PRIMARY KEY",
                "name TEXT NOT NULL",
                "last_name TEXT NOT NULL DEFAULT ''",
                "first_name TEXT NOT NULL DEFAULT ''",
                "middle_name TEXT NOT NULL DEFAULT ''",
                "contact TEXT NOT NULL DEFAULT ''",
                "subject TEXT NOT NULL DEFAULT ''",
                "default_price INTEGER NOT NULL DEFAULT 0",
                "status TEXT NOT NULL",
                "balance INTEGER NOT NULL DEFAULT 0",
                "note TEXT NOT NULL DEFAULT ''",
                "contact_person_name TEXT NOT NULL DEFAULT ''",
                "contact_person_last_name TEXT NOT NULL DEFAULT ''",
                "contact_person_first_name TEXT NOT NULL DEFAULT ''",
                "contact_person_middle_name TEXT NOT NULL DEFAULT ''",
                "contact_person_role TEXT NOT NULL DEFAULT ''",
                "contact_person_phone TEXT NOT NULL DEFAULT ''",
                "contract_party TEXT NOT NULL DEFAULT 'student'",
                "created_at TEXT NOT NULL",
                "updated_at TEXT NOT NULL",
                "is_archived INTEGER NOT NULL DEFAULT 0",
                "archived_at TEXT"}),
          {},
          list({"pk(id)"})}},
        {"services",
         {list({"id TEXT PRIMARY KEY", "name TEXT NOT NULL", "normalized_name TEXT NOT NULL",
                "default_duration_minutes INTEGER NOT NULL", "pricing_mode TEXT NOT NULL",
                "hourly_rate INTEGER NOT NULL DEFAULT 0", "fixed_price INTEGER NOT NULL DEFAULT 0",
                "is_archived INTEGER NOT NULL DEFAULT 0", "created_at TEXT NOT NULL",
                "updated_at TEXT NOT NULL"}),
          {},
          list({"pk(id)", "u(normalized_name)"})}},
        {"student_services",
         {list({"id TEXT PRIMARY KEY", "student_id TEXT NOT NULL", "service_id TEXT NOT NULL",
                "pricing_mode TEXT", "hourly_rate INTEGER", "fixed_price INTEGER",
                "discount_type TEXT", "discount_value INTEGER NOT NULL DEFAULT 0",
                "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"}),
          list({"service_id -> services(id) ON DELETE CASCADE",
                "student_id -> students(id) ON DELETE CASCADE"}),
          list({"pk(id)", "u(student_id,service_id)"})}},
        {"lesson_series",
         {list({"id TEXT PRIMARY KEY", "student_id TEXT NOT NULL", "service_id TEXT NOT NULL",
                "starts_on TEXT NOT NULL", "ends_on TEXT NOT NULL",
                "duration_minutes INTEGER NOT NULL", "topic TEXT NOT NULL",
                "pricing_mode TEXT NOT NULL", "hourly_rate INTEGER NOT NULL DEFAULT 0",
                "fixed_price INTEGER NOT NULL DEFAULT 0", "discount_type TEXT",
                "discount_value INTEGER NOT NULL DEFAULT 0",
                "is_archived INTEGER NOT NULL DEFAULT 0", "created_at TEXT NOT NULL",
                "updated_at TEXT NOT NULL"}),
          list({"service_id -> services(id) ON DELETE NO ACTION",
                "student_id -> students(id) ON DELETE CASCADE"}),
          list({"pk(id)"})}},
        {"lesson_series_slots",
         {list({"id TEXT PRIMARY KEY", "series_id TEXT NOT NULL", "weekday INTEGER NOT NULL",
                "minute_of_day INTEGER NOT NULL"}),
          list({"series_id -> lesson_series(id) ON DELETE CASCADE"}),
          list({"pk(id)", "u(series_id,weekday,minute_of_day)"})}},
        {"lessons",
         {list({"id TEXT PRIMARY KEY", "student_id TEXT NOT NULL", "starts_at TEXT NOT NULL",
                "duration_minutes INTEGER NOT NULL", "topic TEXT NOT NULL DEFAULT ''",
                "status TEXT NOT NULL", "price INTEGER NOT NULL DEFAULT 0",
                "payment_status TEXT NOT NULL", "package_id TEXT",
                "is_deleted INTEGER NOT NULL DEFAULT 0", "deleted_at TEXT",
                "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL", "service_id TEXT",
                "series_id TEXT", "series_slot_id TEXT", "base_price INTEGER NOT NULL DEFAULT 0",
                "discount_type TEXT", "discount_value INTEGER NOT NULL DEFAULT 0"}),
          list({"package_id -> lesson_packages(id) ON DELETE SET NULL",
                "series_id -> lesson_series(id) ON DELETE SET NULL",
                "series_slot_id -> lesson_series_slots(id) ON DELETE SET NULL",
                "service_id -> services(id) ON DELETE NO ACTION",
                "student_id -> students(id) ON DELETE CASCADE"}),
          list({"pk(id)"})}},
        {"payments",
         {list({"id TEXT PRIMARY KEY", "student_id TEXT NOT NULL", "amount INTEGER NOT NULL",
                "paid_at TEXT NOT NULL", "purpose TEXT NOT NULL", "status TEXT NOT NULL",
                "provider TEXT NOT NULL", "provider_payment_id TEXT", "lesson_id TEXT",
                "package_id TEXT", "is_deleted INTEGER NOT NULL DEFAULT 0", "deleted_at TEXT",
                "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL",
                "payer_type TEXT NOT NULL DEFAULT 'individual'"}),
          list({"lesson_id -> lessons(id) ON DELETE SET NULL",
                "package_id -> lesson_packages(id) ON DELETE SET NULL",
                "student_id -> students(id) ON DELETE CASCADE"}),
          list({"pk(id)"})}},
        {"homeworks",
         {list({"id TEXT PRIMARY KEY", "student_id TEXT NOT NULL", "text TEXT NOT NULL",
                "due_date TEXT NOT NULL", "status TEXT NOT NULL",
                "is_deleted INTEGER NOT NULL DEFAULT 0", "deleted_at TEXT",
                "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"}),
          list({"student_id -> students(id) ON DELETE CASCADE"}), list({"pk(id)"})}},
        {"lesson_packages",
         {list({"id TEXT PRIMARY KEY", "student_id TEXT NOT NULL", "title TEXT NOT NULL",
                "total_lessons INTEGER NOT NULL", "used_lessons INTEGER NOT NULL DEFAULT 0",
                "price INTEGER NOT NULL DEFAULT 0", "paid_at TEXT NOT NULL",
                "valid_until TEXT NOT NULL", "status TEXT NOT NULL", "created_at TEXT NOT NULL",
                "updated_at TEXT NOT NULL"}),
          list({"student_id -> students(id) ON DELETE CASCADE"}), list({"pk(id)"})}},
        {"expenses",
         {list({"id TEXT PRIMARY KEY", "amount INTEGER NOT NULL", "spent_at TEXT NOT NULL",
                "category TEXT NOT NULL", "comment TEXT NOT NULL DEFAULT ''",
                "is_deleted INTEGER NOT NULL DEFAULT 0", "deleted_at TEXT",
                "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"}),
          {},
          list({"pk(id)"})}},
        {"reminders",
         {list({"id TEXT PRIMARY KEY", "title TEXT NOT NULL", "due_label TEXT NOT NULL",
                "is_done INTEGER NOT NULL DEFAULT 0", "is_deleted INTEGER NOT NULL DEFAULT 0",
                "deleted_at TEXT", "created_at TEXT NOT NULL"}),
          {},
          list({"pk(id)"})}},
        {"app_settings",
         {list({"key TEXT PRIMARY KEY", "value TEXT NOT NULL", "updated_at TEXT NOT NULL"}),
          {},
          list({"pk(key)"})}},
        {"message_templates",
         {list({"id TEXT PRIMARY KEY", "name TEXT NOT NULL", "body TEXT NOT NULL",
                "type TEXT NOT NULL", "created_at TEXT NOT NULL", "updated_at TEXT NOT NULL"}),
          {},
          list({"pk(id)"})}},
    };
    return schema;
}

class SchemaTest : public StoreTest
{
};

TEST_F(SchemaTest, FreshFileHasExactlyTheSchema)
{
    // Opening the store is expected to create the file at path().
    store();
    ASSERT_TRUE(QFile::exists(path()));

    // Every table in sqlite_master is listed, so any table the code creates beyond the expected
    // ones fails this comparison.
    QStringList tables;
    SQLite::Statement names(raw(),
                            "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;");
    while (names.executeStep())
        tables.append(QString::fromUtf8(names.getColumn(0).getText()));
    QStringList expectedTables;
    for (const auto &[table, shape] : expectedSchema())
        expectedTables.append(QString::fromStdString(table));
    // Sorted again on the Qt side so the comparison does not depend on SQLite's and std::map's
    // orderings agreeing.
    expectedTables.sort();
    EXPECT_EQ(tables, expectedTables);

    for (const auto &[table, shape] : expectedSchema())
        EXPECT_EQ(readShape(raw(), table), shape) << table;

    // Only SQLite's automatic indexes, named sqlite_autoindex_, may exist; they are already
    // checked through the shapes, so any explicitly created index fails here.
    EXPECT_EQ(count("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' "
                    "AND name NOT LIKE 'sqlite_autoindex_%';"),
              0);
}

TEST_F(SchemaTest, OpenInDocumentsFolderCreatesTheFileThere)
{
    // A nested path with non-ASCII names that does not yet exist; open must create the folders and
    // a kalinor.sqlite file inside them.
    const QString folder = m_dir.filePath(QStringLiteral("Документы/вложенная"));
    auto db = LocalTutorDatabase::open(folder, m_clock);
    EXPECT_EQ(db->path(), folder + QStringLiteral("/kalinor.sqlite"));
    EXPECT_TRUE(QFile::exists(db->path()));
    // A new file is expected to start with six message templates.
    EXPECT_EQ(db->loadWorkspace().messageTemplates().size(), 6);
}

TEST_F(SchemaTest, NotADatabaseFailsWithStorageError)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of x lack the SQLite header, so opening must fail and surface as the store's
    // StorageError.
    file.write(QByteArray(4096, 'x'));
    file.close();
    EXPECT_THROW(LocalTutorDatabase::openAtPath(path(), m_clock), StorageError);
}

} // namespace
} // namespace kalinor::test

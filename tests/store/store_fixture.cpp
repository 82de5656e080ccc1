/*
 * Provides the shared base for the store tests: a store at a fixed file path, a fixed clock, and a
 * second raw SQLite connection for setup and inspection. Both connections open lazily and point at
 * the same file. Anything written through `raw()` is therefore seen by the store, and anything the
 * store commits can be queried back. `dumpAllTables` snapshots the whole database so that
 * before-and-after comparisons can prove an operation changed nothing.
 */
#include "store_fixture.h"

namespace kalinor::test {

// Every test starts from the same UTC instant, so timestamps the store writes can be compared as
// exact text.
StoreTest::StoreTest()
    : m_clock(
        std::make_shared<FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(9, 30, 0, 125), Qt::UTC)))
{ }

QString StoreTest::path() const
{
    return m_dir.filePath(QStringLiteral("kalinor.sqlite"));
}

LocalTutorDatabase &StoreTest::store()
{
    // The store is opened on first use only. Tests that need the schema call `store()` before
    // touching `raw()`.
    if (!m_store)
        m_store = LocalTutorDatabase::openAtPath(path(), m_clock);
    return *m_store;
}

LocalTutorDatabase &StoreTest::reopen()
{
    // Dropping the store closes its connection, so the next `store()` runs the full open path
    // again on the existing file.
    m_store.reset();
    return store();
}

SQLite::Database &StoreTest::raw()
{
    if (!m_raw) {
        // This raw connection stays open for the whole test. Foreign keys are switched on for it,
        // because SQLite enables them per connection.
        m_raw = std::make_unique<SQLite::Database>(path().toStdString(),
                                                   SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        m_raw->exec("PRAGMA foreign_keys = ON;");
    }
    return *m_raw;
}

void StoreTest::exec(const char *sql)
{
    raw().exec(sql);
}

QString StoreTest::scalar(const char *sql)
{
    SQLite::Statement query(raw(), sql);
    // No row gives an empty `QString`, which callers cannot tell apart from an empty text value.
    if (!query.executeStep())
        return {};
    return QString::fromUtf8(query.getColumn(0).getText());
}

qint64 StoreTest::count(const char *sql)
{
    SQLite::Statement query(raw(), sql);
    // The step's result is not checked: `COUNT(*)` always yields one row.
    query.executeStep();
    return query.getColumn(0).getInt64();
}

QString StoreTest::dumpAllTables()
{
    QString dump;
    // Tables are listed by name and rows by `rowid`, so two dumps of an unchanged database are
    // identical.
    SQLite::Statement tables(raw(),
                             "SELECT name FROM sqlite_master WHERE type = 'table' "
                             "ORDER BY name;");
    while (tables.executeStep()) {
        const std::string table = tables.getColumn(0).getText();
        dump += QString::fromStdString("== " + table + "\n");
        SQLite::Statement rows(raw(), "SELECT * FROM " + table + " ORDER BY rowid;");
        while (rows.executeStep()) {
            for (int i = 0; i < rows.getColumnCount(); ++i) {
                const SQLite::Column column = rows.getColumn(i);
                // NULL is written as the word `NULL`, so it differs from empty text. Every column
                // is followed by a pipe.
                dump +=
                    column.isNull() ? QStringLiteral("NULL") : QString::fromUtf8(column.getText());
                dump += QLatin1Char('|');
            }
            dump += QLatin1Char('\n');
        }
    }
    return dump;
}

void StoreTest::failWrites(const char *event)
{
    // The trigger's name is fixed and it is never dropped, so each matching write fails from then
    // on. A second call in the same database would clash on the name.
    exec((std::string("CREATE TRIGGER fail_next BEFORE ") + event
          + " BEGIN SELECT RAISE(ABORT, 'запись отклонена'); END;")
             .c_str());
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace kalinor::test

namespace kalinor::test {

// Returns a draft whose only set field is the name. Everything else keeps `StudentDraft`'s
// defaults.
StudentDraft studentNamed(const char *name)
{
    StudentDraft draft;
    draft.name = QString::fromUtf8(name);
    return draft;
}

} // namespace kalinor::test

#include "store_fixture.h"

namespace kalinor::test {

StoreTest::StoreTest()
    : m_clock(std::make_shared<FixedClock>(
          QDateTime(QDate(2026, 12, 16), QTime(9, 30, 0, 125), Qt::UTC)))
{
}

QString StoreTest::path() const
{
    return m_dir.filePath(QStringLiteral("kalinor.sqlite"));
}

LocalTutorDatabase &StoreTest::store()
{
    if (!m_store)
        m_store = LocalTutorDatabase::openAtPath(path(), m_clock);
    return *m_store;
}

LocalTutorDatabase &StoreTest::reopen()
{
    m_store.reset();
    return store();
}

SQLite::Database &StoreTest::raw()
{
    if (!m_raw) {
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
    if (!query.executeStep())
        return {};
    return QString::fromUtf8(query.getColumn(0).getText());
}

qint64 StoreTest::count(const char *sql)
{
    SQLite::Statement query(raw(), sql);
    query.executeStep();
    return query.getColumn(0).getInt64();
}

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace kalinor::test

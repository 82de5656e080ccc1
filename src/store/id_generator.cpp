/*
 * Makes row ids from a prefix, the clock's microseconds and a counter that grows with every draw,
 * retrying until the target table has no row with that id. It also reduces an optional id to none
 * when no row carries it.
 */
#include "id_generator.h"

#include "sqlite_support.h"

#include <string>
#include <utility>

namespace kalinor {

namespace {

// The table name is pasted into the query and the id is bound. The function is true as soon as one
// matching row exists.
bool hasRowWithId(SQLite::Database &db, std::string_view table, const QString &id)
{
    std::string query = "SELECT 1 FROM ";
    query += table;
    query += " WHERE id = ? LIMIT 1;";
    SQLite::Statement statement(db, query);
    sql::bindAll(statement, id);
    return statement.executeStep();
}

} // namespace

IdGenerator::IdGenerator(std::shared_ptr<const Clock> clock)
    : m_clock(std::move(clock))
{ }

QString IdGenerator::next(SQLite::Database &db, std::string_view prefix, std::string_view table)
{
    // The loop ends only once an unused id is found. Because the counter grows on every try, two
    // draws in the same microsecond still differ, for example lesson-<micros>-4 and
    // lesson-<micros>-5.
    for (;;) {
        const qint64 micros = m_clock->nowMicroseconds();
        const qint64 counter = m_counter++;
        QString id = QLatin1StringView(prefix.data(), qsizetype(prefix.size()));
        id += QLatin1Char('-') + QString::number(micros) + QLatin1Char('-')
            + QString::number(counter);
        if (!hasRowWithId(db, table, id))
            return id;
    }
}

std::optional<QString> existingIdOrNull(SQLite::Database &db, std::string_view table,
                                        const std::optional<QString> &id)
{
    // Gives none both for an absent id and for an id that no row of the table carries.
    if (!id || !hasRowWithId(db, table, *id))
        return std::nullopt;
    return id;
}

} // namespace kalinor

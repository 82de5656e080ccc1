#pragma once

// Small helpers over SQLiteCpp shared by the store's translation units.

#include "domain/errors.h"

#include <QString>

#include <SQLiteCpp/SQLiteCpp.h>

struct sqlite3;
struct sqlite3_stmt;

#include <optional>
#include <string>
#include <string_view>

namespace kalinor::sql {

// The error a user sees for a failure of SQLite: a Russian sentence that says what happened
// and what to do, with SQLite's own text after it as a detail.
StorageError storageError(int extendedCode, const char *sqliteText);

// Runs `work`, turning SQLite's exceptions into StorageError.
template<typename F> decltype(auto) guarded(F &&work)
{
    try {
        return work();
    } catch (const SQLite::Exception &e) {
        throw storageError(e.getExtendedErrorCode(), e.what());
    }
}

inline void bindValue(SQLite::Statement &statement, int index, const QString &value)
{
    statement.bind(index, value.toStdString());
}

inline void bindValue(SQLite::Statement &statement, int index, const char *value)
{
    statement.bind(index, value);
}

inline void bindValue(SQLite::Statement &statement, int index, const std::optional<QString> &value)
{
    if (value)
        bindValue(statement, index, *value);
    else
        statement.bind(index);
}

inline void bindValue(SQLite::Statement &statement, int index, std::nullopt_t)
{
    statement.bind(index);
}

inline void bindValue(SQLite::Statement &statement, int index, qint64 value)
{
    statement.bind(index, static_cast<int64_t>(value));
}

inline void bindValue(SQLite::Statement &statement, int index, const std::optional<qint64> &value)
{
    if (value)
        bindValue(statement, index, *value);
    else
        statement.bind(index);
}

inline void bindValue(SQLite::Statement &statement, int index, int value)
{
    statement.bind(index, static_cast<int32_t>(value));
}

inline void bindValue(SQLite::Statement &statement, int index, bool value)
{
    statement.bind(index, static_cast<int32_t>(value ? 1 : 0));
}

// Binds the values to parameters 1, 2, ... in order.
template<typename... Values> void bindAll(SQLite::Statement &statement, const Values &...values)
{
    int index = 1;
    (bindValue(statement, index++, values), ...);
}

// Prepares `query`, binds `values` and runs it; returns the number of rows it changed.
template<typename... Values>
int execute(SQLite::Database &db, const char *query, const Values &...values)
{
    SQLite::Statement statement(db, query);
    bindAll(statement, values...);
    return statement.exec();
}

// A statement used through SQLite's C interface, for the loops over many rows: SQLiteCpp makes a
// column object sharing the statement for every value read. Failures throw SQLite::Exception, as
// SQLiteCpp's do.
class RawQuery
{
public:
    RawQuery(SQLite::Database &db, const std::string &query);
    ~RawQuery();
    RawQuery(const RawQuery &) = delete;
    RawQuery &operator=(const RawQuery &) = delete;

    // Steps to the next row; false after the last one.
    bool step();
    sqlite3_stmt *get() const { return m_statement; }
    int columnCount() const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
};

inline std::string_view textView(const SQLite::Column &column)
{
    return {column.getText(), std::size_t(column.getBytes())};
}

inline QString text(const SQLite::Column &column)
{
    return QString::fromUtf8(column.getText(), column.getBytes());
}

inline std::optional<QString> optionalText(const SQLite::Column &column)
{
    if (column.isNull())
        return std::nullopt;
    return text(column);
}

} // namespace kalinor::sql

#pragma once

#include <QtGlobal>

#include <span>
#include <string>
#include <vector>

struct sqlite3;

namespace kalinor::bench {

// One SELECT that loadWorkspace runs and the kind of each of its result columns, left to right:
// 'T' is read with sqlite3_column_text, 'I' with sqlite3_column_int64.
struct WorkspaceQuery
{
    const char *sql;
    const char *columns;
};

// The SELECTs of loadWorkspace, word for word and in the order it runs them.
std::span<const WorkspaceQuery> workspaceQueries();

// A connection opened with the plain C API on an existing file.
class RawConnection
{
public:
    explicit RawConnection(const std::string &path);
    ~RawConnection();
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    sqlite3 *get() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

// Prepares, steps to the end and finalises every workspace query, reading every column of every
// row; returns a checksum of what it read.
qint64 scanWorkspaceRaw(sqlite3 *db);

// Stamps one lesson row with the current time in a transaction of its own: the cost of one
// durable commit.
void commitOneRowRaw(sqlite3 *db);

// Keeps the SQL text of every statement run on the connections opened while it exists.
class StatementRecorder
{
public:
    StatementRecorder();
    ~StatementRecorder();
    StatementRecorder(const StatementRecorder &) = delete;
    StatementRecorder &operator=(const StatementRecorder &) = delete;

    // The texts recorded since the last call, oldest first.
    std::vector<std::string> take();
};

} // namespace kalinor::bench

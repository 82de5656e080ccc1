/*
 * Reproduces the store's workspace reading with the bare SQLite C API, so that benchmarks have
 * something to compare the store against. A fixed table of SELECTs gives each query a string of
 * column kinds, 'I' for integer and anything else for text. scanWorkspaceRaw prepares and steps
 * these queries in order on a connection that a RawConnection owns, and folds every value it reads
 * into a checksum. While a StatementRecorder exists, it registers an auto-extension, so each
 * connection opened after that traces its statements into one list for the whole process, which
 * take() drains. commitOneRowRaw runs one small transaction on a single lesson row.
 */
#include "raw_baseline.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace kalinor::bench {

namespace {

// Copied from the store's workspace loading; the bench checks at start that they still match.
constexpr std::array queries {
    WorkspaceQuery {"PRAGMA data_version;", "I"},
    WorkspaceQuery {"SELECT student_id, price FROM lessons "
                    "WHERE status = 'completed' AND is_deleted = 0;",
                    "TI"},
    WorkspaceQuery {"SELECT student_id, amount FROM payments "
                    "WHERE status = 'paid' AND is_deleted = 0;",
                    "TI"},
    WorkspaceQuery {"SELECT key, value FROM app_settings;", "TT"},
    WorkspaceQuery {"SELECT id, name, contact, subject, default_price, status, note, last_name, "
                    "first_name, middle_name, contact_person_name, contact_person_last_name, "
                    "contact_person_first_name, contact_person_middle_name, contact_person_role, "
                    "contact_person_phone, contract_party, is_archived, archived_at "
                    "FROM students ORDER BY name COLLATE NOCASE;",
                    "TTTTITTTTTTTTTTTTIT"},
    WorkspaceQuery {
        "SELECT id, student_id, starts_at, duration_minutes, topic, status, price, "
        "payment_status, package_id, service_id, series_id, series_slot_id, base_price, "
        "discount_type, discount_value, rowid FROM lessons WHERE is_deleted = 0 "
        "ORDER BY starts_at ASC, rowid ASC;",
        "TTTITTITTTTTITII"},
    WorkspaceQuery {"SELECT id, student_id, text, due_date, status, rowid FROM homeworks "
                    "WHERE is_deleted = 0 ORDER BY due_date ASC, rowid ASC;",
                    "TTTTTI"},
    WorkspaceQuery {
        "SELECT id, student_id, amount, paid_at, purpose, payer_type, status, provider, "
        "provider_payment_id, lesson_id, package_id, rowid FROM payments WHERE is_deleted = 0 "
        "ORDER BY paid_at DESC, rowid ASC;",
        "TTITTTTTTTTI"},
    WorkspaceQuery {"SELECT id, amount, spent_at, category, comment, rowid FROM expenses "
                    "WHERE is_deleted = 0 ORDER BY spent_at DESC, rowid ASC;",
                    "TITTTI"},
    WorkspaceQuery {"SELECT id, student_id, title, total_lessons, used_lessons, price, paid_at, "
                    "valid_until, status, rowid FROM lesson_packages "
                    "ORDER BY paid_at DESC, rowid ASC;",
                    "TTTIIITTTI"},
    WorkspaceQuery {"SELECT id, title, due_label, is_done FROM reminders WHERE is_deleted = 0 "
                    "ORDER BY is_done ASC, created_at DESC;",
                    "TTTI"},
    WorkspaceQuery {"SELECT id, name, body, type FROM message_templates ORDER BY name;", "TTTT"},
    WorkspaceQuery {
        "SELECT id, name, normalized_name, default_duration_minutes, pricing_mode, "
        "hourly_rate, fixed_price, is_archived FROM services ORDER BY name COLLATE NOCASE;",
        "TTTITIII"},
    WorkspaceQuery {"SELECT id, student_id, service_id, pricing_mode, hourly_rate, fixed_price, "
                    "discount_type, discount_value FROM student_services "
                    "ORDER BY student_id, service_id;",
                    "TTTTIITI"},
    WorkspaceQuery {
        "SELECT id, student_id, service_id, starts_on, ends_on, duration_minutes, topic, "
        "pricing_mode, hourly_rate, fixed_price, discount_type, discount_value, is_archived "
        "FROM lesson_series ORDER BY starts_on, id;",
        "TTTTTITTIITII"},
    WorkspaceQuery {"SELECT id, series_id, weekday, minute_of_day FROM lesson_series_slots "
                    "ORDER BY series_id, weekday, minute_of_day;",
                    "TTII"},
};

std::runtime_error sqliteError(sqlite3 *db, const char *what)
{
    return std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// A function-local static, so the single list that every traced connection and every recorder
// shares already exists before any trace callback can run.
std::vector<std::string> &recordedTexts()
{
    static std::vector<std::string> texts;
    return texts;
}

// The callback has the sqlite3_trace_v2 signature. For SQLITE_TRACE_STMT the third argument is the
// prepared statement, and sqlite3_sql returns the text it was prepared from, so the recorded
// strings can be compared byte for byte with the sql of the queries.
int recordStatement(unsigned type, void *, void *statement, void *)
{
    if (type == SQLITE_TRACE_STMT)
        recordedTexts().emplace_back(sqlite3_sql(static_cast<sqlite3_stmt *>(statement)));
    return 0;
}

// SQLite calls this entry point for each connection opened while it is registered. It installs the
// statement trace on that connection and returns the trace call's result code as the extension's
// result.
int traceConnection(sqlite3 *db, const char **, const sqlite3_api_routines *)
{
    return sqlite3_trace_v2(db, SQLITE_TRACE_STMT, recordStatement, nullptr);
}

// sqlite3_auto_extension takes every entry point as a plain void function.
void (*traceEntryPoint())()
{
    // Returns the same function address on every call, so the pointer that the destructor passes
    // to sqlite3_cancel_auto_extension is the one that the constructor registered.
    return reinterpret_cast<void (*)()>(&traceConnection);
}

} // namespace

// The span views the static array and stays valid for the program's whole lifetime.
std::span<const WorkspaceQuery> workspaceQueries()
{
    return queries;
}

RawConnection::RawConnection(const std::string &path)
{
    // The flags have READWRITE but not CREATE, so the file must already exist; a missing file
    // makes the open fail and throws.
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // The message is read before sqlite3_close, because the handle is unusable after it. The
        // handle returned by a failed open still has to be closed.
        const std::runtime_error error = sqliteError(m_db, "cannot open the database");
        sqlite3_close(m_db);
        throw error;
    }
    // The same page cache as the store's connection, so both read from equal footing.
    sqlite3_exec(m_db, "PRAGMA cache_size = -65536;", nullptr, nullptr, nullptr);
}

RawConnection::~RawConnection()
{
    sqlite3_close(m_db);
}

// Each integer column adds its value. Each text column adds its byte length plus its first byte,
// and NULL adds 0. For example, the row ("ab", 5) under "TI" adds 2 + 97 + 5 = 104.
qint64 scanWorkspaceRaw(sqlite3 *db)
{
    qint64 checksum = 0;
    for (const WorkspaceQuery &query : queries) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, query.sql, -1, &statement, nullptr) != SQLITE_OK)
            throw sqliteError(db, query.sql);
        // Checks the column count against the kind string, so SQL that no longer matches its kinds
        // fails here and is never read past the end of the string.
        const int columns = int(std::strlen(query.columns));
        if (sqlite3_column_count(statement) != columns) {
            sqlite3_finalize(statement);
            throw std::logic_error(std::string("column kinds do not fit: ") + query.sql);
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (query.columns[c] == 'I') {
                    checksum += sqlite3_column_int64(statement, c);
                } else {
                    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count
                    // is that of the UTF-8 text.
                    const unsigned char *text = sqlite3_column_text(statement, c);
                    checksum += sqlite3_column_bytes(statement, c) + (text ? text[0] : 0);
                }
            }
        }
        // The statement is finalized before the step code is checked, so it is released on the
        // error path as well.
        sqlite3_finalize(statement);
        // Any code other than SQLITE_DONE, such as a busy or error code, becomes an exception that
        // carries the query's text.
        if (step != SQLITE_DONE)
            throw sqliteError(db, query.sql);
    }
    return checksum;
}

// Clears the shared list, so take() returns only statements run while this recorder exists. Only
// connections opened after registration are traced.
StatementRecorder::StatementRecorder()
{
    recordedTexts().clear();
    sqlite3_auto_extension(traceEntryPoint());
}

StatementRecorder::~StatementRecorder()
{
    // Connections opened after this point are no longer traced. Connections opened before it keep
    // the trace they were given.
    sqlite3_cancel_auto_extension(traceEntryPoint());
}

std::vector<std::string> StatementRecorder::take()
{
    // Moves the whole list out and leaves it empty, so successive calls return disjoint runs of
    // statements.
    return std::exchange(recordedTexts(), {});
}

void commitOneRowRaw(sqlite3 *db)
{
    // sqlite3_exec runs the three statements in order. The strftime value with %f changes from run
    // to run, so the row with the smallest rowid really changes on each commit.
    const char *sql = "BEGIN; UPDATE lessons SET updated_at = strftime('%Y-%m-%dT%H:%M:%f', 'now') "
                      "WHERE rowid = (SELECT MIN(rowid) FROM lessons); COMMIT;";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw sqliteError(db, "one commit");
}

} // namespace kalinor::bench

#include "table_streaming.h"

#include "local_tutor_database.h"
#include "row_mapping.h"
#include "sqlite_support.h"
#include "workspace_tracking.h"

#include <sqlite3.h>

#include <cstring>
#include <string_view>
#include <vector>

namespace kalinor {

namespace {

// Selects `columns` of `table` with the `tail` (filter and order) and hands every row on as its
// record. The rows of one reading share their references and one conversion to local time.
template<typename Record, typename FromRow>
void streamAll(SQLite::Database &db, const std::string &query, const char *table, FromRow fromRow,
               const WorkspaceRows::Visitor<Record> &visit)
{
    sql::guarded([&] {
        SQLite::Statement statement(db, query);
        ReadingPass pass;
        while (statement.executeStep()) {
            RowCursor row(statement, table, &pass);
            visit(fromRow(row));
        }
    });
}

template<typename Record, typename FromRow>
void streamAll(SQLite::Database &db, const ListQuery &query, FromRow fromRow,
               const WorkspaceRows::Visitor<Record> &visit)
{
    streamAll(db, selectFrom(query.table, query.columns, query.tail), query.table, fromRow, visit);
}

// Whether SQLite orders the texts of `table`.`column` as their UTF-8 bytes compare: the file
// keeps its texts in UTF-8 and the column has no collating sequence of its own.
bool orderedAsUtf8Bytes(SQLite::Database &db, const char *table, const char *column)
{
    const char *collation = nullptr;
    if (sqlite3_table_column_metadata(db.getHandle(), "main", table, column, nullptr, &collation,
                                      nullptr, nullptr, nullptr)
            != SQLITE_OK
        || collation == nullptr || std::strcmp(collation, "BINARY") != 0)
        return false;
    SQLite::Statement encoding(db, "PRAGMA encoding;");
    return encoding.executeStep() && encoding.getColumn(0).getString() == "UTF-8";
}

// The reading's SELECT of `selected` (or of its own columns) in rowid order, or in the reverse.
template<typename Record>
std::string inRowidOrder(const LongListReading<Record> &reading, const char *selected,
                         bool backwards)
{
    std::string query = reading.selectAll();
    query.replace(query.find(" ORDER BY "), std::string::npos,
                  backwards ? " ORDER BY rowid DESC;" : " ORDER BY rowid;");
    if (selected) {
        const std::size_t list = std::string_view("SELECT ").size();
        query.replace(list, query.find(" FROM ") - list, selected);
    }
    return query;
}

// How the keys of a long list run along its rowids, the order its rows were written in.
enum class KeyRun { unordered, rising, falling };

// Where a text key goes next to the one before it: SQLite compares texts of a column without a
// collating sequence as memcmp compares their bytes, the shorter first when one begins the other.
int keyStep(std::string_view key, std::string_view last)
{
    return key == last ? 0 : key > last ? 1 : -1;
}

// The keys of the rows in rowid order run one way throughout (rows of one key side by side)
// when every step between them goes that way; any key that is not a text leaves it unordered.
template<typename Record>
KeyRun keyRun(SQLite::Database &db, const LongListReading<Record> &reading)
{
    if (!orderedAsUtf8Bytes(db, reading.table, reading.keyName))
        return KeyRun::unordered;
    SQLite::Statement statement(db, inRowidOrder(reading, reading.keyName, false));
    std::string last;
    int direction = 0;
    for (bool first = true; statement.executeStep(); first = false) {
        const SQLite::Column key = statement.getColumn(0);
        if (key.getType() != SQLITE_TEXT)
            return KeyRun::unordered;
        const std::string_view text = sql::textView(key);
        if (!first) {
            const int step = keyStep(text, last);
            if (step == 0)
                continue;
            if (direction == -step)
                return KeyRun::unordered;
            direction = step;
        }
        last.assign(text);
    }
    return direction < 0 ? KeyRun::falling : KeyRun::rising;
}

// A long list read in the file's own order, by rowid. Most lists are written in time order, so
// their keys usually run one way throughout; then the rowid order, or its reverse with the rows
// of one key put back in rowid order, is the snapshot's order and SQLite need not sort. Returns
// false, having handed on nothing, when the keys do not run one way.
template<typename Record>
bool streamInFileOrder(SQLite::Database &db, const LongListReading<Record> &reading,
                       const WorkspaceRows::Visitor<Record> &visit)
{
    const KeyRun run = keyRun(db, reading);
    if (run == KeyRun::unordered)
        return false;
    const bool reversed = (run == KeyRun::falling) != reading.descending;
    SQLite::Statement statement(db, inRowidOrder(reading, nullptr, reversed));
    // Read backwards, the rows of one key come newest first: they are held until the key
    // changes and handed on oldest first.
    std::vector<Record> sameKey;
    std::string lastKey;
    ReadingPass pass;
    const auto passOnSameKey = [&] {
        for (auto record = sameKey.rbegin(); record != sameKey.rend(); ++record)
            visit(*record);
        sameKey.clear();
    };
    while (statement.executeStep()) {
        RowCursor row(statement, reading.table, &pass);
        if (!reversed) {
            visit(reading.fromRow(row));
            continue;
        }
        const std::string_view key = sql::textView(statement.getColumn(reading.keyColumn));
        if (key != lastKey) {
            passOnSameKey();
            lastKey.assign(key);
        }
        sameKey.push_back(reading.fromRow(row));
    }
    passOnSameKey();
    return true;
}

// A long list in snapshot order, as loadWorkspace reads it (its rowid comes last and is not
// read): sorted by SQLite only when the file's own order is not already that order.
template<typename Record>
void streamLong(SQLite::Database &db, const LongListReading<Record> &reading,
                const WorkspaceRows::Visitor<Record> &visit)
{
    const auto sorted = [&](const WorkspaceRows::Visitor<Record> &to) {
        streamAll(db, reading.selectAll(), reading.table, reading.fromRow, to);
    };
    bool streamed = false;
    try {
        streamed = sql::guarded([&] { return streamInFileOrder(db, reading, visit); });
    } catch (const FormatError &) {
        // Of several rows that cannot be read, the one reported is the first in snapshot order.
        sorted([](const Record &) {});
        throw;
    }
    if (!streamed)
        sorted(visit);
}

} // namespace

SQLite::Database &LocalTutorDatabase::connection()
{
    return db();
}

namespace {

// More than any practice's file: the whole file is mapped.
constexpr qint64 mappedBytes = qint64(1) << 30;

qint64 mmapSize(SQLite::Database &db)
{
    SQLite::Statement query(db, "PRAGMA mmap_size;");
    return query.executeStep() ? query.getColumn(0).getInt64() : 0;
}

void setMmapSize(SQLite::Database &db, qint64 bytes)
{
    db.exec("PRAGMA mmap_size = " + std::to_string(bytes) + ";");
}

} // namespace

// The pages are read through a memory map instead of being copied one by one: the long lists
// are read more than once (their balances, their order and their rows), and the map serves the
// later readings without going back to the file.
StoredTables::StoredTables(LocalTutorDatabase &store)
    : m_db(store.connection())
    , m_mappedBefore(sql::guarded([&] {
        const qint64 before = mmapSize(m_db);
        setMmapSize(m_db, mappedBytes);
        return before;
    }))
    , m_reading(sql::guarded([&] { return std::make_unique<SQLite::Transaction>(m_db); }))
{ }

// Only read: ending the transaction by rolling it back changes nothing. The connection's map
// goes back to what it was.
StoredTables::~StoredTables()
{
    m_reading.reset();
    try {
        setMmapSize(m_db, m_mappedBefore);
    } catch (const SQLite::Exception &) {
        // The setting only changes speed; the connection reads correctly either way.
    }
}

TaxSettings StoredTables::taxSettings()
{
    return sql::guarded([&] { return loadTaxSettings(m_db); });
}

void StoredTables::students(const Visitor<Student> &visit)
{
    const QHash<QString, qint64> balances = sql::guarded([&] { return loadStudentBalances(m_db); });
    streamAll<Student>(
        m_db, studentQuery, [&](RowCursor &row) { return studentFromRow(row, balances); }, visit);
}

void StoredTables::lessons(const Visitor<Lesson> &visit)
{
    streamLong(m_db, lessonReading, visit);
}

void StoredTables::homeworks(const Visitor<Homework> &visit)
{
    streamLong(m_db, homeworkReading, visit);
}

void StoredTables::payments(const Visitor<Payment> &visit)
{
    streamLong(m_db, paymentReading, visit);
}

void StoredTables::expenses(const Visitor<Expense> &visit)
{
    streamLong(m_db, expenseReading, visit);
}

void StoredTables::lessonPackages(const Visitor<LessonPackage> &visit)
{
    streamLong(m_db, lessonPackageReading, visit);
}

void StoredTables::reminders(const Visitor<Reminder> &visit)
{
    streamAll<Reminder>(m_db, reminderQuery, reminderFromRow, visit);
}

void StoredTables::messageTemplates(const Visitor<MessageTemplate> &visit)
{
    streamAll<MessageTemplate>(m_db, messageTemplateQuery, messageTemplateFromRow, visit);
}

void StoredTables::services(const Visitor<TeachingService> &visit)
{
    streamAll<TeachingService>(m_db, serviceQuery, teachingServiceFromRow, visit);
}

void StoredTables::studentServices(const Visitor<StudentService> &visit)
{
    streamAll<StudentService>(m_db, studentServiceQuery, studentServiceFromRow, visit);
}

void StoredTables::lessonSeries(const Visitor<LessonSeries> &visit)
{
    streamAll<LessonSeries>(m_db, lessonSeriesQuery, lessonSeriesFromRow, visit);
}

void StoredTables::lessonSeriesSlots(const Visitor<LessonSeriesSlot> &visit)
{
    streamAll<LessonSeriesSlot>(m_db, lessonSeriesSlotQuery, lessonSeriesSlotFromRow, visit);
}

} // namespace kalinor

#pragma once

// What the store remembers about the snapshot it made last, so that the next one can be made
// from the rows written since instead of reading everything again.

#include "domain/tutor_workspace.h"
#include "row_mapping.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <array>
#include <string>
#include <string_view>

namespace kalinor {

// Where a row of a long list sits in SQLite's order: its key column as a number, then its rowid.
struct RowPlace
{
    qint64 key = 0;
    qint64 rowid = 0;

    friend bool operator==(const RowPlace &, const RowPlace &) = default;
};

// The number a stored moment sorts by, and the form of its text (its length, or 0 for a text of
// another shape). Texts of one form sort as their numbers do.
struct OrderKey
{
    qint64 value = 0;
    int form = 0;
};
OrderKey orderKey(std::string_view text);

// How a short list is read whole: its table, its columns and the filter and order after them.
struct ListQuery
{
    const char *table;
    const char *columns;
    const char *tail;
};

extern const ListQuery studentQuery;
extern const ListQuery reminderQuery;
extern const ListQuery messageTemplateQuery;
extern const ListQuery serviceQuery;
extern const ListQuery studentServiceQuery;
extern const ListQuery lessonSeriesQuery;
extern const ListQuery lessonSeriesSlotQuery;

// Each student's balance: paid minus charged, from the payments and lessons that are not
// archived, grouped by student (students without either are not in the map).
QHash<QString, qint64> loadStudentBalances(SQLite::Database &db);
// The tax settings kept as settings rows; defaults for missing or unreadable values.
TaxSettings loadTaxSettings(SQLite::Database &db);

// The tables whose changes the store follows.
enum class TrackedTable {
    students,
    lessons,
    homeworks,
    payments,
    expenses,
    lessonPackages,
    reminders,
    messageTemplates,
    services,
    studentServices,
    lessonSeries,
    lessonSeriesSlots,
    appSettings,
    count
};

// The long lists, which are brought up to date row by row.
enum class LongList { lessons, homeworks, payments, expenses, lessonPackages, count };

// How one long list is read: its SELECT, the column it is ordered by and where the record goes.
template<typename T> struct LongListReading
{
    LongList list;
    TrackedTable tracked;
    const char *table;
    const char *columns;
    int keyColumn; // index of the ordering column in `columns`
    const char *keyName;
    bool descending;
    bool softDeleted; // rows with is_deleted = 1 are not part of the snapshot
    T (*fromRow)(RowCursor &);
    QList<T> TutorWorkspace::Data::*field;

    // The whole list in snapshot order, the rowid last.
    std::string selectAll() const;
    // One row by rowid, with the rowid and whether it is deleted last.
    std::string selectOne() const;
    // Whether the row at `a` comes before the row at `b` in snapshot order. Rows of one key keep
    // the order they were written in, whichever way the list runs, so that a snapshot written
    // into an empty file reads back in its own order.
    bool before(const RowPlace &a, const RowPlace &b) const
    {
        if (a.key != b.key)
            return descending ? a.key > b.key : a.key < b.key;
        return a.rowid < b.rowid;
    }
};

extern const LongListReading<Lesson> lessonReading;
extern const LongListReading<Homework> homeworkReading;
extern const LongListReading<Payment> paymentReading;
extern const LongListReading<Expense> expenseReading;
extern const LongListReading<LessonPackage> lessonPackageReading;

// The rows of a long list as the last snapshot holds them, and that snapshot's list itself, by
// address, to recognise it when it comes back.
struct LoadedList
{
    QList<RowPlace> places;
    const void *data = nullptr;
    qsizetype size = 0;
    int form = -1; // the one form of every key text; 0 when they differ, -1 for no row yet
    // Rows the opening counted in the table before any snapshot, to make room for them at once.
    qsizetype expectedRows = 0;

    template<typename T> void remember(const QList<T> &list)
    {
        data = list.isEmpty() ? nullptr : list.constData();
        size = list.size();
    }
    template<typename T> bool holds(const QList<T> &list) const
    {
        return list.size() == size && (list.isEmpty() || list.constData() == data);
    }
    void addForm(int keyForm)
    {
        if (form == -1)
            form = keyForm;
        else if (form != keyForm)
            form = 0;
    }
};

struct WorkspaceTracking
{
    std::array<LoadedList, std::size_t(LongList::count)> lists;
    // Rowids written since the last snapshot, per table (every write, also one rolled back).
    std::array<QSet<qint64>, std::size_t(TrackedTable::count)> touched;
    // Whether a student was added since the last snapshot.
    bool studentsInserted = false;
    // Whether the last snapshot can be brought up to date row by row.
    bool loaded = false;
    // SQLite's counter of changes made by other connections, when the last snapshot was made.
    qint64 dataVersion = 0;

    LoadedList &list(LongList which) { return lists[std::size_t(which)]; }
    QSet<qint64> &rows(TrackedTable table) { return touched[std::size_t(table)]; }
    bool anyTouched(TrackedTable table) const { return !touched[std::size_t(table)].isEmpty(); }
    void clearTouched()
    {
        for (QSet<qint64> &rowids : touched)
            rowids.clear();
        studentsInserted = false;
    }
};

// Follows every row the connection writes from now on (SQLite's update hook).
void followChanges(SQLite::Database &db, WorkspaceTracking &tracking);
// SQLite's counter of changes committed by other connections.
qint64 dataVersion(SQLite::Database &db);

} // namespace kalinor

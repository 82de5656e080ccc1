#pragma once

#include "store/workspace_rows.h"

#include <memory>

namespace SQLite {
class Database;
class Transaction;
} // namespace SQLite

namespace kalinor {

class LocalTutorDatabase;

// The workspace read straight from the database file, one row at a time: each row becomes its
// record (with the same row mappings and in the same order as loadWorkspace) and is handed on,
// without building a snapshot. For work that only passes the records on, such as writing a
// backup or the CSV files.
//
// All reads of one StoredTables see the same state of the file: it holds a read transaction from
// construction to destruction, so keep it only as long as the reading lasts. Errors as
// loadWorkspace: StorageError for SQLite, FormatError for a stored value that cannot be read.
class StoredTables final : public WorkspaceRows
{
public:
    explicit StoredTables(LocalTutorDatabase &store);
    ~StoredTables() override;
    StoredTables(const StoredTables &) = delete;
    StoredTables &operator=(const StoredTables &) = delete;

    TaxSettings taxSettings() override;
    void students(const Visitor<Student> &visit) override;
    void lessons(const Visitor<Lesson> &visit) override;
    void homeworks(const Visitor<Homework> &visit) override;
    void payments(const Visitor<Payment> &visit) override;
    void expenses(const Visitor<Expense> &visit) override;
    void lessonPackages(const Visitor<LessonPackage> &visit) override;
    void reminders(const Visitor<Reminder> &visit) override;
    void messageTemplates(const Visitor<MessageTemplate> &visit) override;
    void services(const Visitor<TeachingService> &visit) override;
    void studentServices(const Visitor<StudentService> &visit) override;
    void lessonSeries(const Visitor<LessonSeries> &visit) override;
    void lessonSeriesSlots(const Visitor<LessonSeriesSlot> &visit) override;

private:
    SQLite::Database &m_db;
    qint64 m_mappedBefore; // the connection's memory map before
    std::unique_ptr<SQLite::Transaction> m_reading;
};

} // namespace kalinor

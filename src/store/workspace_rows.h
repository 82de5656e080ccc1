#pragma once

#include "domain/tutor_workspace.h"

#include <functional>

namespace kalinor {

// The records of a workspace handed out one at a time, table by table, each table in snapshot
// order (the order loadWorkspace gives its lists). Writers of backups and exports read their
// records from here, so that a snapshot already in memory and the database file read row by row
// go through the same formatting code.
class WorkspaceRows
{
public:
    template<typename Record> using Visitor = std::function<void(const Record &)>;

    virtual ~WorkspaceRows() = default;

    virtual TaxSettings taxSettings() = 0;
    virtual void students(const Visitor<Student> &visit) = 0;
    virtual void lessons(const Visitor<Lesson> &visit) = 0;
    virtual void homeworks(const Visitor<Homework> &visit) = 0;
    virtual void payments(const Visitor<Payment> &visit) = 0;
    virtual void expenses(const Visitor<Expense> &visit) = 0;
    virtual void lessonPackages(const Visitor<LessonPackage> &visit) = 0;
    virtual void reminders(const Visitor<Reminder> &visit) = 0;
    virtual void messageTemplates(const Visitor<MessageTemplate> &visit) = 0;
    virtual void services(const Visitor<TeachingService> &visit) = 0;
    virtual void studentServices(const Visitor<StudentService> &visit) = 0;
    virtual void lessonSeries(const Visitor<LessonSeries> &visit) = 0;
    virtual void lessonSeriesSlots(const Visitor<LessonSeriesSlot> &visit) = 0;
};

// The records of a snapshot in memory.
class SnapshotRows final : public WorkspaceRows
{
public:
    explicit SnapshotRows(const TutorWorkspace &workspace)
        : m_workspace(workspace)
    { }

    TaxSettings taxSettings() override { return m_workspace.taxSettings(); }
    void students(const Visitor<Student> &visit) override { each(m_workspace.students(), visit); }
    void lessons(const Visitor<Lesson> &visit) override { each(m_workspace.lessons(), visit); }
    void homeworks(const Visitor<Homework> &visit) override
    {
        each(m_workspace.homeworks(), visit);
    }
    void payments(const Visitor<Payment> &visit) override { each(m_workspace.payments(), visit); }
    void expenses(const Visitor<Expense> &visit) override { each(m_workspace.expenses(), visit); }
    void lessonPackages(const Visitor<LessonPackage> &visit) override
    {
        each(m_workspace.lessonPackages(), visit);
    }
    void reminders(const Visitor<Reminder> &visit) override
    {
        each(m_workspace.reminders(), visit);
    }
    void messageTemplates(const Visitor<MessageTemplate> &visit) override
    {
        each(m_workspace.messageTemplates(), visit);
    }
    void services(const Visitor<TeachingService> &visit) override
    {
        each(m_workspace.services(), visit);
    }
    void studentServices(const Visitor<StudentService> &visit) override
    {
        each(m_workspace.studentServices(), visit);
    }
    void lessonSeries(const Visitor<LessonSeries> &visit) override
    {
        each(m_workspace.lessonSeries(), visit);
    }
    void lessonSeriesSlots(const Visitor<LessonSeriesSlot> &visit) override
    {
        each(m_workspace.lessonSeriesSlots(), visit);
    }

private:
    template<typename Record>
    static void each(const QList<Record> &records, const Visitor<Record> &visit)
    {
        for (const Record &record : records)
            visit(record);
    }

    const TutorWorkspace &m_workspace;
};

} // namespace kalinor

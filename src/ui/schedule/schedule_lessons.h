#pragma once

#include "domain/tutor_workspace.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kalinor {

// One lesson that a changed lesson would overlap.
struct LessonConflict
{
    Lesson other;
    QDateTime checkedStart; // the start of the range that was checked
    QString studentName; // the `name` of the other lesson's student, empty when unknown
};

// Whether the lesson overlaps another lesson of the list (another id, not canceled). A canceled
// lesson never does. Walks the whole list: for many lessons use ScheduleIndex.
bool lessonHasConflict(const Lesson &lesson, const QList<Lesson> &lessons);

// The lessons of the workspace (other than `lessonId`, not canceled) that a lesson of
// `durationMinutes` starting at `newStart` would overlap, in the workspace's order.
QList<LessonConflict> lessonConflicts(qint64 durationMinutes, const QString &lessonId,
                                      const QDateTime &newStart, const TutorWorkspace &workspace);

// For every student, the names of their individual services (archived ones too), in the order of
// the student services: extra words that find the student in a search field.
QHash<QString, QStringList> serviceNamesByStudent(const TutorWorkspace &workspace);

// The month's name with a capital letter: "Март".
QString monthName(int month);
// The month in lower case and the year: "март 2025".
QString monthTitle(QDate date);

// What the schedule's lists are narrowed to.
struct ScheduleFilter
{
    std::optional<QString> studentId;
    std::optional<LessonStatus> status;
    bool conflictsOnly = false;

    bool isSet() const { return studentId || status || conflictsOnly; }
    friend bool operator==(const ScheduleFilter &, const ScheduleFilter &) = default;
};

// The lessons of one snapshot arranged for the calendar: sorted by start, grouped by day, and the
// set of those that overlap another lesson of the whole workspace, all found once, in
// O(n log n), when the index is made.
class ScheduleIndex
{
public:
    explicit ScheduleIndex(std::shared_ptr<const TutorWorkspace> workspace);

    const std::shared_ptr<const TutorWorkspace> &workspace() const { return m_workspace; }
    // lessonHasConflict of the lesson against all lessons of the workspace.
    bool hasConflict(const QString &lessonId) const;

    // The lessons that pass the filter, on every date, sorted by start.
    QList<Lesson> visibleLessons(const ScheduleFilter &filter) const;
    // How many lessons pass the filter, on every date.
    qsizetype visibleCount(const ScheduleFilter &filter) const;
    // The lessons that pass the filter and start on a day from `first` to `last`, sorted by
    // start.
    QList<Lesson> visibleLessons(const ScheduleFilter &filter, QDate first, QDate last) const;

private:
    bool passes(qsizetype index, const ScheduleFilter &filter) const;

    std::shared_ptr<const TutorWorkspace> m_workspace;
    QList<qsizetype> m_byStart; // indexes into the workspace's lessons, in the order of start
    QList<QDate> m_days; // the day of each lesson of m_byStart, same order
    QList<bool> m_conflicting; // by the place of the lesson in the workspace
};

} // namespace kalinor

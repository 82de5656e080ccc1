#pragma once

#include "tutor_models.h"
#include "tutor_workspace.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <utility>

namespace kalinor {

// Counts and sums over a set of lessons. Canceled lessons count nowhere; money is in rubles.
struct ScheduleMetrics
{
    qint64 lessonCount = 0;
    qint64 completedCount = 0;
    qint64 totalMinutes = 0;
    qint64 chargedAmount = 0;
    qint64 paidAmount = 0; // a lesson in a package counts its price as paid
    qint64 remainingAmount = 0; // per lesson, never offset by another lesson's overpayment
    qint64 overpaidAmount = 0;

    friend bool operator==(const ScheduleMetrics &, const ScheduleMetrics &) = default;
};

// The figures of one day, and how many of its lessons overlap another lesson of that day.
struct ScheduleDaySummary
{
    qint64 lessonCount = 0;
    qint64 completedCount = 0;
    qint64 totalMinutes = 0;
    qint64 chargedAmount = 0;
    qint64 paidAmount = 0;
    qint64 remainingAmount = 0;
    qint64 conflictCount = 0;

    friend bool operator==(const ScheduleDaySummary &, const ScheduleDaySummary &) = default;
};

// A free stretch of a working day, start < end.
struct ScheduleFreeWindow
{
    QDateTime start;
    QDateTime end;

    // Whole minutes from start to end, truncated.
    qint64 durationMinutes() const { return start.secsTo(end) / 60; }

    friend bool operator==(const ScheduleFreeWindow &, const ScheduleFreeWindow &) = default;
};

// The figures of the lessons; paid amounts come from the workspace's payments.
ScheduleMetrics calculateScheduleMetrics(const QList<Lesson> &lessons,
                                         const TutorWorkspace &workspace);

// One summary per day on which a lesson starts (canceled ones included), in the order in which
// the days first occur among the lessons.
QList<std::pair<QDate, ScheduleDaySummary>> summarizeScheduleDays(const QList<Lesson> &lessons,
                                                                  const TutorWorkspace &workspace);

// The gaps of at least 30 minutes between the day's lessons within 08:00-21:00, in time order.
// Canceled lessons and lessons outside the working day are ignored, so a week's lessons may be
// passed for each of its days.
QList<ScheduleFreeWindow> findFreeWindows(QDate date, const QList<Lesson> &lessons);

} // namespace kalinor

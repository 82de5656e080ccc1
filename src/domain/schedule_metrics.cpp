/*
 * Totals counts, minutes and money for a list of lessons, groups lessons by day into per-day
 * summaries with a conflict count, and finds free windows within a day's working hours.
 * summarizeScheduleDays runs calculateScheduleMetrics on each day's lessons and adds the private
 * conflictCount. Paid amounts come from the workspace's lessonPaidAmount, except for lessons paid
 * in a package. Canceled lessons are left out of every figure, conflict and busy span.
 */
#include "schedule_metrics.h"

#include "lesson_overlap.h"

#include <QHash>
#include <QSet>
#include <QTime>

#include <algorithm>

namespace kalinor {

namespace {

constexpr qint64 minimumFreeMinutes = 30;

qint64 wholeMinutesBetween(const QDateTime &from, const QDateTime &to)
{
    // Integer division truncates toward zero, so 29 minutes 59 seconds counts as 29, and a
    // negative gap stays below the minimum.
    return from.secsTo(to) / 60;
}

// How many distinct lessons overlap at least one other lesson of the list. Each end is found once:
// finding it asks the time zone.
qint64 conflictCount(const QList<Lesson> &lessons)
{
    struct Span
    {
        QDateTime start;
        QDateTime end;
        // Points into the caller's list, which lives for the whole call; the id is only copied
        // once a conflict is found.
        const QString *id;
    };
    QList<Span> spans;
    spans.reserve(lessons.size());
    for (const Lesson &lesson : lessons) {
        if (lesson.status != LessonStatus::canceled)
            spans.append({lesson.startsAt, lessonEnd(lesson), &lesson.id});
    }
    QSet<QString> conflicting;
    // Each pair is tested once. The set counts a lesson once however many others it clashes with:
    // if one lesson overlaps two others that do not overlap each other, the count is 3.
    for (qsizetype i = 0; i < spans.size(); ++i) {
        for (qsizetype j = i + 1; j < spans.size(); ++j) {
            if (timeRangesOverlap(spans[i].start, spans[i].end, spans[j].start, spans[j].end)) {
                conflicting.insert(*spans[i].id);
                conflicting.insert(*spans[j].id);
            }
        }
    }
    return conflicting.size();
}

} // namespace

ScheduleMetrics calculateScheduleMetrics(const QList<Lesson> &lessons,
                                         const TutorWorkspace &workspace)
{
    ScheduleMetrics metrics;
    for (const Lesson &lesson : lessons) {
        if (lesson.status == LessonStatus::canceled)
            continue;
        ++metrics.lessonCount;
        if (lesson.status == LessonStatus::completed)
            ++metrics.completedCount;
        metrics.totalMinutes += lesson.durationMinutes;
        metrics.chargedAmount += lesson.price;
        // A package lesson counts as fully paid at its price and adds nothing to remaining or
        // overpaid, whatever payments are linked to it.
        if (lesson.paymentStatus == PaymentStatus::inPackage) {
            metrics.paidAmount += lesson.price;
            continue;
        }
        const qint64 paid = workspace.lessonPaidAmount(lesson.id);
        metrics.paidAmount += paid;
        // Shortfall and excess are kept per lesson, so overpaying one lesson does not reduce
        // another's remaining amount. For example, two lessons of 1000 with 1500 and 0 paid give a
        // remaining amount of 1000 and an overpaid amount of 500.
        metrics.remainingAmount += std::max<qint64>(lesson.price - paid, 0);
        metrics.overpaidAmount += std::max<qint64>(paid - lesson.price, 0);
    }
    return metrics;
}

QList<std::pair<QDate, ScheduleDaySummary>> summarizeScheduleDays(const QList<Lesson> &lessons,
                                                                  const TutorWorkspace &workspace)
{
    QList<std::pair<QDate, QList<Lesson>>> days;
    QHash<QDate, qsizetype> dayIndex;
    for (const Lesson &lesson : lessons) {
        // Days come from startsAt.date() in the moment's own time spec. They appear in the order
        // of their first lesson in the list and are not sorted.
        const QDate day = lesson.startsAt.date();
        auto it = dayIndex.constFind(day);
        if (it == dayIndex.constEnd()) {
            it = dayIndex.insert(day, days.size());
            days.append({day, {}});
        }
        // The hash maps a day to its slot in days, so each lesson is grouped without a search.
        days[*it].second.append(lesson);
    }

    QList<std::pair<QDate, ScheduleDaySummary>> summaries;
    summaries.reserve(days.size());
    for (const auto &[day, dayLessons] : std::as_const(days)) {
        const ScheduleMetrics metrics = calculateScheduleMetrics(dayLessons, workspace);
        // Every figure except the overpaid amount is carried from the day's metrics; the conflict
        // count is added separately.
        summaries.append({day,
                          {
                              .lessonCount = metrics.lessonCount,
                              .completedCount = metrics.completedCount,
                              .totalMinutes = metrics.totalMinutes,
                              .chargedAmount = metrics.chargedAmount,
                              .paidAmount = metrics.paidAmount,
                              .remainingAmount = metrics.remainingAmount,
                              .conflictCount = conflictCount(dayLessons),
                          }});
    }
    return summaries;
}

QList<ScheduleFreeWindow> findFreeWindows(QDate date, const QList<Lesson> &lessons)
{
    // Working hours are wall-clock times, also on a day with a daylight-saving change.
    const QDateTime dayStart(date, QTime(8, 0));
    // Working hours run from 8:00 to 21:00.
    const QDateTime dayEnd(date, QTime(21, 0));

    struct Busy
    {
        QDateTime start;
        QDateTime end;
    };
    QList<Busy> busy;
    for (const Lesson &lesson : lessons) {
        if (lesson.status == LessonStatus::canceled)
            continue;
        const QDateTime end = lessonEnd(lesson);
        // Lessons are clipped to the working hours: one from 7:30 to 9:00 keeps only 8:00 to 9:00.
        if (timeRangesOverlap(lesson.startsAt, end, dayStart, dayEnd))
            busy.append({std::max(lesson.startsAt, dayStart), std::min(end, dayEnd)});
    }
    std::stable_sort(busy.begin(), busy.end(),
                     [](const Busy &a, const Busy &b) { return a.start < b.start; });

    QList<ScheduleFreeWindow> windows;
    QDateTime cursor = dayStart;
    for (const Busy &range : std::as_const(busy)) {
        // A gap under 30 whole minutes is dropped: a lesson ending at 10:00 and the next starting
        // at 10:25 leave no window between them.
        if (wholeMinutesBetween(cursor, range.start) >= minimumFreeMinutes)
            windows.append({cursor, range.start});
        // The cursor only moves forward, so a short lesson inside a longer one does not reopen
        // time the longer one covers.
        if (range.end > cursor)
            cursor = range.end;
    }
    // This is the gap up to 21:00; with no busy spans, the whole 8:00 to 21:00 day is one window.
    if (wholeMinutesBetween(cursor, dayEnd) >= minimumFreeMinutes)
        windows.append({cursor, dayEnd});
    return windows;
}

} // namespace kalinor

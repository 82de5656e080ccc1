#include "schedule_lessons.h"

#include "domain/lesson_overlap.h"

#include <QTimeZone>

#include <algorithm>
#include <array>
#include <limits>

namespace kalinor {

namespace {

constexpr qint64 msPerDay = 24 * 60 * 60 * 1000;

// The wall-clock time of a local moment in milliseconds, read from its date and time alone
// (cheap, unlike the moment's instant, which asks the time zone every time).
qint64 wallClock(const QDateTime &moment)
{
    return moment.date().toJulianDay() * msPerDay + moment.time().msecsSinceStartOfDay();
}

// Turns local moments into instants for a span of years without asking the time zone for each:
// the zone's offsets and the wall-clock times at which they change are asked for once. Only a
// moment in an hour that the clocks repeat is asked for itself (its wall-clock time does not tell
// which of the two it is).
class LocalInstants
{
public:
    LocalInstants(QDate first, QDate last)
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        const QDateTime from = first.addDays(-1).startOfDay();
        qint64 previous = zone.offsetFromUtc(from) * 1000LL;
        m_offsets.append({std::numeric_limits<qint64>::min(), previous});
        if (!zone.hasTransitions())
            return;
        for (const QTimeZone::OffsetData &change :
             zone.transitions(from, last.addDays(2).startOfDay())) {
            const qint64 offset = change.offsetFromUtc * 1000LL;
            const qint64 wall = change.atUtc.toMSecsSinceEpoch() + epochWallClock;
            // From this wall-clock time on the new offset holds; when the clocks go back, the
            // wall-clock times up to where they stood are passed twice.
            m_offsets.append({wall + offset, offset});
            if (offset < previous)
                m_repeated.append({wall + offset, wall + previous});
            previous = offset;
        }
    }

    qint64 instant(const QDateTime &moment, qint64 wall) const
    {
        for (const auto &[from, to] : m_repeated) {
            if (wall >= from && wall < to)
                return moment.toMSecsSinceEpoch();
        }
        const auto it = std::upper_bound(
            m_offsets.cbegin(), m_offsets.cend(), wall,
            [](qint64 value, const Offset &offset) { return value < offset.from; });
        return wall - epochWallClock - std::prev(it)->offset;
    }

private:
    struct Offset
    {
        qint64 from; // wall-clock time
        qint64 offset;
    };
    static constexpr qint64 epochWallClock = 2440588LL * msPerDay; // 1 January 1970

    QList<Offset> m_offsets;
    QList<std::pair<qint64, qint64>> m_repeated; // wall-clock ranges passed twice
};

} // namespace

bool lessonHasConflict(const Lesson &lesson, const QList<Lesson> &lessons)
{
    if (lesson.status == LessonStatus::canceled)
        return false;
    return std::any_of(lessons.cbegin(), lessons.cend(), [&](const Lesson &other) {
        return other.id != lesson.id && lessonsOverlap(lesson, other);
    });
}

QList<LessonConflict> lessonConflicts(qint64 durationMinutes, const QString &lessonId,
                                      const QDateTime &newStart, const TutorWorkspace &workspace)
{
    QList<LessonConflict> conflicts;
    if (!newStart.isValid())
        return conflicts;
    const QDateTime newEnd = newStart.addSecs(durationMinutes * 60);
    // Only lessons that start within a day of the range can reach it; the day is read cheaply.
    const QDate first = newStart.date().addDays(-1);
    const QDate last = newEnd.date().addDays(1);
    for (const Lesson &other : workspace.lessons()) {
        const QDate day = other.startsAt.date();
        if (day < first || day > last || other.id == lessonId
            || other.status == LessonStatus::canceled)
            continue;
        if (!timeRangesOverlap(newStart, newEnd, other.startsAt, lessonEnd(other)))
            continue;
        const Student *student = workspace.findStudent(other.studentId);
        conflicts.append({other, newStart, student ? student->name : QString()});
    }
    return conflicts;
}

QHash<QString, QStringList> serviceNamesByStudent(const TutorWorkspace &workspace)
{
    QHash<QString, QString> names;
    for (const TeachingService &service : workspace.services())
        names.insert(service.id, service.name);
    QHash<QString, QStringList> byStudent;
    for (const StudentService &link : workspace.studentServices()) {
        const auto name = names.constFind(link.serviceId);
        if (name != names.cend())
            byStudent[link.studentId].append(*name);
    }
    return byStudent;
}

QString monthName(int month)
{
    static const std::array<const char16_t *, 12> names {
        u"Январь", u"Февраль", u"Март",     u"Апрель",  u"Май",    u"Июнь",
        u"Июль",   u"Август",  u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь",
    };
    return month >= 1 && month <= 12 ? QString::fromUtf16(names[month - 1]) : QString();
}

QString monthTitle(QDate date)
{
    return monthName(date.month()).toLower() + QLatin1Char(' ') + QString::number(date.year());
}

ScheduleIndex::ScheduleIndex(std::shared_ptr<const TutorWorkspace> workspace)
    : m_workspace(std::move(workspace))
{
    const QList<Lesson> &lessons = m_workspace->lessons();
    struct Entry
    {
        qint64 wall; // wall-clock start
        qsizetype index;
    };
    QList<Entry> entries;
    entries.reserve(lessons.size());
    for (qsizetype i = 0; i < lessons.size(); ++i)
        entries.append({wallClock(lessons[i].startsAt), i});
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.wall < b.wall; });
    m_byStart.reserve(entries.size());
    m_days.reserve(entries.size());
    for (const Entry &entry : entries) {
        m_byStart.append(entry.index);
        m_days.append(QDate::fromJulianDay(entry.wall / msPerDay));
    }
    if (entries.isEmpty())
        return;

    // Overlaps in one sweep over the lessons in the order of their instants: a lesson overlaps
    // those of the lessons still running when it starts.
    const LocalInstants instants(m_days.first(), m_days.last());
    struct Span
    {
        qint64 start;
        qint64 end;
        qsizetype index;
    };
    QList<Span> spans;
    spans.reserve(entries.size());
    for (const Entry &entry : entries) {
        const Lesson &lesson = lessons[entry.index];
        if (lesson.status == LessonStatus::canceled)
            continue;
        const qint64 start = instants.instant(lesson.startsAt, entry.wall);
        spans.append({start, start + lesson.durationMinutes * 60'000, entry.index});
    }
    std::stable_sort(spans.begin(), spans.end(),
                     [](const Span &a, const Span &b) { return a.start < b.start; });
    QList<Span> running;
    m_conflicting.fill(false, lessons.size());
    for (const Span &span : spans) {
        running.removeIf([&](const Span &other) { return other.end <= span.start; });
        for (const Span &other : running) {
            if (other.start < span.end && span.start < other.end
                && lessons[other.index].id != lessons[span.index].id) {
                m_conflicting[other.index] = true;
                m_conflicting[span.index] = true;
            }
        }
        running.append(span);
    }
}

bool ScheduleIndex::hasConflict(const QString &lessonId) const
{
    const Lesson *lesson = m_workspace->findLesson(lessonId);
    return lesson && m_conflicting.value(lesson - m_workspace->lessons().constData());
}

bool ScheduleIndex::passes(qsizetype index, const ScheduleFilter &filter) const
{
    const Lesson &lesson = m_workspace->lessons()[index];
    return (!filter.studentId || lesson.studentId == *filter.studentId)
        && (!filter.status || lesson.status == *filter.status)
        && (!filter.conflictsOnly || m_conflicting.value(index));
}

QList<Lesson> ScheduleIndex::visibleLessons(const ScheduleFilter &filter) const
{
    const QList<Lesson> &lessons = m_workspace->lessons();
    QList<Lesson> visible;
    if (!filter.isSet())
        visible.reserve(lessons.size());
    for (const qsizetype index : m_byStart) {
        if (passes(index, filter))
            visible.append(lessons[index]);
    }
    return visible;
}

qsizetype ScheduleIndex::visibleCount(const ScheduleFilter &filter) const
{
    if (!filter.isSet())
        return m_byStart.size();
    return std::count_if(m_byStart.cbegin(), m_byStart.cend(),
                         [&](qsizetype index) { return passes(index, filter); });
}

QList<Lesson> ScheduleIndex::visibleLessons(const ScheduleFilter &filter, QDate first,
                                            QDate last) const
{
    const QList<Lesson> &lessons = m_workspace->lessons();
    QList<Lesson> visible;
    const auto from = std::lower_bound(m_days.cbegin(), m_days.cend(), first);
    const auto to = std::upper_bound(from, m_days.cend(), last);
    for (auto it = from; it != to; ++it) {
        const qsizetype index = m_byStart[it - m_days.cbegin()];
        if (passes(index, filter))
            visible.append(lessons[index]);
    }
    return visible;
}

} // namespace kalinor

/*
 * Works out when a lesson ends and whether two time spans or two lessons overlap; the lesson test
 * is built on the span test.
 */
#include "lesson_overlap.h"

namespace kalinor {

QDateTime lessonEnd(const Lesson &lesson)
{
    // addSecs counts elapsed seconds, so a lesson that crosses a daylight-saving change lasts its
    // real minutes whatever the wall clock shows.
    return lesson.startsAt.addSecs(lesson.durationMinutes * 60);
}

bool timeRangesOverlap(const QDateTime &start1, const QDateTime &end1, const QDateTime &start2,
                       const QDateTime &end2)
{
    return start1 < end2 && end1 > start2;
}

bool lessonsOverlap(const Lesson &a, const Lesson &b)
{
    if (a.status == LessonStatus::canceled || b.status == LessonStatus::canceled)
        return false;
    return timeRangesOverlap(a.startsAt, lessonEnd(a), b.startsAt, lessonEnd(b));
}

} // namespace kalinor

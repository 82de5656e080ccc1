#pragma once

#include "tutor_models.h"

#include <QDateTime>

namespace kalinor {

// The end of a lesson: its start plus its duration.
QDateTime lessonEnd(const Lesson &lesson);

// Whether [start1, end1) and [start2, end2) overlap. Ranges that only touch do not.
bool timeRangesOverlap(const QDateTime &start1, const QDateTime &end1, const QDateTime &start2,
                       const QDateTime &end2);

// Whether two lessons overlap in time. A canceled lesson overlaps nothing.
bool lessonsOverlap(const Lesson &a, const Lesson &b);

} // namespace kalinor

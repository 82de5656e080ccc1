#pragma once

#include "lesson_series.h"

#include <QDateTime>
#include <QList>

namespace kalinor {

// The most lessons one series may hold.
inline constexpr int seriesSizeLimit = 500;

// Expands a request into its lessons, sorted by start: every day from the first to the last,
// every slot of that day's weekday, less the excluded starts. Throws FormatError for an
// unusable period, duration or slot list, SeriesSizeLimitException beyond the limit, and the
// pricing errors for a negative price or discount.
QList<LessonOccurrenceDraft> generateLessonOccurrences(const LessonSeriesDraft &request);

// The lessons of `lessons` that overlap [startsAt, startsAt + durationMinutes), sorted by start.
// Canceled lessons never conflict. Throws InvalidArgument for a duration below 1.
QList<Lesson> findLessonConflicts(qint64 durationMinutes, const QList<Lesson> &lessons,
                                  const QDateTime &startsAt);

// Why a stored lesson may not be changed in a bulk change, in order of precedence.
enum class LessonProtection {
    none, // may be changed
    started, // starts before the moment of the check
    completed,
    paid, // some paid amount is linked to it
    notUnpaid, // its payment status is other than unpaid
};

// The protection of a lesson with the given paid total at the moment `now`.
LessonProtection lessonProtection(const QDateTime &startsAt, LessonStatus status,
                                  PaymentStatus paymentStatus, qint64 paidTotal,
                                  const QDateTime &now);

} // namespace kalinor

/*
 * Expands a weekly series request into dated, priced lesson drafts, finds stored lessons that
 * clash with a proposed time, and ranks why a stored lesson may not be changed.
 * generateLessonOccurrences checks the whole request before making any draft, then walks the days
 * and builds each draft through LessonOccurrenceDraft::fromSeries, which prices it with
 * calculateLessonPrice. lessonProtection stands apart and only ranks its checks.
 */
#include "lesson_series_service.h"

#include "clock.h"
#include "errors.h"
#include "lesson_overlap.h"

#include <algorithm>

namespace kalinor {

QString LessonSeriesSlotDraft::key() const
{
    return QString::number(weekday) + QLatin1Char(':') + QString::number(minuteOfDay);
}

LessonOccurrenceDraft LessonOccurrenceDraft::fromSeries(const LessonSeriesDraft &request,
                                                        const LessonSeriesSlotDraft &slot,
                                                        const QDateTime &startsAt)
{
    // Every draft of a request gets the same price, since rule, duration and discount come from
    // the request; a negative amount or discount throws from here during generation.
    return {request.studentId,
            request.serviceId,
            slot.key(),
            startsAt,
            request.durationMinutes,
            request.topic,
            calculateLessonPrice(request.priceRule, request.durationMinutes, request.discount),
            request.discount};
}

QList<LessonOccurrenceDraft> generateLessonOccurrences(const LessonSeriesDraft &request)
{
    // All checks run before any draft is made, so a bad request yields no partial list.
    if (!request.startsOn.isValid() || !request.endsOn.isValid()
        || request.endsOn < request.startsOn || request.slots.isEmpty())
        throw FormatError(QStringLiteral("Проверьте период и дни серии"));
    if (request.durationMinutes < 1)
        throw FormatError(QStringLiteral("Проверьте длительность и размер серии"));
    for (const LessonSeriesSlotDraft &slot : request.slots) {
        if (slot.weekday < 1 || slot.weekday > 7 || slot.minuteOfDay < 0 || slot.minuteOfDay > 1439)
            throw FormatError(QStringLiteral("Проверьте день недели и время"));
    }
    for (qsizetype i = 0; i < request.slots.size(); ++i) {
        // indexOf returns the first equal slot; a later index means a weekday and minute repeat,
        // for example two slots with key 1:870.
        if (request.slots.indexOf(request.slots[i]) != i)
            throw FormatError(QStringLiteral("День и время не должны повторяться"));
    }

    QList<LessonOccurrenceDraft> occurrences;
    // Days are walked one by one and each slot is matched on its weekday, so a period shorter than
    // a week only gets the weekdays it contains.
    for (QDate day = request.startsOn; day <= request.endsOn; day = day.addDays(1)) {
        for (const LessonSeriesSlotDraft &slot : request.slots) {
            if (slot.weekday != day.dayOfWeek())
                continue;
            // minuteOfDay is split into hours and minutes: 870 gives 14:30.
            const QDateTime start =
                localDateTime(day, QTime(slot.minuteOfDay / 60, slot.minuteOfDay % 60));
            // An exclusion must equal the generated start exactly; a moment even a minute off
            // excludes nothing.
            if (request.excludedStarts.contains(start))
                continue;
            occurrences.append(LessonOccurrenceDraft::fromSeries(request, slot, start));
            // Checked after each append, so the exception comes as soon as the 501st draft exists,
            // without walking the rest of the period.
            if (occurrences.size() > seriesSizeLimit)
                throw SeriesSizeLimitException(seriesSizeLimit);
        }
    }
    // Within a day, drafts follow slot order rather than time order; this sort puts them by start.
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const auto &a, const auto &b) { return a.startsAt < b.startsAt; });
    return occurrences;
}

QList<Lesson> findLessonConflicts(qint64 durationMinutes, const QList<Lesson> &lessons,
                                  const QDateTime &startsAt)
{
    if (durationMinutes < 1)
        throw InvalidArgument(QStringLiteral("Длительность должна быть не меньше 1 минуты"),
                              QStringLiteral("durationMinutes"), QString::number(durationMinutes));
    // The end uses the same elapsed-second sum as lessonEnd, so both spans are measured alike.
    const QDateTime endsAt = startsAt.addSecs(durationMinutes * 60);
    QList<Lesson> conflicts;
    for (const Lesson &lesson : lessons) {
        // A 60-minute proposal at 10:00 clashes with a lesson at 10:30 but not with one starting
        // at 11:00.
        if (lesson.status != LessonStatus::canceled
            && timeRangesOverlap(startsAt, endsAt, lesson.startsAt, lessonEnd(lesson)))
            conflicts.append(lesson);
    }
    std::stable_sort(conflicts.begin(), conflicts.end(),
                     [](const Lesson &a, const Lesson &b) { return a.startsAt < b.startsAt; });
    return conflicts;
}

LessonProtection lessonProtection(const QDateTime &startsAt, LessonStatus status,
                                  PaymentStatus paymentStatus, qint64 paidTotal,
                                  const QDateTime &now)
{
    // The checks run in the enum's order of precedence: a completed, paid lesson that has already
    // started reports started.
    if (startsAt < now)
        return LessonProtection::started;
    if (status == LessonStatus::completed)
        return LessonProtection::completed;
    if (paidTotal >= 1)
        return LessonProtection::paid;
    if (paymentStatus != PaymentStatus::unpaid)
        return LessonProtection::notUnpaid;
    return LessonProtection::none;
}

} // namespace kalinor

#pragma once

#include "lesson_pricing.h"
#include "tutor_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kalinor {

// Values that carry a weekly series request and a bulk change of its lessons.

// One weekly time of a request: 1 = Monday ... 7 = Sunday, minutes after local midnight.
struct LessonSeriesSlotDraft
{
    int weekday = 1;
    int minuteOfDay = 0;

    // "weekday:minute", for example "1:870" for Monday 14:30.
    QString key() const;

    friend bool operator==(const LessonSeriesSlotDraft &, const LessonSeriesSlotDraft &) = default;
};

// A request to create a series of weekly lessons between two days, both included.
struct LessonSeriesDraft
{
    QString studentId;
    QString serviceId;
    QDate startsOn;
    QDate endsOn;
    qint64 durationMinutes = 0;
    QString topic;
    LessonPriceRule priceRule; // the student's own rule, else the catalogue's
    std::optional<LessonDiscount> discount;
    QList<LessonSeriesSlotDraft> slots;
    QSet<QDateTime> excludedStarts; // starts the user left out
};

// One generated lesson of a request, not yet stored.
struct LessonOccurrenceDraft
{
    QString studentId;
    QString serviceId;
    QString slotKey;
    QDateTime startsAt;
    qint64 durationMinutes = 0;
    QString topic;
    LessonPriceBreakdown price;
    std::optional<LessonDiscount> discount;

    static LessonOccurrenceDraft fromSeries(const LessonSeriesDraft &request,
                                            const LessonSeriesSlotDraft &slot,
                                            const QDateTime &startsAt);
};

// New values for one stored lesson of a series.
struct LessonOccurrenceUpdate
{
    QString lessonId;
    QDateTime startsAt;
    qint64 durationMinutes = 0;
    QString topic;
    LessonPriceBreakdown price;
    std::optional<LessonDiscount> discount;
};

// One bulk change: the chosen lessons of a series and exactly one update for each.
struct BulkLessonSeriesUpdate
{
    QString seriesId;
    QList<QString> lessonIds; // in the order the user chose them, without repeats
    QList<LessonOccurrenceUpdate> updates;
};

} // namespace kalinor

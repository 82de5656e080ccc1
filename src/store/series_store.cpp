// Weekly lesson series: a series is stored with its slots and every generated lesson at once,
// and chosen future lessons of a series are changed together.

#include "local_tutor_database.h"

#include "domain/lesson_series_service.h"
#include "sqlite_support.h"
#include "stored_time.h"

#include <QHash>
#include <QSet>

namespace kalinor {

namespace {

// Null when there is no discount, so discount_type is stored as SQL NULL rather than a name.
std::optional<QString> discountTypeName(const std::optional<LessonDiscount> &discount)
{
    return discount ? std::optional(toStoredName(discount->type)) : std::nullopt;
}

// Pairs with discountTypeName: without a discount the value column gets 0, not NULL.
qint64 discountValue(const std::optional<LessonDiscount> &discount)
{
    return discount ? discount->discountValue : 0;
}

// Puts a rule's amount only into the column of its own mode; e.g. an hourly rule of 1500 yields
// hourly_rate 1500 and fixed_price 0.
qint64 ruleAmount(const LessonPriceRule &rule, LessonPricingMode mode)
{
    return rule.mode == mode ? rule.amount : 0;
}

} // namespace

QString LocalTutorDatabase::createLessonSeries(const LessonSeriesDraft &request,
                                               const QList<LessonOccurrenceDraft> &occurrences)
{
    // Rejected before a transaction is opened, so an empty request leaves no series row behind.
    if (occurrences.isEmpty())
        throw InvalidArgument(QStringLiteral("Серия не содержит занятий"));
    return sql::guarded([&] {
        // IMMEDIATE takes the write lock up front, so id generation and every insert see one
        // state; any throw before commit leaves the transaction uncommitted and SQLiteCpp rolls it
        // back, so the series, its slots and its lessons are stored together or not at all.
        SQLite::Transaction transaction(db(), SQLite::TransactionBehavior::IMMEDIATE);
        const QString seriesId = m_ids.next(db(), "series", "lesson_series");
        const QString created = nowText();
        sql::execute(
            db(),
            "INSERT INTO lesson_series (id, student_id, service_id, starts_on, ends_on, "
            "duration_minutes, topic, pricing_mode, hourly_rate, fixed_price, "
            "discount_type, discount_value, is_archived, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?);",
            seriesId, request.studentId, request.serviceId, localDateText(request.startsOn),
            localDateText(request.endsOn), request.durationMinutes, request.topic.trimmed(),
            toStoredName(request.priceRule.mode),
            ruleAmount(request.priceRule, LessonPricingMode::hourly),
            ruleAmount(request.priceRule, LessonPricingMode::fixed),
            discountTypeName(request.discount), discountValue(request.discount), created, created);

        // Maps each slot's key to its new row id, because occurrences name their slot only by key;
        // two slots with the same key keep only the later id here.
        QHash<QString, QString> slotIds;
        for (const LessonSeriesSlotDraft &slot : request.slots) {
            const QString slotId = m_ids.next(db(), "series-slot", "lesson_series_slots");
            sql::execute(db(),
                         "INSERT INTO lesson_series_slots (id, series_id, weekday, minute_of_day) "
                         "VALUES (?, ?, ?, ?);",
                         slotId, seriesId, slot.weekday, slot.minuteOfDay);
            slotIds.insert(slot.key(), slotId);
        }

        // Prepared once and reused: bindAll rebinds all fourteen parameters for each occurrence
        // and reset() readies it for the next. Status and payment status are literals, so every
        // new lesson starts planned and unpaid.
        SQLite::Statement insert(
            db(),
            "INSERT INTO lessons (id, student_id, starts_at, duration_minutes, topic, status, "
            "price, payment_status, service_id, series_id, series_slot_id, base_price, "
            "discount_type, discount_value, created_at, updated_at) "
            "VALUES (?, ?, ?, ?, ?, 'planned', ?, 'unpaid', ?, ?, ?, ?, ?, ?, ?, ?);");
        for (const LessonOccurrenceDraft &occurrence : occurrences) {
            const auto slotId = slotIds.constFind(occurrence.slotKey);
            // StateError is not a SQLite exception, so guarded lets it through unchanged, and the
            // rollback discards the series and slots already inserted.
            if (slotId == slotIds.constEnd())
                throw StateError(QStringLiteral("Для занятия не найден слот серии"));
            const QString now = nowText();
            sql::bindAll(insert, m_ids.next(db(), "lesson", "lessons"), occurrence.studentId,
                         instantText(occurrence.startsAt), occurrence.durationMinutes,
                         occurrence.topic.trimmed(), occurrence.price.finalPrice,
                         occurrence.serviceId, seriesId, *slotId, occurrence.price.basePrice,
                         discountTypeName(occurrence.discount), discountValue(occurrence.discount),
                         now, now);
            insert.exec();
            insert.reset();
        }
        transaction.commit();
        return seriesId;
    });
}

QList<QString>
LocalTutorDatabase::updateFutureSeriesLessons(const QList<QString> &lessonIds, const QDateTime &now,
                                              const QString &seriesId,
                                              const QList<LessonOccurrenceUpdate> &updates)
{
    // The updates must name exactly the chosen lessons, one update each: equal sizes, every id
    // chosen, none repeated. Repeated chosen ids can never pass, e.g. lessonIds [a, a] would need
    // two distinct update ids from the set {a}.
    const QSet<QString> chosen(lessonIds.cbegin(), lessonIds.cend());
    QSet<QString> updated;
    bool consistent = !lessonIds.isEmpty() && updates.size() == lessonIds.size();
    for (const LessonOccurrenceUpdate &update : updates) {
        if (!consistent)
            break;
        consistent = chosen.contains(update.lessonId) && !updated.contains(update.lessonId);
        updated.insert(update.lessonId);
    }
    if (!consistent)
        throw InvalidArgument(
            QStringLiteral("Список изменений не соответствует выбранным занятиям"));

    return sql::guarded([&] {
        // Every lesson is checked before any is written, and the lock keeps them unchanged between
        // check and write, so one foreign or protected lesson aborts the whole batch with nothing
        // changed.
        SQLite::Transaction transaction(db(), SQLite::TransactionBehavior::IMMEDIATE);
        for (const QString &lessonId : lessonIds) {
            // The subquery sums only paid, undeleted payments of the lesson (0 when there are
            // none); lessonProtection weighs that with the start and statuses against `now`.
            SQLite::Statement lesson(
                db(),
                "SELECT series_id, starts_at, status, payment_status, "
                "(SELECT COALESCE(SUM(amount), 0) FROM payments WHERE lesson_id = lessons.id "
                "AND is_deleted = 0 AND status = 'paid') FROM lessons "
                "WHERE id = ? AND is_deleted = 0;");
            sql::bindAll(lesson, lessonId);
            // An archived lesson counts as gone: it is never rewritten.
            if (!lesson.executeStep() || sql::optionalText(lesson.getColumn(0)) != seriesId)
                throw InvalidArgument(QStringLiteral("Занятие не относится к выбранной серии"));
            const auto startsAt = parseStoredDateTime(sql::textView(lesson.getColumn(1)));
            const auto status =
                fromStoredName<LessonStatus>(QUtf8StringView(sql::textView(lesson.getColumn(2))));
            const auto paymentStatus =
                fromStoredName<PaymentStatus>(QUtf8StringView(sql::textView(lesson.getColumn(3))));
            // An unreadable row is never changed in bulk.
            if (!startsAt || !status || !paymentStatus
                || lessonProtection(*startsAt, *status, *paymentStatus,
                                    lesson.getColumn(4).getInt64(), now)
                    != LessonProtection::none)
                throw ProtectedLessonException(lessonId);
        }

        // One stamp for the batch, so every changed lesson gets the same updated_at.
        const QString stamp = nowText();
        // Filters only by id: series membership and deletion were already checked in this
        // transaction.
        SQLite::Statement write(
            db(),
            "UPDATE lessons SET starts_at = ?, duration_minutes = ?, topic = ?, "
            "price = ?, base_price = ?, discount_type = ?, discount_value = ?, "
            "updated_at = ? WHERE id = ?;");
        QList<QString> changed;
        for (const LessonOccurrenceUpdate &update : updates) {
            sql::bindAll(write, instantText(update.startsAt), update.durationMinutes,
                         update.topic.trimmed(), update.price.finalPrice, update.price.basePrice,
                         discountTypeName(update.discount), discountValue(update.discount), stamp,
                         update.lessonId);
            write.exec();
            write.reset();
            // Returned ids follow the order of `updates`, not of `lessonIds`.
            changed.append(update.lessonId);
        }
        transaction.commit();
        return changed;
    });
}

} // namespace kalinor

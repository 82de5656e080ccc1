/*
 * Tests storing a weekly lesson series and changing several of its future lessons at once, through
 * the StoreTest fixture. SetUp adds one student and one service. request builds a series draft,
 * and createMarch stores it with the occurrences generated from it. The tests then read raw tables
 * through raw(), scalar() and count(). Several tests take dumpAllTables() before a refused or
 * failing call and compare it afterwards, proving such calls leave every table untouched.
 */
#include "domain/lesson_series_service.h"
#include "support/store_fixture.h"

namespace kalinor::test {
namespace {

class SeriesStoreTest : public StoreTest
{
protected:
    void SetUp() override
    {
        student = store().addStudent(studentNamed("Анна"));
        // An hourly service of 60 minutes at 1800.
        service =
            store().addTeachingService({utf8("Алгебра"), 60, {LessonPricingMode::hourly, 1800}});
    }

    // Slots are weekday and minute of day: 1:600 is Monday 10:00 and 4:1110 Thursday 18:30, as the
    // loaded start times in the first test confirm. The topic is padded so tests can check it is
    // stored trimmed. A 10 percent discount on 1800 gives each lesson a price of 1620.
    LessonSeriesDraft request(QDate from, QDate to) const
    {
        LessonSeriesDraft draft;
        draft.studentId = student;
        draft.serviceId = service;
        draft.startsOn = from;
        draft.endsOn = to;
        draft.durationMinutes = 60;
        draft.topic = utf8("  Алгебра  ");
        draft.priceRule = {LessonPricingMode::hourly, 1800};
        draft.discount = LessonDiscount {LessonDiscountType::percent, 10};
        draft.slots = {{1, 600}, {4, 1110}};
        return draft;
    }

    // From Monday 3 to Monday 31 March 2025 this yields Mondays 3, 10, 17, 24 and 31 plus
    // Thursdays 6, 13, 20 and 27, nine lessons in all.
    QString createMarch()
    {
        const auto draft = request(QDate(2025, 3, 3), QDate(2025, 3, 31));
        return store().createLessonSeries(draft, generateLessonOccurrences(draft));
    }

    // Ordering by the stored start text gives chronological order, so index 0 is 3 March, 1 is 6
    // March, 2 is 10 March, 3 is 13 March and so on.
    QStringList seriesLessonIds(const QString &seriesId)
    {
        QStringList ids;
        SQLite::Statement query(raw(),
                                "SELECT id FROM lessons WHERE series_id = ? "
                                "ORDER BY starts_at;");
        query.bind(1, seriesId.toStdString());
        while (query.executeStep())
            ids.append(QString::fromUtf8(query.getColumn(0).getText()));
        return ids;
    }

    // The tests expect these values stored as a base price of 2700 and a price of 2500, matching
    // 2700 less the fixed discount of 200, with 90 minutes and the topic trimmed.
    LessonOccurrenceUpdate moveTo(const QString &lessonId, QDateTime startsAt)
    {
        return {lessonId,     startsAt,
                90,           utf8(" Новая тема "),
                {2700, 2500}, LessonDiscount {LessonDiscountType::fixed, 200}};
    }

    QString student, service;
    // A now that precedes every March lesson, so no lesson counts as already started.
    const QDateTime beforeMarch {QDate(2025, 3, 1), QTime(12, 0)};
};

TEST_F(SeriesStoreTest, SeriesIsStoredWithItsSlotsAndLessons)
{
    const QString seriesId = createMarch();
    EXPECT_TRUE(seriesId.startsWith(QStringLiteral("series-")));
    EXPECT_EQ(count("SELECT (student_id = (SELECT id FROM students)) "
                    "AND (service_id = (SELECT id FROM services)) FROM lesson_series;"),
              1);
    // Dates are stored as date-time text at midnight; an hourly rule stores fixed_price as 0, and
    // the topic is trimmed.
    EXPECT_EQ(
        scalar("SELECT starts_on || '|' || ends_on || '|' || duration_minutes || '|' || topic "
               "|| '|' || pricing_mode || '|' || hourly_rate || '|' || fixed_price || '|' || "
               "discount_type || '|' || discount_value || '|' || is_archived "
               "FROM lesson_series;"),
        utf8("2025-03-03T00:00:00.000|2025-03-31T00:00:00.000|60|Алгебра|hourly|1800|0|"
             "percent|10|0"));
    // Slots are read in insertion order, which follows the draft's slot order.
    EXPECT_EQ(scalar("SELECT group_concat(weekday || ':' || minute_of_day, ' ') FROM "
                     "(SELECT * FROM lesson_series_slots ORDER BY rowid);"),
              QStringLiteral("1:600 4:1110"));

    ASSERT_EQ(count("SELECT COUNT(*) FROM lessons;"), 9);
    // Every lesson points to the slot of its own weekday and time.
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons l JOIN lesson_series_slots s "
                    "ON s.id = l.series_slot_id WHERE (s.weekday = 1 AND s.minute_of_day = 600) "
                    "OR (s.weekday = 4 AND s.minute_of_day = 1110);"),
              9);
    // All nine lessons start planned and unpaid at 1620 from base 1800, with no package.
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons WHERE status = 'planned' AND "
                    "payment_status = 'unpaid' AND price = 1620 AND base_price = 1800 AND "
                    "discount_type = 'percent' AND discount_value = 10 AND package_id IS NULL "
                    "AND topic = 'Алгебра';"),
              9);
    const auto loaded = store().loadWorkspace();
    EXPECT_EQ(loaded.lessons().front().startsAt, QDateTime(QDate(2025, 3, 3), QTime(10, 0)));
    EXPECT_EQ(loaded.lessons().back().startsAt, QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
    EXPECT_EQ(loaded.lessons()[1].startsAt, QDateTime(QDate(2025, 3, 6), QTime(18, 30)));
}

TEST_F(SeriesStoreTest, RefusedSeriesLeaveNothingBehind)
{
    const QString before = dumpAllTables();
    // Tuesday 4 and Wednesday 5 March match no slot, so the draft generates no lessons.
    const auto empty = request(QDate(2025, 3, 4), QDate(2025, 3, 5));
    expectError<InvalidArgument>(
        [&] { store().createLessonSeries(empty, generateLessonOccurrences(empty)); },
        "Серия не содержит занятий");

    auto draft = request(QDate(2025, 3, 3), QDate(2025, 3, 31));
    auto occurrences = generateLessonOccurrences(draft);
    // Points one occurrence at weekday 2, a slot the series does not have.
    occurrences[5].slotKey = QStringLiteral("2:600");
    expectError<StateError>([&] { store().createLessonSeries(draft, occurrences); },
                            "Для занятия не найден слот серии");

    draft.studentId = QStringLiteral("student-x"); // violates a reference inside the transaction
    EXPECT_THROW(store().createLessonSeries(draft, generateLessonOccurrences(draft)), StorageError);
    // Equal dumps prove that the foreign-key failure rolled back everything already written.
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(SeriesStoreTest, BulkChangeMovesChosenLessonsAndKeepsTheirSlot)
{
    const QString seriesId = createMarch();
    const QStringList lessons = seriesLessonIds(seriesId);
    const QString thursday1 = lessons[1];
    const QString thursday2 = lessons[3];
    // The chosen ids are given in reverse; the result lists the lessons in the order of the
    // updates, which is also their start order.
    const auto changed = store().updateFutureSeriesLessons(
        {thursday2, thursday1}, beforeMarch, seriesId,
        {moveTo(thursday1, QDateTime(QDate(2025, 3, 6), QTime(19, 0))),
         moveTo(thursday2, QDateTime(QDate(2025, 3, 13), QTime(19, 0)))});
    EXPECT_EQ(changed, (QList<QString> {thursday1, thursday2}));

    // Moving Thursdays to 19:00 does not rewrite the Thursday slot, which stays at 1110.
    EXPECT_EQ(scalar("SELECT minute_of_day FROM lesson_series_slots WHERE weekday = 4;"),
              QStringLiteral("1110"));
    const auto workspace = store().loadWorkspace();
    for (const Lesson &lesson : workspace.lessons()) {
        if (lesson.id != thursday1 && lesson.id != thursday2) {
            // Unchosen lessons keep the price of the original rule.
            EXPECT_EQ(lesson.price, 1620);
            continue;
        }
        EXPECT_EQ(lesson.startsAt.time(), QTime(19, 0));
        EXPECT_EQ(lesson.durationMinutes, 90);
        EXPECT_EQ(lesson.topic, utf8("Новая тема"));
        EXPECT_EQ(lesson.price, 2500);
        EXPECT_EQ(lesson.basePrice, 2700);
        EXPECT_EQ(lesson.discount, (LessonDiscount {LessonDiscountType::fixed, 200}));
        EXPECT_EQ(lesson.seriesId, seriesId);
        ASSERT_TRUE(lesson.seriesSlotId.has_value());
        EXPECT_EQ(scalar(("SELECT minute_of_day FROM lesson_series_slots WHERE id = '"
                          + lesson.seriesSlotId->toStdString() + "';")
                             .c_str()),
                  QStringLiteral("1110"));
        EXPECT_EQ(lesson.status, LessonStatus::planned);
    }
}

TEST_F(SeriesStoreTest, InconsistentRequestsFailBeforeTheTransaction)
{
    const QString seriesId = createMarch();
    const QStringList lessons = seriesLessonIds(seriesId);
    const QDateTime later(QDate(2025, 3, 30), QTime(9, 0));
    const char *mismatch = "Список изменений не соответствует выбранным занятиям";
    struct Case
    {
        QList<QString> chosen;
        QList<LessonOccurrenceUpdate> updates;
    } cases[] = {
        {{}, {}},
        {{lessons[0]}, {}},
        {{lessons[0], lessons[1]}, {moveTo(lessons[0], later), moveTo(lessons[0], later)}},
        {{lessons[0]}, {moveTo(lessons[1], later)}},
    };
    const QString before = dumpAllTables();
    for (const auto &c : cases)
        expectError<InvalidArgument>(
            [&] { store().updateFutureSeriesLessons(c.chosen, beforeMarch, seriesId, c.updates); },
            mismatch);

    const QString single = store().addLesson(student, later, 60, {}, 1000);
    const QString otherSeries = createMarch();
    // A lesson outside any series, a lesson of another series and an id that does not exist are
    // all refused as strangers.
    for (const QString &stranger :
         {single, seriesLessonIds(otherSeries).first(), QStringLiteral("lesson-x")})
        expectError<InvalidArgument>(
            [&] {
                store().updateFutureSeriesLessons({stranger}, beforeMarch, seriesId,
                                                  {moveTo(stranger, later)});
            },
            "Занятие не относится к выбранной серии");
    // The rows added for the stranger cases are removed, lessons before their slots and series, so
    // the dump can show that the refused calls wrote nothing.
    exec(("DELETE FROM lessons WHERE id = '" + single.toStdString() + "' OR series_id = '"
          + otherSeries.toStdString() + "';")
             .c_str());
    exec(("DELETE FROM lesson_series_slots WHERE series_id = '" + otherSeries.toStdString()
          + "'; DELETE FROM lesson_series WHERE id = '" + otherSeries.toStdString() + "';")
             .c_str());
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(SeriesStoreTest, ArchivedLessonsOfTheSeriesAreNeverRewritten)
{
    const QString seriesId = createMarch();
    const QStringList lessons = seriesLessonIds(seriesId);
    // An archived lesson no longer counts as part of the series, so the whole call is refused and
    // lessons[2] stays unchanged too.
    store().archiveLesson(lessons[3]);
    const QString before = dumpAllTables();
    const QDateTime later(QDate(2025, 3, 30), QTime(9, 0));
    expectError<InvalidArgument>(
        [&] {
            store().updateFutureSeriesLessons(
                {lessons[2], lessons[3]}, beforeMarch, seriesId,
                {moveTo(lessons[2], later), moveTo(lessons[3], later)});
        },
        "Занятие не относится к выбранной серии");
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(SeriesStoreTest, OneProtectedLessonLeavesEveryChosenLessonUnchanged)
{
    const QString seriesId = createMarch();
    const QStringList lessons = seriesLessonIds(seriesId);
    const QDateTime later(QDate(2025, 3, 30), QTime(9, 0));
    const auto change = [&](const QDateTime &now) {
        store().updateFutureSeriesLessons(
            {lessons[2], lessons[3], lessons[4]}, now, seriesId,
            {moveTo(lessons[2], later), moveTo(lessons[3], later), moveTo(lessons[4], later)});
    };
    // Checks that the exception names the protected lesson and that not one of the three chosen
    // lessons changed.
    const auto expectProtected = [&](const QString &lessonId, const QDateTime &now) {
        const QString before = dumpAllTables();
        try {
            change(now);
            ADD_FAILURE() << "no protection for " << lessonId.toStdString();
        } catch (const ProtectedLessonException &error) {
            EXPECT_EQ(error.lessonId(), lessonId);
            EXPECT_EQ(error.message(),
                      utf8("ProtectedLessonException: занятие ") + lessonId
                          + utf8(" защищено от массового изменения"));
        }
        EXPECT_EQ(dumpAllTables(), before);
    };

    // A paid payment of 1 ruble on the second of three.
    store().addPayment(student, 1, beforeMarch, PaymentPurpose::lesson,
                       PaymentPayerType::individual, lessons[3]);
    expectProtected(lessons[3], beforeMarch);
    store().archivePayment(scalar("SELECT id FROM payments;"));

    // Started a minute ago.
    const QDateTime startOfThird = QDateTime(QDate(2025, 3, 10), QTime(10, 0));
    // lessons[2] starts on 10 March at 10:00, so a now one minute later makes it started and
    // protected.
    expectProtected(lessons[2], startOfThird.addSecs(60));

    // Prepaid payment status, and completed.
    exec(("UPDATE lessons SET payment_status = 'prepaid' WHERE id = '" + lessons[4].toStdString()
          + "';")
             .c_str());
    expectProtected(lessons[4], beforeMarch);
    exec(("UPDATE lessons SET payment_status = 'unpaid', status = 'completed' WHERE id = '"
          + lessons[4].toStdString() + "';")
             .c_str());
    expectProtected(lessons[4], beforeMarch);

    // A canceled future unpaid lesson may change; a lesson starting exactly now too.
    exec(("UPDATE lessons SET status = 'canceled' WHERE id = '" + lessons[4].toStdString() + "';")
             .c_str());
    // lessons[4] is now canceled, unpaid and in the future, and lessons[2] starts exactly at now,
    // so neither is protected and all three change.
    EXPECT_NO_THROW(change(startOfThird));
    EXPECT_EQ(count("SELECT COUNT(*) FROM lessons WHERE duration_minutes = 90;"), 3);
}

TEST_F(SeriesStoreTest, DatabaseFailureRollsTheBulkChangeBack)
{
    const QString seriesId = createMarch();
    const QStringList lessons = seriesLessonIds(seriesId);
    const QString before = dumpAllTables();
    // After this, updating duration_minutes on lessons is expected to fail, part way through the
    // bulk change.
    failWrites("UPDATE OF duration_minutes ON lessons");
    const QDateTime later(QDate(2025, 3, 30), QTime(9, 0));
    EXPECT_THROW(
        store().updateFutureSeriesLessons({lessons[5], lessons[6]}, beforeMarch, seriesId,
                                          {moveTo(lessons[5], later), moveTo(lessons[6], later)}),
        StorageError);
    // The dump matching the earlier one shows that the changes made before the failure were rolled
    // back.
    EXPECT_EQ(dumpAllTables(), before);
}

} // namespace
} // namespace kalinor::test

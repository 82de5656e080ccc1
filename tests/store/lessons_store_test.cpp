/*
 * Exercises the store's lesson operations on the StoreTest fixture. These cover adding and editing
 * lessons, status changes that charge or give back a package lesson, archiving, rescheduling, and
 * homework and reminder records. Helpers add two students in SetUp and create lessons and
 * packages. They read lesson and package state back as pipe-joined text straight from the
 * database, so each expectation is one string comparison. Several tests snapshot dumpAllTables
 * before a rejected or failing call to show that nothing changed.
 */
#include "support/store_fixture.h"

#include <vector>

namespace kalinor::test {
namespace {

class LessonsStoreTest : public StoreTest
{
protected:
    // Two students per test, so tests can try moving a lesson to the other one.
    void SetUp() override
    {
        student = store().addStudent(studentNamed("Анна"));
        other = store().addStudent(studentNamed("Борис"));
    }

    // A lesson on the given local day at 15:00.
    QString lessonOn(QDate day, qint64 price = 2000, const QString &who = {})
    {
        // The topic is padded with spaces; the stored topic checked in NewLessonIsPlannedAndUnpaid
        // shows it trimmed.
        return store().addLesson(who.isEmpty() ? student : who, QDateTime(day, QTime(15, 0)), 60,
                                 utf8(" Дроби "), price);
    }

    // Adds a package through the store, paid at 09:00 on the default date unless paidAt is valid.
    // Its used count is then forced by direct SQL, so tests can start from any usage.
    QString package(int total, int used, QDate validUntil, QDateTime paidAt = {})
    {
        store().addLessonPackage(
            student, utf8("Абонемент"), total, 8000,
            paidAt.isValid() ? paidAt : QDateTime(QDate(2026, 1, 1), QTime(9, 0)), validUntil);
        // The new package's id is read back as the row with the highest rowid.
        const QString id = scalar("SELECT id FROM lesson_packages ORDER BY rowid DESC LIMIT 1;");
        exec(("UPDATE lesson_packages SET used_lessons = " + std::to_string(used) + " WHERE id = '"
              + id.toStdString() + "';")
                 .c_str());
        return id;
    }

    QString lessonState(const QString &id)
    {
        // Yields "status|payment status|package", with '-' when no package is linked, e.g.
        // "completed|inPackage|" followed by the package id.
        return value("SELECT status || '|' || payment_status || '|' || IFNULL(package_id, '-') "
                     "FROM lessons WHERE id = ?;",
                     id);
    }

    QString packageState(const QString &id)
    {
        // Yields "used/total|status", e.g. "4/4|finished".
        return value("SELECT used_lessons || '/' || total_lessons || '|' || status "
                     "FROM lesson_packages WHERE id = ?;",
                     id);
    }

    QString value(const char *sql, const QString &id)
    {
        SQLite::Statement query(raw(), sql);
        query.bind(1, id.toStdString());
        // An empty QString when no row has the id.
        return query.executeStep() ? QString::fromUtf8(query.getColumn(0).getText()) : QString();
    }

    QString student, other;
    // The default local day for lessons and for package ends.
    const QDate day {2026, 3, 10};
};

TEST_F(LessonsStoreTest, NewLessonIsPlannedAndUnpaid)
{
    const QString id = lessonOn(day, 1800);
    EXPECT_TRUE(id.startsWith(QStringLiteral("lesson-")));
    // starts_at holds the instant text of local 15:00, so the expectation is built with the same
    // function.
    const QString startsAt = instantText(QDateTime(day, QTime(15, 0)));
    // Without a discount, base_price equals price, discount_type is NULL and discount_value is 0.
    EXPECT_EQ(
        value("SELECT starts_at || '|' || duration_minutes || '|' || topic || '|' || status "
              "|| '|' || price || '|' || payment_status || '|' || IFNULL(package_id, '-') || "
              "'|' || IFNULL(service_id, '-') || '|' || base_price || '|' || "
              "IFNULL(discount_type, '-') || '|' || discount_value FROM lessons WHERE id = ?;",
              id),
        startsAt + utf8("|60|Дроби|planned|1800|unpaid|-|-|1800|-|0"));
}

TEST_F(LessonsStoreTest, UpdateLessonRulesAndRecompute)
{
    const QString lesson = lessonOn(day, 1500);
    // An unknown lesson id is a StateError with its not-found message.
    expectError<StateError>(
        [&] {
            store().updateLesson(QStringLiteral("lesson-x"), student, QDateTime(day, QTime(9, 0)),
                                 60, {}, 1500);
        },
        "Занятие не найдено");

    // A payment equal to the price 1500 makes the lesson paid.
    store().addPayment(student, 1500, QDateTime(day, QTime(16, 0)), PaymentPurpose::lesson,
                       PaymentPayerType::individual, lesson);
    EXPECT_EQ(lessonState(lesson), QStringLiteral("planned|paid|-"));
    const QString before = dumpAllTables();
    // While a live payment names the lesson, a change of student is an InvalidArgument and the
    // whole database stays as it was.
    expectError<InvalidArgument>(
        [&] { store().updateLesson(lesson, other, QDateTime(day, QTime(9, 0)), 60, {}, 1500); },
        "У занятия есть оплаты: менять ученика нельзя");
    EXPECT_EQ(dumpAllTables(), before);

    // Same student, new time and a higher price: stored, and the lesson is unpaid again.
    store().updateLesson(lesson, student, QDateTime(day, QTime(9, 0)), 90, utf8(" Тема "), 2000);
    EXPECT_EQ(value("SELECT duration_minutes || topic || price || '/' || base_price FROM lessons "
                    "WHERE id = ?;",
                    lesson),
              utf8("90Тема2000/2000"));
    EXPECT_EQ(lessonState(lesson), QStringLiteral("planned|unpaid|-"));

    // Archived payments do not block a change of student.
    store().archivePayment(scalar("SELECT id FROM payments;"));
    store().updateLesson(lesson, other, QDateTime(day, QTime(9, 0)), 90, {}, 2000);
    EXPECT_EQ(value("SELECT student_id FROM lessons WHERE id = ?;", lesson), other);
}

// A lesson charged to a package counts as paid, so its student cannot change either.
TEST_F(LessonsStoreTest, LessonInAPackageCannotChangeStudent)
{
    package(4, 0, day);
    const QString lesson = lessonOn(day);
    store().updateLessonStatus(lesson, LessonStatus::completed);
    expectError<InvalidArgument>(
        [&] { store().updateLesson(lesson, other, QDateTime(day, QTime(9, 0)), 60, {}, 2000); },
        "У занятия есть оплаты: менять ученика нельзя");
}

TEST_F(LessonsStoreTest, CompletingChargesAFittingPackageAndUndoingGivesItBack)
{
    // A package valid until the lesson's own day still fits. With 3 of 4 used, the charge takes
    // the last lesson and the package becomes finished.
    const QString pkg = package(4, 3, day); // valid until the lesson's own day
    const QString lesson = lessonOn(day);

    store().updateLessonStatus(lesson, LessonStatus::completed);
    EXPECT_EQ(lessonState(lesson), QStringLiteral("completed|inPackage|") + pkg);
    EXPECT_EQ(packageState(pkg), QStringLiteral("4/4|finished"));

    // Completing an already completed lesson charges nothing more.
    store().updateLessonStatus(lesson, LessonStatus::completed); // no change
    EXPECT_EQ(packageState(pkg), QStringLiteral("4/4|finished"));

    // Canceling gives the lesson back: the link is cleared and the package is 3/4 and active
    // again.
    store().updateLessonStatus(lesson, LessonStatus::canceled);
    EXPECT_EQ(lessonState(lesson), QStringLiteral("canceled|unpaid|-"));
    EXPECT_EQ(packageState(pkg), QStringLiteral("3/4|active"));

    store().updateLessonStatus(lesson, LessonStatus::planned); // only the status changes
    EXPECT_EQ(lessonState(lesson), QStringLiteral("planned|unpaid|-"));
    EXPECT_EQ(packageState(pkg), QStringLiteral("3/4|active"));
}

TEST_F(LessonsStoreTest, NoPackageIsChargedWhenNoneFitsOrTheLessonIsPaid)
{
    // A package that ended the day before is not charged.
    const QString expired = package(4, 0, day.addDays(-1)); // ends the day before
    const QString lesson = lessonOn(day);
    store().updateLessonStatus(lesson, LessonStatus::completed);
    EXPECT_EQ(lessonState(lesson), QStringLiteral("completed|unpaid|-"));
    EXPECT_EQ(packageState(expired), QStringLiteral("0/4|active"));

    const QString fitting = package(4, 0, day.addDays(30));
    const QString paid = lessonOn(day.addDays(1));
    // Even 100 of a 2000 price keeps packages away from this lesson, although it stays unpaid.
    store().addPayment(student, 100, QDateTime(day, QTime(16, 0)), PaymentPurpose::lesson,
                       PaymentPayerType::individual, paid); // any amount at all
    store().updateLessonStatus(paid, LessonStatus::completed);
    EXPECT_EQ(lessonState(paid), QStringLiteral("completed|unpaid|-"));
    EXPECT_EQ(packageState(fitting), QStringLiteral("0/4|active"));

    // The fitting package belongs to the first student, so the other student's lesson stays
    // unpaid.
    const QString othersLesson = lessonOn(day, 2000, other);
    store().updateLessonStatus(othersLesson, LessonStatus::completed);
    EXPECT_EQ(lessonState(othersLesson), QStringLiteral("completed|unpaid|-"));
}

TEST_F(LessonsStoreTest, PackageIsValidUntilTheEndOfItsLastLocalDay)
{
    // Late in the evening of the last day: in zones west of Greenwich the UTC date is already
    // the next one, but the local day is what counts.
    const QString pkg = package(4, 0, day);
    // 23:30 local time on the package's last day is still charged.
    const QString late = store().addLesson(student, QDateTime(day, QTime(23, 30)), 60, {}, 2000);
    store().updateLessonStatus(late, LessonStatus::completed);
    EXPECT_EQ(lessonState(late), QStringLiteral("completed|inPackage|") + pkg);

    // 00:30 on the next local day is past the end, so the package stays at the 1/4 left by the
    // late lesson.
    const QString nextMorning =
        store().addLesson(student, QDateTime(day.addDays(1), QTime(0, 30)), 60, {}, 2000);
    store().updateLessonStatus(nextMorning, LessonStatus::completed);
    EXPECT_EQ(lessonState(nextMorning), QStringLiteral("completed|unpaid|-"));
    EXPECT_EQ(packageState(pkg), QStringLiteral("1/4|active"));
}

// The package ending sooner (day+20) beats the later one (day+60). Of the two ending together, the
// one paid on Jan 15 beats the one paid on Feb 1.
TEST_F(LessonsStoreTest, OfTwoFittingPackagesTheOneEndingFirstThenPaidFirst)
{
    const QString later = package(4, 0, day.addDays(60));
    const QString sooner =
        package(4, 0, day.addDays(20), QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
    const QString soonerPaidFirst =
        package(4, 0, day.addDays(20), QDateTime(QDate(2026, 1, 15), QTime(9, 0)));
    const QString first = lessonOn(day);
    store().updateLessonStatus(first, LessonStatus::completed);
    EXPECT_EQ(lessonState(first), QStringLiteral("completed|inPackage|") + soonerPaidFirst);
    EXPECT_EQ(packageState(sooner), QStringLiteral("0/4|active"));
    EXPECT_EQ(packageState(later), QStringLiteral("0/4|active"));
}

TEST_F(LessonsStoreTest, ArchivingReturnsThePackageLessonOnce)
{
    // The package starts with 1 used, so completion takes it to 2/4.
    const QString pkg = package(4, 1, day.addDays(30));
    const QString lesson = lessonOn(day);
    store().updateLessonStatus(lesson, LessonStatus::completed);
    EXPECT_EQ(packageState(pkg), QStringLiteral("2/4|active"));

    // Moving the clock makes the archive time show up in deleted_at and updated_at.
    m_clock->set(QDateTime(QDate(2026, 12, 17), QTime(7, 0), Qt::UTC));
    store().archiveLesson(lesson);
    EXPECT_EQ(packageState(pkg), QStringLiteral("1/4|active"));
    EXPECT_EQ(value("SELECT is_deleted || '|' || deleted_at || '|' || updated_at FROM lessons "
                    "WHERE id = ?;",
                    lesson),
              QStringLiteral("1|2026-12-17T07:00:00.000Z|2026-12-17T07:00:00.000Z"));
    // A second archive gives nothing back, so the package stays at 1/4.
    store().archiveLesson(lesson);
    EXPECT_EQ(packageState(pkg), QStringLiteral("1/4|active"));
    // The only lesson is archived, and the loaded workspace has no lessons.
    EXPECT_TRUE(store().loadWorkspace().lessons().isEmpty());

    // A completed lesson paid otherwise leaves packages alone.
    const QString paid = lessonOn(day);
    store().addPayment(student, 2000, QDateTime(day, QTime(16, 0)), PaymentPurpose::lesson,
                       PaymentPayerType::individual, paid);
    store().updateLessonStatus(paid, LessonStatus::completed);
    // This lesson was paid by a payment and never charged, so archiving it leaves the package at
    // 1/4.
    store().archiveLesson(paid);
    EXPECT_EQ(packageState(pkg), QStringLiteral("1/4|active"));

    // Unknown ids in archiveLesson, updateLessonStatus and rescheduleLesson pass without an
    // exception, unlike updateLesson.
    EXPECT_NO_THROW(store().archiveLesson(QStringLiteral("lesson-x")));
    EXPECT_NO_THROW(
        store().updateLessonStatus(QStringLiteral("lesson-x"), LessonStatus::completed));
}

// Every way out of the charged state (a completed lesson counted in a package) gives the
// package lesson back exactly once, and a lesson charged again takes one again; an archived
// lesson is not changed by any later status operation.
TEST_F(LessonsStoreTest, PackageLessonIsGivenBackOnceWhicheverWayTheLessonLeaves)
{
    enum class Step { complete, reschedule, cancel, plan, archive };
    struct Case
    {
        const char *name;
        std::vector<Step> steps;
        // "P" stands for the case's package id and is replaced before comparing.
        const char *lesson; // status|payment status|package ("P" for the package)
        const char *package;
    };
    // Each case starts from a completed lesson charged to a fresh package (1/4). Once archived,
    // the lesson is completed, unpaid and unlinked, and no later step changes it.
    const Case cases[] = {
        {"moved", {Step::reschedule}, "moved|unpaid|-", "0/4|active"},
        {"moved, then canceled",
         {Step::reschedule, Step::cancel},
         "canceled|unpaid|-",
         "0/4|active"},
        {"moved, then archived", {Step::reschedule, Step::archive}, "moved|unpaid|-", "0/4|active"},
        {"moved, then planned and archived",
         {Step::reschedule, Step::plan, Step::archive},
         "planned|unpaid|-",
         "0/4|active"},
        {"moved, then held again",
         {Step::reschedule, Step::complete},
         "completed|inPackage|P",
         "1/4|active"},
        {"archived, then canceled",
         {Step::archive, Step::cancel},
         "completed|unpaid|-",
         "0/4|active"},
        {"archived, then planned, held, moved",
         {Step::archive, Step::plan, Step::complete, Step::reschedule},
         "completed|unpaid|-",
         "0/4|active"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new package and lesson; the tables are emptied at the end of the case,
        // so only this package can fit.
        const QString pkg = package(4, 0, day.addDays(30));
        const QString lesson = lessonOn(day);
        store().updateLessonStatus(lesson, LessonStatus::completed);
        ASSERT_EQ(packageState(pkg), QStringLiteral("1/4|active"));
        for (const Step step : c.steps) {
            switch (step) {
            case Step::complete:
                store().updateLessonStatus(lesson, LessonStatus::completed);
                break;
            case Step::reschedule:
                store().rescheduleLesson(lesson, QDateTime(day.addDays(1), QTime(11, 0)));
                break;
            case Step::cancel:
                store().updateLessonStatus(lesson, LessonStatus::canceled);
                break;
            case Step::plan:
                store().updateLessonStatus(lesson, LessonStatus::planned);
                break;
            case Step::archive:
                store().archiveLesson(lesson);
                break;
            }
        }
        EXPECT_EQ(lessonState(lesson), utf8(c.lesson).replace(QStringLiteral("|P"), u'|' + pkg));
        EXPECT_EQ(packageState(pkg), utf8(c.package));
        // Students are kept for the next case; everything that links to a package is cleared.
        exec("DELETE FROM lessons; DELETE FROM payments; DELETE FROM lesson_packages;");
    }
}

TEST_F(LessonsStoreTest, PriceTypedByHandDropsTheDiscount)
{
    const QString lesson = lessonOn(day, 1800);
    // The discount is set directly, then updateLesson with a typed price of 1700 replaces
    // base_price and clears the discount.
    exec("UPDATE lessons SET base_price = 2000, discount_type = 'percent', discount_value = 10;");
    store().updateLesson(lesson, student, QDateTime(day, QTime(15, 0)), 60, {}, 1700);
    EXPECT_EQ(value("SELECT price || '|' || base_price || '|' || IFNULL(discount_type, '-') || "
                    "'|' || discount_value FROM lessons WHERE id = ?;",
                    lesson),
              QStringLiteral("1700|1700|-|0"));
}

TEST_F(LessonsStoreTest, DatabaseFailureLeavesLessonAndPackageAsTheyWere)
{
    package(4, 0, day);
    const QString lesson = lessonOn(day);
    const QString before = dumpAllTables();
    // The write to lessons fails after the package has been charged. The unchanged dump shows the
    // package change rolled back with it.
    failWrites("UPDATE ON lessons"); // after the package has gained its lesson
    EXPECT_THROW(store().updateLessonStatus(lesson, LessonStatus::completed), StorageError);
    EXPECT_EQ(dumpAllTables(), before);
    // The failing trigger is removed by name so that the next completion can succeed.
    exec("DROP TRIGGER fail_next;");

    store().updateLessonStatus(lesson, LessonStatus::completed);
    const QString completed = dumpAllTables();
    failWrites("UPDATE ON lessons");
    // Archiving must likewise undo its give-back to the package when the lesson write fails.
    EXPECT_THROW(store().archiveLesson(lesson), StorageError);
    EXPECT_EQ(dumpAllTables(), completed);
}

TEST_F(LessonsStoreTest, RescheduleMovesTheLessonAndKeepsItsPayment)
{
    const QString lesson = lessonOn(day);
    store().addPayment(student, 2000, QDateTime(day, QTime(16, 0)), PaymentPurpose::lesson,
                       PaymentPayerType::individual, lesson);
    const QDateTime moved(day.addDays(2), QTime(10, 30));
    // Rescheduling sets the status to moved, rewrites starts_at and leaves the payment status
    // paid.
    store().rescheduleLesson(lesson, moved);
    EXPECT_EQ(lessonState(lesson), QStringLiteral("moved|paid|-"));
    EXPECT_EQ(value("SELECT starts_at FROM lessons WHERE id = ?;", lesson), instantText(moved));
    EXPECT_NO_THROW(store().rescheduleLesson(QStringLiteral("lesson-x"), moved));
}

TEST_F(LessonsStoreTest, HomeworkAndReminders)
{
    // The text is trimmed, and due_date is stored as local midnight text without a trailing Z.
    store().addHomework(student, utf8("  Упр. 5 "), QDate(2026, 3, 12));
    const QString homework = scalar("SELECT id FROM homeworks;");
    EXPECT_TRUE(homework.startsWith(QStringLiteral("homework-")));
    EXPECT_EQ(value("SELECT text || '|' || due_date || '|' || status FROM homeworks WHERE id = ?;",
                    homework),
              utf8("Упр. 5|2026-03-12T00:00:00.000|assigned"));
    store().updateHomework(homework, utf8("Упр. 6"), QDate(2026, 3, 31));
    store().updateHomeworkStatus(homework, HomeworkStatus::done);
    EXPECT_EQ(value("SELECT text || '|' || due_date || '|' || status FROM homeworks WHERE id = ?;",
                    homework),
              utf8("Упр. 6|2026-03-31T00:00:00.000|done"));
    const auto loaded = store().loadWorkspace().homeworks();
    ASSERT_EQ(loaded.size(), 1);
    EXPECT_EQ(loaded[0].dueDate, QDate(2026, 3, 31));
    store().archiveHomework(homework);
    EXPECT_TRUE(store().loadWorkspace().homeworks().isEmpty());

    store().addReminder(utf8(" Купить тетради "), utf8(" завтра "));
    const QString reminder = scalar("SELECT id FROM reminders;");
    EXPECT_EQ(value("SELECT title || '|' || due_label || '|' || is_done FROM reminders "
                    "WHERE id = ?;",
                    reminder),
              utf8("Купить тетради|завтра|0"));
    store().updateReminderDone(reminder, true);
    EXPECT_TRUE(store().loadWorkspace().reminders()[0].isDone);
    store().archiveReminder(reminder);
    // The expected text is is_deleted '1' run straight into deleted_at, since the concatenation
    // has no separator.
    EXPECT_EQ(value("SELECT is_deleted || deleted_at FROM reminders WHERE id = ?;", reminder),
              QStringLiteral("12026-12-16T09:30:00.125Z"));
}

} // namespace
} // namespace kalinor::test

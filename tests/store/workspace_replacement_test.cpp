/*
 * Checks that replaceWorkspace swaps a store's whole content for a snapshot and that deleteAllData
 * empties it, inspecting the file through the fixture's raw connection. The round-trip test loads
 * a snapshot from a second file, writes it into the fixture's store and compares every collection.
 * The other tests build snapshots by hand to show what the store repairs: dangling lesson
 * references, the archive flag, missing default templates and unlinked payments. They also show
 * what it refuses; those cases compare dumpAllTables before and after, so any partly written row
 * would show up.
 */
#include "store/default_message_templates.h"
#include "support/store_fixture.h"

namespace kalinor::test {
namespace {

class WorkspaceReplacementTest : public StoreTest
{
protected:
    // Opens a second database file in the same temporary folder with the fixture's clock; the
    // caller owns it, and it closes when the returned pointer goes.
    std::unique_ptr<LocalTutorDatabase> otherStore(const char *name)
    {
        return LocalTutorDatabase::openAtPath(m_dir.filePath(QLatin1StringView(name)), m_clock);
    }
};

TEST_F(WorkspaceReplacementTest, ASnapshotWrittenIntoAnotherFileReadsBackTheSame)
{
    auto source = otherStore("source.sqlite");
    fillSmallPractice(*source);
    // Loaded from the source file, so the snapshot holds exactly what fillSmallPractice wrote
    // there.
    const TutorWorkspace original = source->loadWorkspace();

    store().saveSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    // A student absent from the snapshot: the equal student lists and the count of two below show
    // the replacement removed it rather than merging it in.
    store().addStudent(studentNamed("Будет заменён"));
    store().replaceWorkspace(original);
    const TutorWorkspace copy = store().loadWorkspace();

    EXPECT_EQ(copy.taxSettings(), original.taxSettings());
    EXPECT_EQ(copy.students(), original.students());
    EXPECT_EQ(copy.services(), original.services());
    EXPECT_EQ(copy.studentServices(), original.studentServices());
    EXPECT_EQ(copy.lessonSeries(), original.lessonSeries());
    EXPECT_EQ(copy.lessonSeriesSlots(), original.lessonSeriesSlots());
    EXPECT_EQ(copy.lessonPackages(), original.lessonPackages());
    EXPECT_EQ(copy.lessons(), original.lessons());
    EXPECT_EQ(copy.payments(), original.payments());
    EXPECT_EQ(copy.expenses(), original.expenses());
    EXPECT_EQ(copy.homeworks(), original.homeworks());
    EXPECT_EQ(copy.reminders(), original.reminders());
    EXPECT_EQ(copy.messageTemplates(), original.messageTemplates());
    // fillSmallPractice adds two lessons one by one; the series generates the rest.
    EXPECT_EQ(copy.students().size(), 2);
    EXPECT_EQ(copy.lessons().size(), 5);
    // The settings store is not emptied by a replacement.
    EXPECT_EQ(store().getSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
}

TEST_F(WorkspaceReplacementTest, DanglingReferencesOfLessonsAreDroppedAndArchivingIsKept)
{
    TutorWorkspace::Data data;
    Student student;
    student.id = QStringLiteral("s1");
    student.name = utf8("Анна");
    student.status = StudentStatus::archived; // without the flag
    data.students = {student};
    Lesson lesson;
    lesson.id = QStringLiteral("l1");
    lesson.studentId = student.id;
    lesson.startsAt = QDateTime(QDate(2025, 3, 3), QTime(10, 0));
    lesson.durationMinutes = 60;
    lesson.price = 1000;
    lesson.basePrice = 1000;
    // These three ids name nothing in the snapshot; the store clears them rather than refusing the
    // lesson, unlike a payment's dangling lesson in the next test.
    lesson.serviceId = QStringLiteral("service-missing");
    lesson.seriesId = QStringLiteral("series-missing");
    lesson.seriesSlotId = QStringLiteral("slot-missing");
    data.lessons = {lesson};
    // One default template is absent from the snapshot; a template of the tutor's own is there.
    data.messageTemplates = {
        {QStringLiteral("custom-1"), utf8("Мой"), utf8("Текст"), QStringLiteral("custom")}};

    store().replaceWorkspace(TutorWorkspace(std::move(data)));
    // IFNULL turns each NULL column into '-', so "---" means all three references were dropped; a
    // kept id would appear in the text.
    EXPECT_EQ(scalar("SELECT IFNULL(service_id, '-') || IFNULL(series_id, '-') || "
                     "IFNULL(series_slot_id, '-') FROM lessons;"),
              QStringLiteral("---"));
    // The flag and the status joined into one text: "1archived" shows the archive flag was set
    // from the status alone.
    EXPECT_EQ(scalar("SELECT is_archived || status FROM students;"), QStringLiteral("1archived"));
    // Every default template comes back beside the tutor's own one, so the count is the defaults
    // plus one.
    EXPECT_EQ(count("SELECT COUNT(*) FROM message_templates;"),
              defaultMessageTemplates().size() + 1);
}

TEST_F(WorkspaceReplacementTest, AReferenceThatPointsNowhereFailsAndChangesNothing)
{
    fillSmallPractice(store());
    // Textual dump of every table, compared after each failed call: equality shows the replacement
    // was rolled back completely.
    const QString before = dumpAllTables();
    const TutorWorkspace current = store().loadWorkspace();

    // Only students, lessons and one payment; every other collection is empty, so a replacement
    // that wrote anything before failing would change the dump.
    TutorWorkspace::Data broken;
    broken.students = current.students();
    broken.lessons = current.lessons();
    Payment payment = current.payments().front();
    payment.lessonId = QStringLiteral("lesson-not-in-the-backup");
    broken.payments = {payment};
    // A payment pointing at a lesson outside the snapshot is an error, not a reference to clear.
    EXPECT_THROW(store().replaceWorkspace(TutorWorkspace(broken)), StorageError);
    EXPECT_EQ(dumpAllTables(), before);

    // An expense that breaks the expense rules fails the same way.
    TutorWorkspace::Data badExpense;
    Expense expense = current.expenses().front();
    expense.category = QStringLiteral("  ");
    badExpense.expenses = {expense};
    // expectError checks both the exact type InvalidArgument and the exact message.
    expectError<InvalidArgument>([&] { store().replaceWorkspace(TutorWorkspace(badExpense)); },
                                 "Укажите категорию");
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(WorkspaceReplacementTest, OldPaymentsAreLinkedDuringTheReplacement)
{
    TutorWorkspace::Data data;
    Student student;
    student.id = QStringLiteral("s1");
    student.name = utf8("Анна");
    data.students = {student};
    Lesson lesson;
    lesson.id = QStringLiteral("l1");
    lesson.studentId = student.id;
    // Built in UTC and turned into local time, so the instants are the same under whatever zone TZ
    // pins.
    lesson.startsAt = QDateTime(QDate(2025, 3, 3), QTime(12, 0), Qt::UTC).toLocalTime();
    lesson.durationMinutes = 60;
    lesson.price = 1200;
    lesson.paymentStatus = PaymentStatus::unpaid;
    data.lessons = {lesson};
    Payment payment;
    payment.id = QStringLiteral("p1");
    payment.studentId = student.id;
    payment.amount = 1200;
    payment.paidAt = QDateTime(QDate(2025, 3, 3), QTime(13, 0), Qt::UTC).toLocalTime();
    // The payment names no lesson; its amount equals the lesson's price and it is paid an hour
    // after the lesson starts.
    data.payments = {payment};

    store().replaceWorkspace(TutorWorkspace(std::move(data)));
    // The replacement links the payment to l1 and marks that lesson paid.
    EXPECT_EQ(scalar("SELECT lesson_id FROM payments;"), QStringLiteral("l1"));
    EXPECT_EQ(scalar("SELECT payment_status FROM lessons;"), QStringLiteral("paid"));
}

TEST_F(WorkspaceReplacementTest, WipeKeepsOnlyMessageTemplates)
{
    fillSmallPractice(store());
    store().saveSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    // Edited on the raw connection, so the later check shows deleteAllData keeps the stored
    // template row as it is instead of restoring the default text.
    exec("UPDATE message_templates SET body = 'Свой' WHERE id = 'tpl_debt';");

    const QString before = dumpAllTables();
    // A trigger aborts any DELETE on students, so deleteAllData must fail and leave every table as
    // it was.
    failWrites("DELETE ON students");
    EXPECT_THROW(store().deleteAllData(), StorageError);
    EXPECT_EQ(dumpAllTables(), before);
    // The trigger has to go before the second call, or that call would fail the same way.
    exec("DROP TRIGGER fail_next;");

    store().deleteAllData();
    const TutorWorkspace empty = store().loadWorkspace();
    EXPECT_TRUE(empty.students().isEmpty());
    EXPECT_TRUE(empty.lessons().isEmpty());
    EXPECT_TRUE(empty.payments().isEmpty());
    EXPECT_TRUE(empty.lessonPackages().isEmpty());
    EXPECT_TRUE(empty.services().isEmpty());
    EXPECT_TRUE(empty.lessonSeries().isEmpty());
    EXPECT_TRUE(empty.expenses().isEmpty());
    EXPECT_TRUE(empty.homeworks().isEmpty());
    EXPECT_TRUE(empty.reminders().isEmpty());
    EXPECT_EQ(empty.taxSettings(), TaxSettings {});
    EXPECT_EQ(empty.messageTemplates().size(), 6);
    // Unlike replaceWorkspace, the wipe empties the settings table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_settings;"), 0);
    EXPECT_EQ(scalar("SELECT body FROM message_templates WHERE id = 'tpl_debt';"), utf8("Свой"));
    // Checked in SQL directly; the table name goes into the failure message.
    for (const char *table : {"lesson_series_slots", "student_services"})
        EXPECT_EQ(count((std::string("SELECT COUNT(*) FROM ") + table + ";").c_str()), 0) << table;
}

} // namespace
} // namespace kalinor::test

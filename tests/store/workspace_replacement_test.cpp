#include "domain/lesson_series_service.h"
#include "store/default_message_templates.h"
#include "store_fixture.h"

namespace kalinor::test {
namespace {

class WorkspaceReplacementTest : public StoreTest
{
protected:
    // A small practice written through the store's own operations.
    void fillPractice(LocalTutorDatabase &db)
    {
        StudentDraft anna = studentNamed("Анна");
        anna.lastName = utf8("Смирнова");
        anna.firstName = utf8("Анна");
        anna.contactPersonFirstName = utf8("Ольга");
        anna.contactPersonPhone = utf8("+7 900");
        anna.contractParty = ContractParty::contactPerson;
        const QString student = db.addStudent(anna);
        const QString gone = db.addStudent(studentNamed("Борис"));
        db.updateStudentStatus(StudentStatus::archived, gone);
        const QString service =
            db.addTeachingService({utf8("Алгебра"), 60, {LessonPricingMode::hourly, 1800}});
        db.replaceStudentServices(
            {{student, service, std::nullopt, LessonDiscount {LessonDiscountType::percent, 5}}},
            student);

        LessonSeriesDraft series;
        series.studentId = student;
        series.serviceId = service;
        series.startsOn = QDate(2025, 3, 3);
        series.endsOn = QDate(2025, 3, 17);
        series.durationMinutes = 60;
        series.priceRule = {LessonPricingMode::hourly, 1800};
        series.slots = {{1, 600}};
        db.createLessonSeries(series, generateLessonOccurrences(series));

        db.addLessonPackage(student, utf8("Абонемент 4"), 4, 6000,
                            QDateTime(QDate(2025, 3, 1), QTime(9, 0)), QDate(2025, 4, 30));
        const QString lesson = db.addLesson(student, QDateTime(QDate(2025, 3, 20), QTime(15, 0)),
                                            60, utf8("Тема"), 2000);
        db.updateLessonStatus(lesson, LessonStatus::completed);
        const QString paid =
            db.addLesson(student, QDateTime(QDate(2025, 3, 21), QTime(15, 0)), 60, {}, 1500);
        db.addPayment(student, 1500, QDateTime(QDate(2025, 3, 21), QTime(17, 0)),
                      PaymentPurpose::lesson, PaymentPayerType::legalEntity, paid);
        db.addPayment(student, 3000, QDateTime(QDate(2025, 3, 1), QTime(9, 0)),
                      PaymentPurpose::prepayment, PaymentPayerType::individual);
        db.addExpense(350, utf8("Книги"), utf8("учебник"),
                      QDateTime(QDate(2025, 3, 2), QTime(12, 0)));
        db.addHomework(student, utf8("Упр. 5"), QDate(2025, 3, 24));
        db.addReminder(utf8("Позвонить"), utf8("завтра"));
        db.updateTaxSettings({TaxRegime::usnIncome, 490500000, 600, 600});
    }

    std::unique_ptr<LocalTutorDatabase> otherStore(const char *name)
    {
        return LocalTutorDatabase::openAtPath(m_dir.filePath(QLatin1StringView(name)), m_clock);
    }
};

TEST_F(WorkspaceReplacementTest, ASnapshotWrittenIntoAnotherFileReadsBackTheSame)
{
    auto source = otherStore("source.sqlite");
    fillPractice(*source);
    const TutorWorkspace original = source->loadWorkspace();

    store().saveSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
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
    lesson.serviceId = QStringLiteral("service-missing");
    lesson.seriesId = QStringLiteral("series-missing");
    lesson.seriesSlotId = QStringLiteral("slot-missing");
    data.lessons = {lesson};
    // One default template is absent from the snapshot; a template of the tutor's own is there.
    data.messageTemplates = {
        {QStringLiteral("custom-1"), utf8("Мой"), utf8("Текст"), QStringLiteral("custom")}};

    store().replaceWorkspace(TutorWorkspace(std::move(data)));
    EXPECT_EQ(scalar("SELECT IFNULL(service_id, '-') || IFNULL(series_id, '-') || "
                     "IFNULL(series_slot_id, '-') FROM lessons;"),
              QStringLiteral("---"));
    EXPECT_EQ(scalar("SELECT is_archived || status FROM students;"), QStringLiteral("1archived"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM message_templates;"),
              defaultMessageTemplates().size() + 1);
}

TEST_F(WorkspaceReplacementTest, AReferenceThatPointsNowhereFailsAndChangesNothing)
{
    fillPractice(store());
    const QString before = dumpAllTables();
    const TutorWorkspace current = store().loadWorkspace();

    TutorWorkspace::Data broken;
    broken.students = current.students();
    broken.lessons = current.lessons();
    Payment payment = current.payments().front();
    payment.lessonId = QStringLiteral("lesson-not-in-the-backup");
    broken.payments = {payment};
    EXPECT_THROW(store().replaceWorkspace(TutorWorkspace(broken)), StorageError);
    EXPECT_EQ(dumpAllTables(), before);

    // An expense that breaks the expense rules fails the same way.
    TutorWorkspace::Data badExpense;
    Expense expense = current.expenses().front();
    expense.category = QStringLiteral("  ");
    badExpense.expenses = {expense};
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
    data.payments = {payment};

    store().replaceWorkspace(TutorWorkspace(std::move(data)));
    EXPECT_EQ(scalar("SELECT lesson_id FROM payments;"), QStringLiteral("l1"));
    EXPECT_EQ(scalar("SELECT payment_status FROM lessons;"), QStringLiteral("paid"));
}

TEST_F(WorkspaceReplacementTest, WipeKeepsOnlyMessageTemplates)
{
    fillPractice(store());
    store().saveSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    exec("UPDATE message_templates SET body = 'Свой' WHERE id = 'tpl_debt';");

    const QString before = dumpAllTables();
    failWrites("DELETE ON students");
    EXPECT_THROW(store().deleteAllData(), StorageError);
    EXPECT_EQ(dumpAllTables(), before);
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
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_settings;"), 0);
    EXPECT_EQ(scalar("SELECT body FROM message_templates WHERE id = 'tpl_debt';"), utf8("Свой"));
    for (const char *table : {"lesson_series_slots", "student_services"})
        EXPECT_EQ(count((std::string("SELECT COUNT(*) FROM ") + table + ";").c_str()), 0) << table;
}

} // namespace
} // namespace kalinor::test

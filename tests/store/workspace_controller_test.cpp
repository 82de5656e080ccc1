/*
 * Exercises WorkspaceController against a database opened at the fixture's path() with the
 * fixture's clock. It checks that each mutating call reloads the snapshot exactly once, that
 * refused calls change nothing, and that lesson changes reach the notification scheduler as cancel
 * and schedule requests in a fixed order. RecordingScheduler keeps those requests in calls, and
 * its failSchedules flag makes scheduling throw. ControllerTest wires a fresh scheduler and
 * controller for each test, counts workspaceChanged emissions in reloads, and adds one student
 * whose id every test uses. Restore and wipe return tasks that the tests finish with waitForTask
 * before checking results.
 */
#include "store/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/store_fixture.h"

#include <functional>
#include <stdexcept>

namespace kalinor::test {
namespace {

// Remembers every reminder request in order; can be told to fail.
class RecordingScheduler final : public LessonNotificationScheduler
{
public:
    // One recorded request. A cancel fills only kind and lessonId and leaves the rest at their
    // defaults, so status, start and name checks mean something only on schedule entries.
    struct Call
    {
        QString kind; // "schedule" or "cancel"
        QString lessonId;
        LessonStatus status = LessonStatus::planned;
        QDateTime startsAt;
        QString studentName;
    };

    // Throws before appending, so a refused schedule leaves no entry in calls. The student's full
    // name is kept to check which student the controller passed along with the lesson.
    void scheduleLessonNotification(const Lesson &lesson, const Student &student) override
    {
        // Only scheduling fails; cancelLessonNotification keeps recording even while this flag is
        // set.
        if (failSchedules)
            throw std::runtime_error("the desktop refused");
        calls.append({QStringLiteral("schedule"), lesson.id, lesson.status, lesson.startsAt,
                      student.fullName()});
    }

    void cancelLessonNotification(const QString &lessonId) override
    {
        calls.append({QStringLiteral("cancel"), lessonId, {}, {}, {}});
    }

    // Joins kind and lesson id for each call, e.g. "cancel <id>", so the whole order of requests
    // can be checked with one list comparison.
    QStringList summary() const
    {
        QStringList lines;
        for (const Call &call : calls)
            lines.append(call.kind + QLatin1Char(' ') + call.lessonId);
        return lines;
    }

    QList<Call> calls;
    bool failSchedules = false;
};

class ControllerTest : public StoreTest
{
protected:
    void SetUp() override
    {
        scheduler = std::make_shared<RecordingScheduler>();
        // The same m_clock goes to the database and the controller, so dates built by inDays count
        // from the day the controller sees as today.
        controller = std::make_unique<WorkspaceController>(
            LocalTutorDatabase::openAtPath(path(), m_clock), scheduler, m_clock);
        // Every emission bumps reloads. Tests zero it before an action and expect 1 after it, or 0
        // when the action is refused.
        QObject::connect(controller.get(), &WorkspaceController::workspaceChanged,
                         [this] { ++reloads; });
        // studentNamed fills the draft and the name fields are then set explicitly. The
        // repeated-lesson test expects the scheduler to receive the last name followed by the
        // first name.
        StudentDraft anna = studentNamed("Анна");
        anna.lastName = utf8("Орлова");
        anna.firstName = utf8("Анна");
        anna.subject = utf8("Математика");
        student = controller->addStudent(anna);
        // Zeroed so the reload caused by adding the fixture student is not counted by any test.
        reloads = 0;
    }

    // Counts days from the clock's current date at a fixed wall time, 15:00 by default; for
    // example, inDays(2, QTime(9, 0)) is two days after today at 9:00.
    QDateTime inDays(int days, QTime time = QTime(15, 0)) const
    {
        return QDateTime(m_clock->now().date().addDays(days), time);
    }

    // lessons() is kept in start order, so this is the newest lesson only when it starts after
    // every other one, which holds at each call here.
    QString lastLessonId() const { return controller->workspace()->lessons().back().id; }

    std::shared_ptr<RecordingScheduler> scheduler;
    std::unique_ptr<WorkspaceController> controller;
    QString student;
    int reloads = 0;
};

// The operations run in array order and share the captured ids, so an entry may rely only on ids
// set by entries above it. deleteAllData comes last so the closing checks see an empty workspace.
TEST_F(ControllerTest, EveryChangeReloadsOnce)
{
    QString lesson, service, payment, expense, homework, reminder;
    // Takes the list by value and returns its last id; each list read this way holds a single live
    // row at that moment.
    const auto lastId = [&](auto list) {
        return list.back().id;
    };
    // Each pair carries the operation's name so a failed expectation says which call broke the
    // one-reload rule.
    const std::pair<const char *, std::function<void()>> operations[] = {
        {"addLesson",
         [&] {
             controller->addLesson(student, inDays(2), 60, utf8("Дроби"), 1500);
             lesson = lastLessonId();
         }},
        {"updateLesson",
         [&] {
             controller->updateLesson(lesson, student, inDays(3), 90, utf8("Тема"), 2000);
         }},
        {"rescheduleLesson",
         [&] {
             controller->rescheduleLesson(lesson, inDays(4));
         }},
        {"updateLessonStatus",
         [&] {
             controller->updateLessonStatus(lesson, LessonStatus::completed);
         }},
        {"createService",
         [&] {
             service =
                 controller->createService({utf8("Алгебра"), 60, {LessonPricingMode::fixed, 1500}});
         }},
        {"updateService",
         [&] {
             controller->updateService(service,
                                       {utf8("Алгебра 9"), 60, {LessonPricingMode::fixed, 1600}});
         }},
        {"saveStudentServices",
         [&] {
             // Links the fixture student to the new service with both optional terms left empty.
             controller->saveStudentServices(student,
                                             {{student, service, std::nullopt, std::nullopt}});
         }},
        {"archiveService",
         [&] {
             controller->archiveService(service);
         }},
        {"updateStudent",
         [&] {
             controller->updateStudent(student, studentNamed("Аня"));
         }},
        {"updateStudentStatus",
         [&] {
             controller->updateStudentStatus(student, StudentStatus::paused);
         }},
        {"addPayment",
         [&] {
             controller->addPayment(student, 2000, inDays(0), PaymentPurpose::prepayment,
                                    PaymentPayerType::individual);
             payment = lastId(controller->workspace()->payments());
         }},
        {"updatePayment",
         [&] {
             controller->updatePayment(payment, student, 2500, inDays(0),
                                       PaymentPurpose::prepayment, PaymentPayerType::legalEntity);
         }},
        {"archivePayment",
         [&] {
             controller->archivePayment(payment);
         }},
        {"addLessonPackage",
         [&] {
             controller->addLessonPackage(student, {}, 4, 6000, inDays(0), inDays(60).date());
         }},
        {"addExpense",
         [&] {
             controller->addExpense(300, inDays(0), utf8("Книги"), {});
             expense = lastId(controller->workspace()->expenses());
         }},
        {"updateExpense",
         [&] {
             controller->updateExpense(expense, 350, inDays(0), utf8("Книги"), {});
         }},
        {"archiveExpense",
         [&] {
             controller->archiveExpense(expense);
         }},
        {"addHomework",
         [&] {
             controller->addHomework(student, utf8("Упр. 1"), inDays(7).date());
             homework = lastId(controller->workspace()->homeworks());
         }},
        {"updateHomework",
         [&] {
             controller->updateHomework(homework, utf8("Упр. 2"), inDays(8).date());
         }},
        {"updateHomeworkStatus",
         [&] {
             controller->updateHomeworkStatus(homework, HomeworkStatus::done);
         }},
        {"archiveHomework",
         [&] {
             controller->archiveHomework(homework);
         }},
        {"addReminder",
         [&] {
             controller->addReminder(utf8("Позвонить"), utf8("завтра"));
             reminder = lastId(controller->workspace()->reminders());
         }},
        {"updateReminderDone",
         [&] {
             controller->updateReminderDone(reminder, true);
         }},
        {"archiveReminder",
         [&] {
             controller->archiveReminder(reminder);
         }},
        {"updateTaxSettings",
         [&] {
             controller->updateTaxSettings({TaxRegime::none, 0, 0, 0});
         }},
        {"saveAppSetting",
         [&] {
             controller->saveAppSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
         }},
        {"archiveLesson",
         [&] {
             controller->archiveLesson(lesson);
         }},
        {"deleteAllData",
         [&] {
             // deleteAllData returns a task; waiting on it here keeps its reload inside this
             // step's count.
             waitForTask(controller->deleteAllData());
         }},
    };
    for (const auto &[name, operation] : operations) {
        // Keeps the old snapshot pointer. The EXPECT_NE below compares pointers, so every
        // operation must publish a new snapshot object rather than edit the one already handed
        // out.
        const auto before = controller->workspace();
        reloads = 0;
        operation();
        EXPECT_EQ(reloads, 1) << name;
        EXPECT_NE(controller->workspace(), before) << name;
    }
    EXPECT_TRUE(controller->workspace()->students().isEmpty());
    // The wipe also removes app settings, so the theme saved earlier is gone.
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("theme_mode")), std::nullopt);
}

// The extra count 3 asks for three repeats after the first lesson. That gives four lessons seven
// days apart at the same time, e.g. days 1, 8, 15 and 22 at 16:30, stored with a single reload and
// one schedule request per lesson in lesson order.
TEST_F(ControllerTest, RepeatedLessonIsFourLessonsAWeekApartWithOneReload)
{
    const QDateTime first = inDays(1, QTime(16, 30));
    controller->addLesson(student, first, 60, utf8("Дроби"), 1500, 3);
    EXPECT_EQ(reloads, 1);
    const auto &lessons = controller->workspace()->lessons();
    ASSERT_EQ(lessons.size(), 4);
    ASSERT_EQ(scheduler->calls.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(lessons[i].startsAt, QDateTime(first.date().addDays(7 * i), QTime(16, 30)));
        EXPECT_EQ(scheduler->calls[i].kind, QStringLiteral("schedule"));
        EXPECT_EQ(scheduler->calls[i].lessonId, lessons[i].id);
        EXPECT_EQ(scheduler->calls[i].startsAt, lessons[i].startsAt);
        EXPECT_EQ(scheduler->calls[i].studentName, utf8("Орлова Анна"));
    }
}

// Neither a student change on a paid lesson nor a lesson for an unknown student may touch the
// store. The snapshot pointer, reload count, scheduler calls and lesson count must all stay as
// they were.
TEST_F(ControllerTest, ARefusedChangeLeavesSnapshotAndRemindersAlone)
{
    controller->addLesson(student, inDays(2), 60, {}, 1500);
    const QString lesson = lastLessonId();
    // The payment is tied to the lesson through its last argument, which is what makes moving the
    // lesson to another student refused below.
    controller->addPayment(student, 1500, inDays(0), PaymentPurpose::lesson,
                           PaymentPayerType::individual, lesson);
    const QString other = controller->addStudent(studentNamed("Борис"));
    const auto before = controller->workspace();
    // Drops the schedule request from the setup lesson so that only requests made by the refused
    // calls would show up.
    scheduler->calls.clear();
    reloads = 0;

    expectError<InvalidArgument>(
        [&] { controller->updateLesson(lesson, other, inDays(3), 60, {}, 1500); },
        "У занятия есть оплаты: менять ученика нельзя");
    expectError<StateError>(
        [&] { controller->addLesson(QStringLiteral("student-x"), inDays(3), 60, {}, 1500); },
        "Ученик не найден");
    EXPECT_EQ(controller->workspace(), before);
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(scheduler->calls.isEmpty());
    EXPECT_EQ(controller->workspace()->lessons().size(), 1);
}

// Each lesson change becomes cancel and schedule requests. Cancelling a lesson sends only a cancel
// and planning it again only a schedule. An edit or a move sends a cancel and then a schedule
// carrying the new start, and archiving sends only a cancel.
TEST_F(ControllerTest, LessonChangesKeepRemindersInStep)
{
    controller->addLesson(student, inDays(2), 60, {}, 1500);
    const QString lesson = lastLessonId();
    scheduler->calls.clear();

    controller->updateLessonStatus(lesson, LessonStatus::canceled);
    controller->updateLessonStatus(lesson, LessonStatus::planned);
    // Two status changes give two requests in total, one for each change.
    ASSERT_EQ(scheduler->calls.size(), 2);
    EXPECT_EQ(
        scheduler->summary(),
        (QStringList {QStringLiteral("cancel ") + lesson, QStringLiteral("schedule ") + lesson}));
    EXPECT_EQ(scheduler->calls[1].status, LessonStatus::planned);

    scheduler->calls.clear();
    controller->updateLesson(lesson, student, inDays(5, QTime(9, 0)), 45, {}, 1200);
    EXPECT_EQ(
        scheduler->summary(),
        (QStringList {QStringLiteral("cancel ") + lesson, QStringLiteral("schedule ") + lesson}));
    EXPECT_EQ(scheduler->calls[1].startsAt, inDays(5, QTime(9, 0)));

    // An edit keeps the status too: a canceled lesson is not handed over as a planned one.
    controller->updateLessonStatus(lesson, LessonStatus::canceled);
    scheduler->calls.clear();
    controller->updateLesson(lesson, student, inDays(5, QTime(10, 0)), 45, {}, 1200);
    ASSERT_EQ(scheduler->calls.size(), 2);
    EXPECT_EQ(scheduler->calls[1].status, LessonStatus::canceled);

    // A move keeps the status the lesson had: a canceled lesson stays without a reminder.
    scheduler->calls.clear();
    controller->rescheduleLesson(lesson, inDays(6));
    ASSERT_EQ(scheduler->calls.size(), 2);
    EXPECT_EQ(scheduler->calls[1].status, LessonStatus::canceled);
    EXPECT_EQ(scheduler->calls[1].startsAt, inDays(6));
    // The stored status becomes moved, while the request above carried the status the lesson had
    // before the move.
    EXPECT_EQ(controller->workspace()->lessonById(lesson).status, LessonStatus::moved);

    scheduler->calls.clear();
    controller->archiveLesson(lesson);
    EXPECT_EQ(scheduler->summary(), QStringList {QStringLiteral("cancel ") + lesson});
}

// One weekly slot on the weekday of inDays(1), from day 1 to day 70, yields lessons on days 1, 8,
// …, 64: ten in all, since day 71 falls past endsOn.
TEST_F(ControllerTest, SeriesRemindersAreCollectedPerLesson)
{
    const QString service =
        controller->createService({utf8("Алгебра"), 60, {LessonPricingMode::fixed, 1500}});
    LessonSeriesDraft draft;
    draft.studentId = student;
    draft.serviceId = service;
    draft.startsOn = inDays(1).date();
    draft.endsOn = inDays(70).date();
    draft.durationMinutes = 60;
    draft.priceRule = {LessonPricingMode::fixed, 1500};
    // Weekday and minute of day; 600 minutes is 10:00.
    draft.slots = {{inDays(1).date().dayOfWeek(), 600}};
    scheduler->calls.clear();
    reloads = 0;

    const LessonSeriesMutationResult created = controller->createLessonSeries(draft);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(created.failedNotificationLessonIds.isEmpty());
    const auto lessons = controller->workspace()->lessons();
    ASSERT_EQ(lessons.size(), 10);
    ASSERT_EQ(scheduler->calls.size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(scheduler->calls[i].lessonId, lessons[i].id);

    // Every changed lesson is canceled and scheduled again, in snapshot order.
    BulkLessonSeriesUpdate update;
    update.seriesId = *lessons[0].seriesId;
    // Listed as 7 then 3 on purpose: the expected requests follow snapshot order, 3 before 7, not
    // the order of the update list.
    for (int i : {7, 3}) {
        update.lessonIds.append(lessons[i].id);
        // Each entry moves its lesson 1800 seconds, half an hour, later.
        update.updates.append(
            {lessons[i].id, lessons[i].startsAt.addSecs(1800), 60, {}, {1500, 1500}, {}});
    }
    scheduler->calls.clear();
    reloads = 0;
    const LessonSeriesMutationResult changed = controller->updateFutureSeriesLessons(update);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(changed.failedNotificationLessonIds.isEmpty());
    EXPECT_EQ(scheduler->summary(),
              (QStringList {QStringLiteral("cancel ") + lessons[3].id,
                            QStringLiteral("schedule ") + lessons[3].id,
                            QStringLiteral("cancel ") + lessons[7].id,
                            QStringLiteral("schedule ") + lessons[7].id}));
    EXPECT_EQ(scheduler->calls[1].startsAt, lessons[3].startsAt.addSecs(1800));

    // When no reminder can be made the lessons are still stored and every id is reported.
    scheduler->failSchedules = true;
    // A second series on the next weekday at minute 900, 15:00, over the same range also gives ten
    // lessons, days 2 to 65. With every schedule throwing, all ten are still stored and all their
    // ids are reported.
    draft.slots = {{inDays(2).date().dayOfWeek(), 900}};
    const LessonSeriesMutationResult failed = controller->createLessonSeries(draft);
    QStringList secondSeries;
    for (const Lesson &lesson : controller->workspace()->lessons()) {
        // Lessons of the first series are left out, leaving those of the new series in snapshot
        // order.
        if (lesson.seriesId != update.seriesId)
            secondSeries.append(lesson.id);
    }
    EXPECT_EQ(secondSeries.size(), 10);
    EXPECT_EQ(QStringList(failed.failedNotificationLessonIds), secondSeries);
}

// The settings that come with a restore are written in the same transaction as the data: when
// one of them cannot be written, the data stay as they were and so does the snapshot.
TEST_F(ControllerTest, RestoreIsAllOrNothingWithItsSettings)
{
    controller->addLesson(student, inDays(2), 60, {}, 1500);
    // A full table dump, used to show that the failed restore wrote nothing at all.
    const QString before = dumpAllTables();
    // Makes the insert of the backup_safety_path setting fail; the trigger is dropped below under
    // the name fail_next.
    failWrites("INSERT ON app_settings WHEN NEW.key = 'backup_safety_path'");
    reloads = 0;
    // The first setting is inserted before the failing one, so an unchanged dump shows the whole
    // transaction, data included, rolled back. The StorageError comes out of waitForTask.
    EXPECT_THROW(waitForTask(controller->replaceWorkspace(
                     TutorWorkspace(),
                     {{QStringLiteral("document_contract_template"), QStringLiteral("x.docx")},
                      {QStringLiteral("backup_safety_path"), QStringLiteral("/tmp/copy.json")}})),
                 StorageError);
    // Removes the failing trigger so the second restore can write its setting.
    exec("DROP TRIGGER fail_next;");
    EXPECT_EQ(dumpAllTables(), before);
    EXPECT_EQ(controller->workspace()->students().size(), 1);
    EXPECT_EQ(controller->workspace()->lessons().size(), 1);

    waitForTask(controller->replaceWorkspace(
        TutorWorkspace(), {{QStringLiteral("backup_safety_path"), QStringLiteral("/tmp/c.json")}}));
    // One reload in total across both restores, so the failed one emitted none.
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(controller->workspace()->students().isEmpty());
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("backup_safety_path")),
              QStringLiteral("/tmp/c.json"));
}

// A restore runs on a worker thread: meanwhile every other operation is refused and changes
// nothing; afterwards the reminders are those of the restored planned lessons, and the reminders
// of the replaced lessons are gone.
TEST_F(ControllerTest, RestoreRefusesOtherChangesWhileItRunsAndPlansTheRemindersAfresh)
{
    // This lesson is planned when the backup is taken and completed afterwards.
    controller->addLesson(student, inDays(2), 60, {}, 1500);
    const QString replaced = lastLessonId();
    // A copy of the snapshot, unaffected by the changes that follow.
    const TutorWorkspace backup = *controller->workspace();
    controller->updateLessonStatus(replaced, LessonStatus::completed);
    // A lesson missing from the backup, whose reminder the restore must cancel.
    controller->addLesson(student, inDays(3), 60, {}, 1500);
    const QString dropped = lastLessonId();
    scheduler->calls.clear();

    // Records each busyChanged value to check that the restore raised and then lowered the flag
    // exactly once.
    QList<bool> busyStates;
    QObject::connect(controller.get(), &WorkspaceController::busyChanged,
                     [&](bool busy) { busyStates.append(busy); });
    // Stays empty if addStudent was not refused.
    std::optional<QString> refusal;
    // Tried as soon as the worker has the store, before the restore ends.
    QObject::connect(controller.get(), &WorkspaceController::busyChanged, [&](bool busy) {
        if (!busy)
            return;
        try {
            controller->addStudent(studentNamed("Борис"));
        } catch (const StateError &error) {
            refusal = error.message();
        }
    });
    waitForTask(controller->replaceWorkspace(backup, {}));

    EXPECT_EQ(busyStates, (QList<bool> {true, false}));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(*refusal, utf8("Идет восстановление или удаление данных. Дождитесь его окончания."));
    EXPECT_FALSE(controller->isBusy());
    EXPECT_EQ(controller->workspace()->students().size(), 1);
    EXPECT_EQ(controller->workspace()->lessons().size(), 1);
    // The planned lesson of the backup is planned again; the lesson that is gone is cancelled.
    EXPECT_EQ(scheduler->summary(),
              (QStringList {QStringLiteral("cancel ") + dropped,
                            QStringLiteral("schedule ") + replaced}));

    // After the wipe nothing is planned and the controller goes on.
    scheduler->calls.clear();
    // The wipe cancels the restored planned lesson.
    waitForTask(controller->deleteAllData());
    EXPECT_EQ(scheduler->summary(), QStringList {QStringLiteral("cancel ") + replaced});
    EXPECT_TRUE(controller->workspace()->lessons().isEmpty());
    // A non-empty id shows the controller accepts changes again after the wipe.
    EXPECT_FALSE(controller->addStudent(studentNamed("Вера")).isEmpty());
}

} // namespace
} // namespace kalinor::test

/*
 * Drives the lesson action handler and the edit and reschedule dialogs against a real controller,
 * then checks what the workspace stored and what the user was shown. Each test starts a QCoro task
 * that opens a dialog parented to the fixture window. It settles the event loop, finds widgets by
 * object name, clicks or types into them, and then finishes the task, which by then must already
 * be complete. Results are read from three places: the snack bar text, the names of the visible
 * DialogFrame children, and fresh copies of stored lessons and payments.
 */
#include "ui/schedule/edit_lesson_dialog.h"
#include "ui/schedule/lesson_actions.h"
#include "ui/schedule/reschedule_dialog.h"
#include "ui/schedule/schedule_conflict_notice.h"

#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace kalinor::test {
namespace {

// The day after the pinned moment (16 December 2026), when the lessons take place.
const QDate lessonDay(2026, 12, 17);

// Three rounds of posting and processing let chained queued work run out before the test looks,
// such as a coroutine resuming, a dialog closing and a snack bar appearing. The last call delivers
// DeferredDelete events explicitly, so widgets scheduled with deleteLater are destroyed before the
// next check.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A failed ASSERT here returns only from this helper: the test is marked failed but its body
// carries on. Settling after the click means whatever the click started has already happened when
// the caller checks.
void click(QWidget *parent, const char *name)
{
    auto *button = child<QAbstractButton>(parent, name);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// Picks `date` in the calendar that the date button opens.
void pickDate(QWidget *dialog, const char *button, QDate date)
{
    // The date button opens the calendar as the active popup. Its day buttons are named by ISO
    // date, so 19 December 2026 is found as "date-picker-day-2026-12-19".
    click(dialog, button);
    auto *picker = qobject_cast<DatePicker *>(QApplication::activePopupWidget());
    ASSERT_NE(picker, nullptr);
    auto *day = picker->findChild<QAbstractButton *>(QStringLiteral("date-picker-day-")
                                                     + date.toString(Qt::ISODate));
    ASSERT_NE(day, nullptr);
    QTest::mouseClick(day, Qt::LeftButton);
    settle();
}

// The full name is the last name, a space and the first name, for example "Иванова Анна", which is
// the text the dialogs later show in their student fields. When no price is given the default
// price is 0.
StudentDraft person(const char *lastName, const char *firstName, qint64 defaultPrice = 0)
{
    StudentDraft draft;
    draft.lastName = utf8(lastName);
    draft.firstName = utf8(firstName);
    draft.name = draft.lastName + QLatin1Char(' ') + draft.firstName;
    draft.defaultPrice = defaultPrice;
    return draft;
}

// The lesson actions and the edit and reschedule dialogs over a real controller on a temporary
// database. Anna (1 800 ₽ a lesson) and Boris (2 400 ₽) are the students.
class LessonDialogsTest : public ScreenTest
{
protected:
    // Both students exist before the window is shown. The wait for exposure ensures that dialogs
    // parented to the window can be shown and clicked.
    void SetUp() override
    {
        openController();
        anna = controller->addStudent(person("Иванова", "Анна", 1800));
        boris = controller->addStudent(person("Петров", "Борис", 2400));
        window->resize(1000, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // The window is destroyed before settling, so posted and deferred events for its children run
    // out before the next test begins.
    void TearDown() override
    {
        window.reset();
        settle();
    }

    // A lesson of `studentId` on `day` at `hour`:`minute`; its id.
    QString addLesson(const QString &studentId, int hour, int minute = 0, qint64 price = 1800,
                      QDate day = lessonDay)
    {
        // The controller call returns no id, so the new lesson is found by matching its start and
        // student among the stored lessons. Two lessons of one student at the same start would
        // give the first one found. On a miss, ADD_FAILURE records a non-fatal failure and the
        // result is an empty string.
        const QDateTime start(day, QTime(hour, minute));
        controller->addLesson(studentId, start, 60, utf8("Дроби"), price);
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            if (lesson.startsAt == start && lesson.studentId == studentId)
                return lesson.id;
        }
        ADD_FAILURE() << "the lesson was not stored";
        return {};
    }

    // The stored lesson, or none once it is archived.
    std::optional<Lesson> stored(const QString &id) const
    {
        // Returns a copy taken now, so after any change a test must call this again to see the new
        // state.
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            if (lesson.id == id)
                return lesson;
        }
        return std::nullopt;
    }

    // Every callback captures this and forwards straight to the controller, so the set must not
    // outlive the fixture. The documents and message callbacks are left unset here; tests that
    // need them assign them.
    LessonOperations operations()
    {
        LessonOperations result;
        result.updateLesson = [this](const LessonUpdate &update) {
            controller->updateLesson(update.lessonId, update.studentId, update.startsAt,
                                     update.durationMinutes, update.topic, update.price);
        };
        result.updateLessonStatus = [this](const QString &id, LessonStatus status) {
            controller->updateLessonStatus(id, status);
        };
        result.archiveLesson = [this](const QString &id) {
            controller->archiveLesson(id);
        };
        result.rescheduleLesson = [this](const QString &id, const QDateTime &start) {
            controller->rescheduleLesson(id, start);
        };
        result.addPayment = storingPayments(*controller);
        result.clock = m_clock;
        result.updateSeries = [this](const BulkLessonSeriesUpdate &update) {
            return controller->updateFutureSeriesLessons(update);
        };
        return result;
    }

    // The handler receives a copy of the lesson as stored at this moment, so the lesson must
    // exist. When no operations are given, a fresh set wired to the controller is used.
    QCoro::Task<> act(const QString &lessonId, LessonAction action,
                      std::optional<LessonOperations> given = std::nullopt)
    {
        return handleLessonAction(window.get(), *stored(lessonId), action,
                                  given ? *given : operations(), controller->workspace());
    }

    // Only the update callback goes to the dialog, so saving it changes the lesson through the
    // controller and nothing else.
    QCoro::Task<> openEdit(const QString &lessonId)
    {
        return showEditLessonDialog(window.get(), *stored(lessonId), operations().updateLesson,
                                    controller->workspace());
    }

    // Only the reschedule callback goes to the dialog; a save calls the controller's reschedule
    // with the chosen start.
    QCoro::Task<> openReschedule(const QString &lessonId)
    {
        return showRescheduleDialog(window.get(), *stored(lessonId), operations().rescheduleLesson,
                                    controller->workspace());
    }

    // The open dialog of that name.
    DialogFrame *dialog(const char *name) const
    {
        // A frame with the right name that is hidden is skipped, so a closed dialog that has not
        // been deleted yet does not count.
        for (auto *frame : window->findChildren<DialogFrame *>(QLatin1StringView(name))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }

    // The names of the dialogs open now.
    QStringList openDialogs() const
    {
        QStringList names;
        // Collects every visible DialogFrame under the window in findChildren order. Tests compare
        // the result with a list of at most one name, so any extra open dialog fails the check.
        for (const DialogFrame *frame : window->findChildren<DialogFrame *>()) {
            if (frame->isVisible())
                names.append(frame->objectName());
        }
        return names;
    }

    QString snack() const
    {
        // With no snack bar on the window this is an empty string, which the tests use to mean
        // that no confirmation was shown.
        const SnackBar *current = SnackBar::current(window.get());
        return current ? current->text() : QString();
    }

    // Runs the task to its end, which it must have reached already.
    void finish(QCoro::Task<> task)
    {
        // If the task is still waiting, the ASSERT returns before waitForTask, so a dialog left
        // open fails the test instead of blocking it. The failure message lists the open dialogs
        // that hold the task.
        settle();
        ASSERT_TRUE(task.isReady()) << openDialogs().join(QLatin1Char(' ')).toStdString();
        waitForTask(std::move(task));
    }

    // Anna's package of 8 lessons and a lesson that it pays for; the lesson's id.
    QString addPackageLesson()
    {
        // A package of 8 lessons for 12000, valid from 1 December 2026 to 1 March 2027, covers the
        // lesson day. The lesson at 15:00 is marked completed, and the check after that expects
        // the package to be attached by then.
        controller->addLessonPackage(anna, utf8("Абонемент 8"), 8, 12000,
                                     QDateTime(QDate(2026, 12, 1), QTime(10, 0)),
                                     QDate(2027, 3, 1));
        const QString id = addLesson(anna, 15);
        controller->updateLessonStatus(id, LessonStatus::completed);
        EXPECT_TRUE(stored(id)->packageId.has_value());
        return id;
    }

    // Each fixture creates its own window; every dialog under test is parented to it and looked up
    // among its children.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QString anna;
    QString boris;
};

TEST_F(LessonDialogsTest, StatusActionsStoreTheChangeAndConfirmIt)
{
    const struct
    {
        LessonAction action;
        const char *snack;
        std::optional<LessonStatus> status; // none: the lesson went to the archive
    } cases[] = {
        {LessonAction::done, "Занятие отмечено проведенным", LessonStatus::completed},
        {LessonAction::cancel, "Занятие отменено", LessonStatus::canceled},
        {LessonAction::archive, "Занятие убрано в архив", std::nullopt},
    };
    // Because the hour is pre-incremented from 9, the three cases get separate lessons at 10:00,
    // 11:00 and 12:00.
    int hour = 9;
    for (const auto &c : cases) {
        const QString id = addLesson(anna, ++hour);
        finish(act(id, c.action));
        EXPECT_EQ(snack(), utf8(c.snack));
        const std::optional<Lesson> lesson = stored(id);
        // The lesson stays stored exactly when the case expects a status; an archived one
        // disappears from the stored lessons.
        ASSERT_EQ(lesson.has_value(), c.status.has_value()) << c.snack;
        if (lesson) {
            EXPECT_EQ(lesson->status, *c.status) << c.snack;
        }
    }
}

TEST_F(LessonDialogsTest, AnActionOffScreenOrRefusedShowsNoConfirmation)
{
    // The page went away while the operation ran: the change is stored, nobody is told.
    const QString away = addLesson(anna, 10);
    // A hidden child of the window serves as the context page. The action still runs, and the test
    // expects the change stored with no snack shown.
    QWidget page(window.get());
    page.hide();
    finish(handleLessonAction(&page, *stored(away), LessonAction::done, operations(),
                              controller->workspace()));
    EXPECT_EQ(stored(away)->status, LessonStatus::completed);
    EXPECT_EQ(snack(), QString());

    // The store refuses: its message takes the place of the confirmation.
    const QString refused = addLesson(anna, 12);
    // From here on, writes matching this statement fail. The direct controller call captures the
    // store's own message first so the snack can be compared with it.
    failWrites("UPDATE ON lessons");
    QString message;
    try {
        controller->updateLessonStatus(refused, LessonStatus::canceled);
    } catch (const Error &error) {
        message = error.message();
    }
    ASSERT_FALSE(message.isEmpty());
    finish(act(refused, LessonAction::cancel));
    EXPECT_EQ(snack(), message);
    // The failed cancel leaves the lesson in the state new lessons are stored with.
    EXPECT_EQ(stored(refused)->status, LessonStatus::planned);
}

TEST_F(LessonDialogsTest, PaymentIsConfirmedOnlyAfterASave)
{
    const QString id = addLesson(anna, 10, 0, 2000);
    // 500 of the lesson's 2000 is already paid and linked to it, so the form proposes the
    // remaining 2000 − 500 = 1500.
    controller->addPayment(anna, 500, QDateTime(lessonDay, QTime(9, 0)), PaymentPurpose::lesson,
                           PaymentPayerType::individual, id);
    const qsizetype before = controller->workspace()->payments().size();

    QCoro::Task<> task = act(id, LessonAction::payment);
    settle();
    DialogFrame *form = dialog("payment-dialog");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(edit(form, "payment-amount")->text(), QStringLiteral("1500"));
    // Cancelling must end the task with no snack and without adding a payment.
    click(form, "payment-cancel");
    finish(std::move(task));
    EXPECT_EQ(snack(), QString());
    EXPECT_EQ(controller->workspace()->payments().size(), before);
}

TEST_F(LessonDialogsTest, PaymentPaysTheLessonOrItsPackage)
{
    const struct
    {
        bool package;
        const char *purpose;
        const char *proposed;
        const char *typed;
    } cases[] = {
        {false, "Занятие", "1800", ""},
        {true, "Абонемент", "", "12000"},
    };
    // A plain lesson proposes its own price of 1800. A package lesson proposes no amount, so the
    // package price 12000 is typed in.
    for (const auto &c : cases) {
        const QString id = c.package ? addPackageLesson() : addLesson(anna, 10);
        const Lesson lesson = *stored(id);
        QCoro::Task<> task = act(id, LessonAction::payment);
        settle();
        DialogFrame *form = dialog("payment-dialog");
        ASSERT_NE(form, nullptr) << c.purpose;
        EXPECT_EQ(edit(form, "payment-student")->text(), utf8("Иванова Анна"));
        EXPECT_EQ(child<SelectField>(form, "payment-purpose")->currentText(), utf8(c.purpose));
        QLineEdit *amount = edit(form, "payment-amount");
        EXPECT_EQ(amount->text(), QLatin1StringView(c.proposed)) << c.purpose;
        // A non-empty typed string means the case types an amount over the proposal.
        if (*c.typed)
            typeText(amount, QLatin1StringView(c.typed));
        // The ids present before saving are recorded so that the one new payment can be found,
        // wherever it sits in the list.
        QSet<QString> earlier;
        for (const Payment &payment : controller->workspace()->payments())
            earlier.insert(payment.id);
        click(form, "payment-save");
        finish(std::move(task));
        EXPECT_EQ(snack(), utf8("Оплата добавлена")) << c.purpose;

        const QList<Payment> &payments = controller->workspace()->payments();
        const auto added = std::find_if(payments.cbegin(), payments.cend(),
                                        [&](const Payment &p) { return !earlier.contains(p.id); });
        ASSERT_NE(added, payments.cend());
        const Payment &payment = *added;
        EXPECT_EQ(payment.studentId, anna);
        // A package payment is tied to the package and not to the lesson. A lesson payment of the
        // full price is expected to mark the lesson paid.
        if (c.package) {
            EXPECT_EQ(payment.packageId, lesson.packageId);
            EXPECT_EQ(payment.lessonId, std::nullopt);
        } else {
            EXPECT_EQ(payment.lessonId, id);
            EXPECT_EQ(payment.amount, 1800);
            EXPECT_EQ(stored(id)->paymentStatus, PaymentStatus::paid);
        }
    }
}

TEST_F(LessonDialogsTest, EditingALessonOfASeriesAsksWhatToChangeFirst)
{
    const QString service =
        controller->createService({utf8("Алгебра"), 60, {LessonPricingMode::fixed, 1800}});
    LessonSeriesDraft series;
    series.studentId = anna;
    series.serviceId = service;
    series.startsOn = lessonDay;
    series.endsOn = lessonDay.addDays(13);
    series.durationMinutes = 60;
    series.priceRule = {LessonPricingMode::fixed, 1800};
    // The single weekly slot is on the lesson day's weekday at minute 18 × 60 = 18:00. It runs
    // over the fourteen days from the lesson day to thirteen days later.
    series.slots = {{lessonDay.dayOfWeek(), 18 * 60}};
    controller->createLessonSeries(series);
    QString ofSeries;
    // At this point every stored lesson belongs to the series, so keeping the last id gives a
    // lesson of the series. The single lesson is added only after this.
    for (const Lesson &lesson : controller->workspace()->lessons())
        ofSeries = lesson.id;
    const QString single = addLesson(boris, 10);

    const struct
    {
        const char *name;
        QString lessonId;
        bool seriesUpdates;
        const char *answer; // nullptr: no question
        const char *opened; // nullptr: nothing opens
        const char *cancel;
    } cases[] = {
        {"only this lesson", ofSeries, true, "lesson-edit-scope-single", "edit-lesson-dialog",
         "edit-lesson-cancel"},
        {"and the later ones", ofSeries, true, "lesson-edit-scope-future", "series-update-dialog",
         "series-update-cancel"},
        {"dismissed", ofSeries, true, "dialog-close", nullptr, nullptr},
        {"series cannot be updated", ofSeries, false, nullptr, "edit-lesson-dialog",
         "edit-lesson-cancel"},
        {"not in a series", single, true, nullptr, "edit-lesson-dialog", "edit-lesson-cancel"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LessonOperations given = operations();
        // Without an update-series callback, the handler is expected to skip the scope question
        // and open the single-lesson editor.
        if (!c.seriesUpdates)
            given.updateSeries = nullptr;
        QCoro::Task<> task = act(c.lessonId, LessonAction::edit, given);
        settle();
        if (c.answer) {
            DialogFrame *question = dialog("lesson-edit-scope");
            ASSERT_NE(question, nullptr);
            EXPECT_EQ(question->windowTitle(), utf8("Что изменить?"));
            EXPECT_EQ(child<QPushButton>(question, "lesson-edit-scope-single")->text(),
                      utf8("Только это занятие"));
            EXPECT_EQ(child<QPushButton>(question, "lesson-edit-scope-future")->text(),
                      utf8("Это и будущие занятия"));
            // "dialog-close" dismisses the question itself, and the case then expects no dialog to
            // be open.
            click(question, c.answer);
        }
        const QStringList expected =
            c.opened ? QStringList {QLatin1StringView(c.opened)} : QStringList {};
        EXPECT_EQ(openDialogs(), expected);
        // The opened dialog has to be cancelled, or the task would still be waiting when it is
        // finished.
        if (c.opened)
            click(dialog(c.opened), c.cancel);
        finish(std::move(task));
        EXPECT_EQ(snack(), QString());
    }
}

TEST_F(LessonDialogsTest, DocumentsMessageAndMoveGoWhereTheyBelong)
{
    const QString id = addLesson(anna, 10);
    QStringList called; // "<operation> <lesson id> <context>"
    LessonOperations given = operations();
    // Builds recording callbacks that log the operation name, the lesson id and the context
    // widget's object name. The window is named "page" so that the expected entries show which
    // widget the handler passed.
    const auto recording = [&called](const char *name) {
        return [&called, name](QWidget *context, const Lesson &lesson) {
            called.append(QLatin1StringView(name) + QLatin1Char(' ') + lesson.id + QLatin1Char(' ')
                          + context->objectName());
        };
    };
    given.documents = recording("documents");
    given.message = recording("message");
    window->setObjectName(QStringLiteral("page"));

    const struct
    {
        LessonAction action;
        bool available;
        const char *called; // nullptr: no operation runs
        const char *opened; // nullptr: no dialog opens
    } cases[] = {
        {LessonAction::documents, true, "documents", nullptr},
        {LessonAction::message, true, "message", nullptr},
        {LessonAction::documents, false, nullptr, nullptr},
        {LessonAction::message, false, nullptr, nullptr},
        {LessonAction::move, true, nullptr, "reschedule-dialog"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(lessonActionKey(c.action).toStdString());
        called.clear();
        LessonOperations ops = given;
        // When an action is unavailable, both callbacks are cleared together. The case then
        // expects no call and no dialog.
        if (!c.available)
            ops.documents = ops.message = nullptr;
        QCoro::Task<> task = act(id, c.action, ops);
        settle();
        const QStringList expectedCalls = c.called
            ? QStringList {QLatin1StringView(c.called) + QLatin1Char(' ') + id
                           + QStringLiteral(" page")}
            : QStringList {};
        EXPECT_EQ(called, expectedCalls);
        const QStringList expectedDialogs =
            c.opened ? QStringList {QLatin1StringView(c.opened)} : QStringList {};
        EXPECT_EQ(openDialogs(), expectedDialogs);
        // The move action opens the reschedule dialog; cancelling it lets the task end without
        // moving the lesson.
        if (c.opened)
            click(dialog(c.opened), "reschedule-cancel");
        finish(std::move(task));
    }
    // Every case ran on the same lesson, and the one move was cancelled, so the start must be
    // unchanged.
    EXPECT_EQ(stored(id)->startsAt, QDateTime(lessonDay, QTime(10, 0)));
}

TEST_F(LessonDialogsTest, EditTakesAnHourOfOneDigitAndRefusesAnotherSeparator)
{
    const struct
    {
        const char *typed;
        const char *error; // nullptr: saved
    } cases[] = {
        {"7.30", "ЧЧ:ММ"},
        {"7:30", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString id = addLesson(anna, 10);
        QCoro::Task<> task = openEdit(id);
        settle();
        DialogFrame *form = dialog("edit-lesson-dialog");
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), utf8("Редактировать занятие"));
        EXPECT_EQ(form->width(), 672);
        EXPECT_EQ(form->focusWidget(), edit(form, "edit-lesson-student"));
        QLineEdit *time = edit(form, "edit-lesson-time");
        EXPECT_EQ(time->text(), QStringLiteral("10:00"));
        EXPECT_EQ(time->placeholderText(), QStringLiteral("10:00"));
        // A one-digit hour with a colon is accepted as 07:30. A dot separator is refused with the
        // same text as both the field's error and its description.
        retype(time, QLatin1StringView(c.typed));
        click(form, "edit-lesson-save");
        if (c.error) {
            EXPECT_EQ(errorOf(time), utf8(c.error));
            EXPECT_EQ(descriptionOf(time), utf8(c.error));
            // The refused save keeps the form open and leaves the stored start at 10:00.
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(stored(id)->startsAt, QDateTime(lessonDay, QTime(10, 0)));
            click(form, "edit-lesson-cancel");
            finish(std::move(task));
            EXPECT_EQ(snack(), QString());
        } else {
            finish(std::move(task));
            EXPECT_EQ(snack(), utf8("Занятие обновлено"));
            const Lesson lesson = *stored(id);
            EXPECT_EQ(lesson.startsAt, QDateTime(lessonDay, QTime(7, 30)));
            EXPECT_EQ(lesson.studentId, anna);
            EXPECT_EQ(lesson.durationMinutes, 60);
            EXPECT_EQ(lesson.topic, utf8("Дроби"));
            EXPECT_EQ(lesson.price, 1800);
        }
    }
}

TEST_F(LessonDialogsTest, EditKeepsTheStudentOnceMoneyIsTiedToTheLessonButNotThePrice)
{
    const struct
    {
        const char *name;
        int tie; // 0 nothing, 1 a linked payment, 2 a package
        bool studentFree;
    } cases[] = {
        {"nothing paid", 0, true},
        {"a payment linked", 1, false},
        {"in a package", 2, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The unpaid and payment-linked cases use lessons at 10:00 and 11:00. The package case
        // brings its own lesson at 15:00.
        QString id = c.tie == 2 ? addPackageLesson() : addLesson(anna, 10 + c.tie);
        if (c.tie == 1) {
            // A partial payment of 300 linked to the lesson is enough to lock the student field.
            controller->addPayment(anna, 300, QDateTime(lessonDay, QTime(9, 0)),
                                   PaymentPurpose::lesson, PaymentPayerType::individual, id);
        }
        QCoro::Task<> task = openEdit(id);
        settle();
        DialogFrame *form = dialog("edit-lesson-dialog");
        ASSERT_NE(form, nullptr);
        QLineEdit *student = edit(form, "edit-lesson-student");
        EXPECT_EQ(student->text(), utf8("Иванова Анна"));
        EXPECT_EQ(student->isEnabled(), c.studentFree);
        QLineEdit *price = edit(form, "edit-lesson-price");
        EXPECT_TRUE(price->isEnabled());
        if (c.studentFree) {
            // Another student brings their own price.
            retype(student, utf8("Петр"));
            auto *suggestions =
                form->findChild<QListWidget *>(QStringLiteral("edit-lesson-student-suggestions"));
            ASSERT_NE(suggestions, nullptr);
            ASSERT_EQ(suggestions->count(), 1);
            QTest::mouseClick(suggestions->viewport(), Qt::LeftButton, {},
                              suggestions->visualItemRect(suggestions->item(0)).center());
            settle();
            EXPECT_EQ(student->text(), utf8("Петров Борис"));
            EXPECT_EQ(price->text(), QStringLiteral("2400"));
        }
        // In every case the price is retyped to 2500 and must be stored. The student changes to
        // Boris only in the unpaid case.
        retype(price, QStringLiteral("2500"));
        click(form, "edit-lesson-save");
        finish(std::move(task));
        EXPECT_EQ(snack(), utf8("Занятие обновлено"));
        EXPECT_EQ(stored(id)->studentId, c.studentFree ? boris : anna);
        EXPECT_EQ(stored(id)->price, 2500);
    }
}

// Typing over the student lets the chosen one go; the form then asks for a student, and Tab
// goes through the fields in the order they are read.
TEST_F(LessonDialogsTest, EditAsksForAStudentOnceTheNameIsEditedAndTabsInReadingOrder)
{
    const QString id = addLesson(anna, 10);
    QCoro::Task<> task = openEdit(id);
    settle();
    DialogFrame *form = dialog("edit-lesson-dialog");
    ASSERT_NE(form, nullptr);
    QStringList chain;
    // Each turn records the widget holding focus before the Tab press, so eight turns trace the
    // chain starting from the student field.
    for (int i = 0; i < 8; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        chain.append(focused->objectName());
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(
        chain,
        (QStringList {QStringLiteral("edit-lesson-student"), QStringLiteral("edit-lesson-date"),
                      QStringLiteral("edit-lesson-time"), QStringLiteral("edit-lesson-duration"),
                      QStringLiteral("edit-lesson-topic"), QStringLiteral("edit-lesson-price"),
                      QStringLiteral("edit-lesson-cancel"), QStringLiteral("edit-lesson-save")}));

    QLineEdit *student = edit(form, "edit-lesson-student");
    // Retyping even part of the current name drops the chosen student. The save is then refused
    // with a request to choose or create a student.
    retype(student, utf8("Иванова"));
    click(form, "edit-lesson-save");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(descriptionOf(student), utf8("Выберите ученика или создайте нового"));
    click(form, "edit-lesson-cancel");
    finish(std::move(task));
    EXPECT_EQ(stored(id)->studentId, anna);
    EXPECT_EQ(snack(), QString());
}

TEST_F(LessonDialogsTest, ARefusedEditStaysOpenWithTheReason)
{
    const QString id = addLesson(anna, 10);
    QCoro::Task<> task = openEdit(id);
    settle();
    DialogFrame *form = dialog("edit-lesson-dialog");
    ASSERT_NE(form, nullptr);
    // The lesson is archived behind the open dialog, so the save reaches the controller and fails
    // there.
    controller->archiveLesson(id); // gone meanwhile, from another window
    retype(edit(form, "edit-lesson-topic"), utf8("Степени"));
    click(form, "edit-lesson-save");
    // The store's reason appears in the error label and its description. The form stays open with
    // the typed topic kept.
    auto *error = child<QLabel>(form, "edit-lesson-error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), utf8("Занятие не найдено"));
    EXPECT_EQ(descriptionOf(error), utf8("Занятие не найдено"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(edit(form, "edit-lesson-topic")->text(), utf8("Степени"));
    click(form, "edit-lesson-cancel");
    finish(std::move(task));
    EXPECT_EQ(snack(), QString());
}

TEST_F(LessonDialogsTest, RescheduleRefusesAnotherSeparatorAndMovesTheLesson)
{
    const QString id = addLesson(anna, 10);
    QCoro::Task<> task = openReschedule(id);
    settle();
    DialogFrame *form = dialog("reschedule-dialog");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), utf8("Перенести занятие"));
    EXPECT_LE(form->width(), 380);
    EXPECT_EQ(form->focusWidget(), child<QWidget>(form, "reschedule-date"));
    // The date button shows the lesson's date as day, month and four-digit year.
    EXPECT_EQ(child<QPushButton>(form, "reschedule-date")->text(), QStringLiteral("17.12.2026"));
    QLineEdit *time = edit(form, "reschedule-time");
    EXPECT_EQ(time->text(), QStringLiteral("10:00"));

    retype(time, QStringLiteral("7.30"));
    click(form, "reschedule-save");
    EXPECT_EQ(errorOf(time), utf8("Введите время в формате ЧЧ:ММ"));
    EXPECT_EQ(descriptionOf(time), utf8("Введите время в формате ЧЧ:ММ"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(stored(id)->startsAt, QDateTime(lessonDay, QTime(10, 0)));

    retype(time, QStringLiteral("7:30"));
    // A valid retype clears the error at once, before the next save.
    EXPECT_EQ(errorOf(time), QString());
    pickDate(form, "reschedule-date", QDate(2026, 12, 19));
    click(form, "reschedule-save");
    finish(std::move(task));
    EXPECT_EQ(snack(), utf8("Занятие перенесено"));
    EXPECT_EQ(stored(id)->startsAt, QDateTime(QDate(2026, 12, 19), QTime(7, 30)));
    // The lesson moves to 19 December at 07:30, and a successful reschedule also sets its status
    // to moved.
    EXPECT_EQ(stored(id)->status, LessonStatus::moved);
}

// Four lessons overlap 18 December 10:00–11:00; a canceled one and one that only touches do
// not.
TEST_F(LessonDialogsTest, TheConflictNoticeListsThreeOverlapsAndCountsTheRest)
{
    const QDate day(2026, 12, 18);
    const QString vera = controller->addStudent(person("Сидорова", "Вера"));
    const QString gleb = controller->addStudent(person("Орлов", "Глеб"));
    // Each lesson lasts 60 minutes. Against 10:00–11:00, the 9:30, 10:00, 10:15 and 10:45 lessons
    // overlap. The canceled 10:00 lesson does not count, and the 11:00 lesson only touches the
    // end.
    addLesson(anna, 9, 30, 1800, day);
    addLesson(boris, 10, 0, 1800, day);
    addLesson(vera, 10, 15, 1800, day);
    addLesson(gleb, 10, 45, 1800, day);
    controller->updateLessonStatus(addLesson(vera, 10, 0, 1800, day), LessonStatus::canceled);
    addLesson(anna, 11, 0, 1800, day);
    // The lesson being moved starts at 15:00 on the day before, and cancelling the dialog must
    // leave it there.
    const QString moved = addLesson(anna, 15);

    QCoro::Task<> task = openReschedule(moved);
    settle();
    DialogFrame *form = dialog("reschedule-dialog");
    ASSERT_NE(form, nullptr);
    auto *notice = child<ScheduleConflictNotice>(form, "reschedule-conflicts");
    EXPECT_FALSE(notice->isVisible());

    pickDate(form, "reschedule-date", day);
    EXPECT_FALSE(notice->isVisible()); // 15:00 is free that day too
    retype(edit(form, "reschedule-time"), QStringLiteral("10:00"));
    EXPECT_TRUE(notice->isVisible());
    // Each line gives the date and the proposed time, then the other lesson's start and student.
    // The first three overlaps are listed in start order, and the fourth, at 10:45, is counted as
    // "И еще: 1".
    EXPECT_EQ(notice->text(),
              utf8("Есть пересечение по времени\n"
                   "18.12.2026 10:00 - 09:30 Иванова Анна\n"
                   "18.12.2026 10:00 - 10:00 Петров Борис\n"
                   "18.12.2026 10:00 - 10:15 Сидорова Вера\n"
                   "И еще: 1"));
    // At 12:00 the slot 12:00–13:00 overlaps nothing, since the 11:00 lesson ends exactly at
    // 12:00.
    retype(edit(form, "reschedule-time"), QStringLiteral("12:00"));
    EXPECT_FALSE(notice->isVisible());
    click(form, "reschedule-cancel");
    finish(std::move(task));
    EXPECT_EQ(stored(moved)->startsAt, QDateTime(lessonDay, QTime(15, 0)));
}

// The edit dialog checks the edited date, time and duration as they change.
TEST_F(LessonDialogsTest, TheEditDialogChecksOverlapsForItsDurationAsItChanges)
{
    // Boris has lessons at 8:00 and 9:30, and the edited lesson is Anna's at 15:00, each lasting
    // 60 minutes.
    addLesson(boris, 8);
    addLesson(boris, 9, 30);
    const QString id = addLesson(anna, 15);
    QCoro::Task<> task = openEdit(id);
    settle();
    DialogFrame *form = dialog("edit-lesson-dialog");
    ASSERT_NE(form, nullptr);
    auto *notice = child<ScheduleConflictNotice>(form, "edit-lesson-conflicts");
    const QString head = utf8("Есть пересечение по времени\n");
    const struct
    {
        const char *field;
        const char *typed;
        const char *lines; // nullptr: hidden
    } steps[] = {
        {"edit-lesson-time", "8:30", "17.12.2026 08:30 - 08:00 Петров Борис"},
        {"edit-lesson-duration", "90",
         "17.12.2026 08:30 - 08:00 Петров Борис\n17.12.2026 08:30 - 09:30 Петров Борис"},
        {"edit-lesson-duration", "0", nullptr},
        {"edit-lesson-duration", "30", "17.12.2026 08:30 - 08:00 Петров Борис"},
        {"edit-lesson-time", "9:00", nullptr},
        {"edit-lesson-time", "9:1", nullptr},
    };
    // At 8:30 for 60 minutes the lesson overlaps 8:00 and only touches 9:30. With 90 minutes it
    // runs to 10:00 and overlaps both. Zero minutes shows no notice. With 30 minutes it overlaps
    // only 8:00. At 9:00 for 30 minutes it touches both ends and shows nothing, and a malformed
    // time also shows nothing.
    for (const auto &step : steps) {
        retype(edit(form, step.field), QLatin1StringView(step.typed));
        EXPECT_EQ(notice->isVisible(), step.lines != nullptr) << step.typed;
        if (step.lines) {
            EXPECT_EQ(notice->text(), head + utf8(step.lines)) << step.typed;
        }
    }
    // The lesson itself never counts, whatever its new time; another day has other lessons.
    retype(edit(form, "edit-lesson-time"), QStringLiteral("15:00"));
    EXPECT_FALSE(notice->isVisible());
    retype(edit(form, "edit-lesson-time"), QStringLiteral("8:30"));
    EXPECT_TRUE(notice->isVisible());
    // The next day has no other lessons, so the overlap found at 8:30 disappears when the date
    // changes.
    pickDate(form, "edit-lesson-date", lessonDay.addDays(1));
    EXPECT_FALSE(notice->isVisible());
    click(form, "edit-lesson-cancel");
    finish(std::move(task));
    EXPECT_EQ(stored(id)->startsAt, QDateTime(lessonDay, QTime(15, 0)));
}

} // namespace
} // namespace kalinor::test

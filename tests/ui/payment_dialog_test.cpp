/*
 * Drives the add and edit payment dialogs with simulated clicks, typing and Tab presses over a
 * real workspace controller, then checks what the store holds. The fixture seeds students, lessons
 * and packages through the controller. It builds dialog inputs whose save callbacks forward to
 * that controller, and finds the open dialog frame by object name. Each test starts a dialog as a
 * coroutine task, calls settle() after input so the widgets catch up, and finally awaits the task.
 * For adds, the task gives true after a save and false after a cancel or when there are no
 * students.
 */
#include "ui/finance/payment_dialog.h"

#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

namespace kalinor::test {
namespace {

// The error shown under the field of a line edit (a text field or the student search).
QString errorNear(QLineEdit *edit)
{
    // At each ancestor it searches all descendants, so the first ancestor with an error-role label
    // anywhere below it decides which error is read.
    for (QWidget *field = edit->parentWidget(); field; field = field->parentWidget()) {
        for (const QLabel *label : field->findChildren<QLabel *>()) {
            // A hidden error label counts as no error and gives an empty string.
            if (label->property("role").toString() == QStringLiteral("error"))
                return label->isHidden() ? QString() : label->text();
        }
    }
    // This differs from an empty string, so a test can tell a field with no error label at all
    // from one whose error is only hidden.
    return QStringLiteral("<no error line>");
}

// Lets pending events run after the click, so the dialog's reaction is in place before the next
// check.
void click(QWidget *dialog, const char *name)
{
    QTest::mouseClick(child<QPushButton>(dialog, name), Qt::LeftButton);
    settle();
}

// Picks `date` in the calendar that the date button opens.
void pickDate(QWidget *dialog, const char *button, QDate date)
{
    // Clicking the date button must leave the picker as the active popup; an ASSERT failing in
    // this void helper only returns from the helper, not from the calling test.
    click(dialog, button);
    auto *picker = qobject_cast<DatePicker *>(QApplication::activePopupWidget());
    ASSERT_NE(picker, nullptr);
    // Day buttons carry the ISO date as a suffix, e.g. QDate(2026, 12, 11) finds
    // "date-picker-day-2026-12-11".
    auto *day = picker->findChild<QAbstractButton *>(QStringLiteral("date-picker-day-")
                                                     + date.toString(Qt::ISODate));
    ASSERT_NE(day, nullptr);
    QTest::mouseClick(day, Qt::LeftButton);
    settle();
}

// Presses Tab from the focused control `count` times and gives the object name and what screen
// readers hear of every control it reached, starting with the focused one.
QStringList tabChain(int count)
{
    // The loop runs count + 1 times, recording the current control before each press, e.g.
    // tabChain(7) yields eight entries and presses Tab eight times.
    QStringList chain;
    for (int i = 0; i <= count; ++i) {
        QWidget *focused = QApplication::focusWidget();
        // Stops early when no widget has focus, so the list can then be shorter than count + 1.
        if (!focused)
            break;
        // The Name text is what the accessibility layer reports, which for the date button
        // includes the date it shows.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focused);
        chain.append(focused->objectName() + QStringLiteral(": ")
                     + accessible->text(QAccessible::Name));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return chain;
}

// The display name is last name, a space, then first name, e.g. ("Петров", "Борис") gives "Петров
// Борис", the text the student field is expected to show.
StudentDraft person(const char *lastName, const char *firstName)
{
    StudentDraft draft;
    draft.lastName = utf8(lastName);
    draft.firstName = utf8(firstName);
    draft.name = draft.lastName + QLatin1Char(' ') + draft.firstName;
    return draft;
}

// The payment dialogs over a real controller on a temporary database. Vera comes first by name;
// Boris has no packages.
class PaymentDialogTest : public DialogScreenTest
{
protected:
    // Boris is added first, yet Vera sorts first by last name, which is why the add dialog is
    // expected to open on her.
    void addStudents()
    {
        boris = controller->addStudent(person("Петров", "Борис"));
        vera = controller->addStudent(person("Андреева", "Вера"));
    }

    // A lesson of Vera's on the pinned day at `hour`, with `paid` of its price already paid.
    QString addLesson(int hour, qint64 price, qint64 paid = 0)
    {
        // Every lesson falls on 10.12.2026, so only the hour tells them apart when the id is
        // looked up below.
        const QDateTime start(QDate(2026, 12, 10), QTime(hour, 0));
        controller->addLesson(vera, start, 60, {}, price);
        // The id is recovered by matching the start time: with two lessons at the same hour the
        // last match wins, and the id stays empty when none matches.
        QString id;
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            if (lesson.startsAt == start)
                id = lesson.id;
        }
        // The paid part is stored as an individual's lesson payment dated at the lesson start and
        // linked to it, e.g. addLesson(15, 2000, 500) leaves 1500 to pay.
        if (paid > 0) {
            controller->addPayment(vera, paid, start, PaymentPurpose::lesson,
                                   PaymentPayerType::individual, id);
        }
        return id;
    }

    const Lesson &lesson(const QString &id) const
    {
        return controller->workspace()->lessonById(id);
    }

    AddPaymentInputs addInputs()
    {
        AddPaymentInputs inputs;
        inputs.workspace = controller->workspace();
        // The callback records whether save was still enabled at the moment the store is called,
        // then forwards every field of the new payment to the controller.
        inputs.addPayment = [this](const NewPayment &payment) {
            saveButtonWasEnabled = child<QPushButton>(dialog(), "payment-save")->isEnabled();
            controller->addPayment(payment.studentId, payment.amount, payment.paidAt,
                                   payment.purpose, payment.payerType, payment.lessonId,
                                   payment.packageId);
        };
        // The shared pinned clock sets the dialog's default date, and paidNow() matches on the
        // same now().
        inputs.clock = m_clock;
        return inputs;
    }

    EditPaymentInputs editInputs(const Payment &payment)
    {
        // The values forwarded on edit include no lesson or package link, so the tests check the
        // link from what the store holds afterwards.
        return {controller->workspace(), payment, [this](const EditedPayment &edited) {
                    controller->updatePayment(edited.paymentId, edited.studentId, edited.amount,
                                              edited.paidAt, edited.purpose, edited.payerType);
                }};
    }

    // The open payment dialog (or the question over it).
    DialogFrame *dialog(const char *name = "payment-dialog") const
    {
        // Only a visible frame counts, so a closed dialog with the same name yields nullptr.
        for (auto *frame : window->findChildren<DialogFrame *>(QLatin1StringView(name))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }

    // Both look up children of the currently visible payment dialog, so they are meant for use
    // while it is open.
    QLineEdit *field(const char *name) const { return edit(dialog(), name); }
    SelectField *select(const char *name) const { return child<SelectField>(dialog(), name); }

    QList<Payment> payments() const { return controller->workspace()->payments(); }

    // The payment made in the dialog: the one paid at the pinned moment.
    const Payment *paidNow() const
    {
        // The first payment stamped exactly at the clock's moment wins; seeded payments here use
        // other times, so a match is the one saved with the dialog's default date.
        for (const Payment &payment : controller->workspace()->payments()) {
            if (payment.paidAt == m_clock->now())
                return &payment;
        }
        return nullptr;
    }

    const Payment *paymentOf(const QString &lessonId) const
    {
        // The first payment in store order linked to the lesson wins, or nullptr when none is
        // linked.
        for (const Payment &payment : controller->workspace()->payments()) {
            if (payment.lessonId == lessonId)
                return &payment;
        }
        return nullptr;
    }

    QString vera;
    QString boris;
    // Stays empty until the add callback runs, so "never saved" differs from either saved state.
    std::optional<bool> saveButtonWasEnabled;
};

// With no students the dialog never opens: only a snack bar with the prompt appears, and the task
// resolves to false.
TEST_F(PaymentDialogTest, WithoutStudentsOnlyTheSnackShows)
{
    QCoro::Task<bool> task = showAddPaymentDialog(window.get(), addInputs());
    settle();
    EXPECT_EQ(dialog(), nullptr);
    ASSERT_NE(SnackBar::current(window.get()), nullptr);
    EXPECT_EQ(SnackBar::current(window.get())->text(), utf8("Сначала добавьте ученика"));
    EXPECT_FALSE(waitForTask(std::move(task)));
}

// With no initial inputs the dialog picks the first student by name, the lesson purpose and the
// individual payer, and saves with no lesson link although Vera has an unpaid lesson.
TEST_F(PaymentDialogTest, FromThePageTheFirstStudentPaysForALessonUnlinked)
{
    addStudents();
    addLesson(15, 1500);
    QCoro::Task<bool> task = showAddPaymentDialog(window.get(), addInputs());
    settle();
    DialogFrame *form = dialog();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), utf8("Новая оплата"));
    EXPECT_EQ(form->width(), 672);
    // The form must fit in the window with at least 160 pixels of height to spare.
    EXPECT_LE(form->height(), window->height() - 160);
    EXPECT_EQ(field("payment-student")->text(), utf8("Андреева Вера"));
    EXPECT_TRUE(field("payment-student")->isEnabled());
    EXPECT_EQ(form->focusWidget(), field("payment-student"));
    EXPECT_EQ(select("payment-purpose")->currentText(), utf8("Занятие"));
    EXPECT_TRUE(select("payment-purpose")->isEnabled());
    EXPECT_EQ(select("payment-payer")->currentText(), utf8("Физлицо"));
    EXPECT_FALSE(select("payment-package")->isVisible());
    EXPECT_FALSE(child<QLabel>(form, "payment-remaining")->isVisible());
    EXPECT_EQ(field("payment-amount")->text(), QString());
    // With no initial date the button shows the pinned clock's day as dd.MM.yyyy.
    EXPECT_EQ(child<QPushButton>(form, "payment-date")->text(), QStringLiteral("16.12.2026"));

    chooseItem(select("payment-payer"), utf8("Юрлицо/ИП"));
    typeText(field("payment-amount"), utf8("1\u00a0500 ₽"));
    click(form, "payment-save");

    EXPECT_TRUE(waitForTask(std::move(task)));
    // false shows the save button was already disabled when the store call ran.
    EXPECT_EQ(saveButtonWasEnabled, false);
    ASSERT_EQ(payments().size(), 1);
    const Payment &stored = payments().front();
    EXPECT_EQ(stored.studentId, vera);
    EXPECT_EQ(stored.amount, 1500);
    EXPECT_EQ(stored.purpose, PaymentPurpose::lesson);
    EXPECT_EQ(stored.payerType, PaymentPayerType::legalEntity);
    EXPECT_EQ(stored.lessonId, std::nullopt);
    EXPECT_EQ(stored.packageId, std::nullopt);
    EXPECT_EQ(stored.paidAt, m_clock->now());
}

TEST_F(PaymentDialogTest, PayingMoreThanALessonsRemainderAsksFirst)
{
    addStudents();
    // Price 2000 with 500 paid leaves 1500 to pay; that is what the remaining label shows.
    const QString lessonId = addLesson(15, 2000, 500);
    AddPaymentInputs inputs = addInputs();
    inputs.initialStudentId = vera;
    inputs.initialAmount = 1500;
    inputs.initialLessonId = lessonId;
    QCoro::Task<bool> task = showAddPaymentDialog(window.get(), inputs);
    settle();
    DialogFrame *form = dialog();
    ASSERT_NE(form, nullptr);
    // The initial amount appears as plain digits, while the remaining label groups digits and adds
    // the ruble sign.
    EXPECT_EQ(field("payment-amount")->text(), QStringLiteral("1500"));
    auto *remaining = child<QLabel>(form, "payment-remaining");
    EXPECT_TRUE(remaining->isVisible());
    EXPECT_EQ(remaining->text(), utf8("Осталось до оплаты: 1 500 ₽"));
    // Opening on a lesson locks student and purpose, so focus starts on the payer select, the
    // first control left editable.
    EXPECT_FALSE(field("payment-student")->isEnabled());
    EXPECT_FALSE(select("payment-purpose")->isEnabled());
    EXPECT_EQ(form->focusWidget(), select("payment-payer"));

    // 2000 is 500 over the remaining 1500, which brings up the overpayment question instead of
    // saving.
    retype(field("payment-amount"), QStringLiteral("2000"));
    click(form, "payment-save");
    DialogFrame *question = dialog("payment-overpayment");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), utf8("Переплата"));
    QStringList texts;
    for (const QLabel *label : question->findChildren<QLabel *>())
        texts.append(label->text());
    const QString expected = utf8("Переплата составит 500 ₽. "
                                  "Она останется у этого занятия "
                                  "и не будет распределена на другие.");
    // On failure every label text is printed, joined by '|'.
    EXPECT_TRUE(texts.contains(expected)) << texts.join(QLatin1Char('|')).toStdString();
    // The keyboard starts on the answer that changes nothing.
    EXPECT_EQ(question->focusWidget(),
              question->findChild<QWidget *>(QStringLiteral("payment-overpayment-cancel")));
    // Cancelling closes only the question: the form keeps the typed 2000, and the single stored
    // payment is still the seeded 500.
    click(question, "payment-overpayment-cancel");
    EXPECT_EQ(dialog("payment-overpayment"), nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(field("payment-amount")->text(), QStringLiteral("2000"));
    EXPECT_EQ(payments().size(), 1);

    // A second save asks again; the earlier cancel is not remembered.
    click(form, "payment-save");
    question = dialog("payment-overpayment");
    ASSERT_NE(question, nullptr);
    click(question, "payment-overpayment-confirm");

    EXPECT_TRUE(waitForTask(std::move(task)));
    ASSERT_EQ(payments().size(), 2);
    const Payment *stored = paidNow();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->amount, 2000);
    EXPECT_EQ(stored->lessonId, lessonId);
    // 500 seeded plus 2000 new gives 2500, over the 2000 price; the whole sum stays on this lesson
    // and its status becomes paid.
    EXPECT_EQ(controller->workspace()->lessonPaidAmount(lessonId), 2500);
    EXPECT_EQ(lesson(lessonId).paymentStatus, PaymentStatus::paid);
}

// Amounts up to the remaining 1500 save at once: 1000 leaves the lesson unpaid, 1500 pays it in
// full.
TEST_F(PaymentDialogTest, ALessonsPaymentUpToItsRemainderIsLinkedWithoutAQuestion)
{
    addStudents();
    struct Case
    {
        int hour;
        const char *amount;
        PaymentStatus status;
    };
    // Each case uses its own hour, so its lesson and payment stay apart from the other case's.
    const Case cases[] = {{10, "1000", PaymentStatus::unpaid}, {12, "1500", PaymentStatus::paid}};
    for (const Case &c : cases) {
        const QString lessonId = addLesson(c.hour, 1500);
        AddPaymentInputs inputs = addInputs();
        inputs.initialStudentId = vera;
        inputs.initialAmount = 1500;
        inputs.initialLessonId = lessonId;
        QCoro::Task<bool> task = showAddPaymentDialog(window.get(), inputs);
        settle();
        // Streaming c.amount tags each failure with the case it came from.
        ASSERT_NE(dialog(), nullptr) << c.amount;
        retype(field("payment-amount"), QLatin1StringView(c.amount));
        click(dialog(), "payment-save");
        EXPECT_EQ(dialog("payment-overpayment"), nullptr) << c.amount;
        EXPECT_TRUE(waitForTask(std::move(task))) << c.amount;
        const Payment *stored = paymentOf(lessonId);
        ASSERT_NE(stored, nullptr) << c.amount;
        EXPECT_EQ(QString::number(stored->amount), QLatin1StringView(c.amount));
        EXPECT_EQ(lesson(lessonId).paymentStatus, c.status) << c.amount;
    }
}

TEST_F(PaymentDialogTest, ALessonInAPackageOpensOnThatPackageAndAnotherCanBeChosen)
{
    addStudents();
    // The 8-lesson package starts on 1.12, before the lesson on the 10th; the 4-lesson package is
    // added only after the lesson is completed.
    controller->addLessonPackage(vera, utf8("Абонемент 8"), 8, 12000,
                                 QDateTime(QDate(2026, 12, 1), QTime(10, 0)), QDate(2027, 3, 1));
    const QString lessonId = addLesson(15, 1500);
    // Completing the lesson is what must give it a package link; the test reads which package that
    // is rather than assuming it.
    controller->updateLessonStatus(lessonId, LessonStatus::completed);
    controller->addLessonPackage(vera, utf8("Абонемент 4"), 4, 6000,
                                 QDateTime(QDate(2026, 12, 12), QTime(10, 0)), QDate(2027, 3, 1));
    const std::optional<QString> packageId = lesson(lessonId).packageId;
    ASSERT_TRUE(packageId.has_value());
    // With exactly two packages, otherPackage ends as the one the lesson is not in.
    QString otherPackage;
    for (const LessonPackage &package : controller->workspace()->lessonPackages()) {
        if (package.id != *packageId)
            otherPackage = package.id;
    }
    // Counting existing payments first makes the later check independent of anything the setup
    // stored.
    const qsizetype before = payments().size();

    AddPaymentInputs inputs = addInputs();
    inputs.initialStudentId = vera;
    inputs.initialPurpose = PaymentPurpose::package;
    inputs.initialLessonId = lessonId;
    // Opened on a packaged lesson: the purpose is locked to package, while the package select
    // starts on the lesson's package and still offers both of Vera's.
    inputs.initialPackageId = packageId;
    QCoro::Task<bool> task = showAddPaymentDialog(window.get(), inputs);
    settle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(select("payment-purpose")->currentText(), utf8("Абонемент"));
    EXPECT_FALSE(select("payment-purpose")->isEnabled());
    SelectField *package = select("payment-package");
    EXPECT_TRUE(package->isVisible());
    EXPECT_TRUE(package->isEnabled());
    EXPECT_EQ(package->currentText(), utf8("Абонемент 8"));
    EXPECT_EQ(package->count(), 2);
    EXPECT_FALSE(child<QLabel>(dialog(), "payment-remaining")->isVisible());
    EXPECT_EQ(dialog()->focusWidget(), package);

    // Switching to the other package stores a package payment linked to it and not to the lesson
    // the dialog opened on.
    chooseItem(package, utf8("Абонемент 4"));
    typeText(field("payment-amount"), QStringLiteral("6000"));
    click(dialog(), "payment-save");

    EXPECT_TRUE(waitForTask(std::move(task)));
    ASSERT_EQ(payments().size(), before + 1);
    const Payment *stored = paidNow();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->amount, 6000);
    EXPECT_EQ(stored->purpose, PaymentPurpose::package);
    EXPECT_EQ(stored->packageId, otherPackage);
    EXPECT_EQ(stored->lessonId, std::nullopt);
}

TEST_F(PaymentDialogTest, ThePackagePurposeNeedsOneOfTheStudentsPackages)
{
    addStudents();
    controller->addLessonPackage(vera, utf8("Абонемент 4"), 4, 6000,
                                 QDateTime(QDate(2026, 12, 1), QTime(10, 0)), QDate(2027, 3, 1));
    const qsizetype before = payments().size();
    QCoro::Task<bool> task = showAddPaymentDialog(window.get(), addInputs());
    settle();
    ASSERT_NE(dialog(), nullptr);
    // Choosing the package purpose lists Vera's one package but selects none (index -1), so the
    // user must pick it.
    chooseItem(select("payment-purpose"), utf8("Абонемент"));
    SelectField *package = select("payment-package");
    EXPECT_TRUE(package->isVisible());
    EXPECT_EQ(package->count(), 1);
    EXPECT_EQ(package->currentIndex(), -1);
    typeText(field("payment-amount"), QStringLiteral("6000"));

    // Boris has no package to pay for.
    auto *student = field("payment-student");
    // "Петр" matches only Boris; clicking the single suggestion at its centre chooses him, and the
    // package list empties because he has none.
    retype(student, utf8("Петр"));
    auto *suggestions =
        dialog()->findChild<QListWidget *>(QStringLiteral("payment-student-suggestions"));
    ASSERT_NE(suggestions, nullptr);
    ASSERT_EQ(suggestions->count(), 1);
    QTest::mouseClick(suggestions->viewport(), Qt::LeftButton, {},
                      suggestions->visualItemRect(suggestions->item(0)).center());
    settle();
    EXPECT_EQ(student->text(), utf8("Петров Борис"));
    EXPECT_EQ(package->count(), 0);
    click(dialog(), "payment-save");
    // The same message is shown on the select and exposed as its accessible description, and
    // nothing is saved.
    EXPECT_EQ(package->error(), utf8("Выберите абонемент"));
    EXPECT_EQ(descriptionOf(package), utf8("Выберите абонемент"));
    EXPECT_EQ(payments().size(), before);

    // Back to Vera: her package is offered again, but not chosen for her.
    retype(student, utf8("Андр"));
    QTest::mouseClick(suggestions->viewport(), Qt::LeftButton, {},
                      suggestions->visualItemRect(suggestions->item(0)).center());
    settle();
    EXPECT_EQ(package->count(), 1);
    EXPECT_EQ(package->currentIndex(), -1);
    chooseItem(package, utf8("Абонемент 4"));
    EXPECT_EQ(package->error(), QString());
    click(dialog(), "payment-save");

    EXPECT_TRUE(waitForTask(std::move(task)));
    ASSERT_EQ(payments().size(), before + 1);
    const Payment *stored = paidNow();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->studentId, vera);
    EXPECT_EQ(stored->purpose, PaymentPurpose::package);
    // Vera's only package is the first in the list.
    EXPECT_EQ(stored->packageId, controller->workspace()->lessonPackages().front().id);
}

TEST_F(PaymentDialogTest, TypingOverAChosenStudentLeavesNoStudentChosen)
{
    addStudents();
    QCoro::Task<bool> task = showAddPaymentDialog(window.get(), addInputs());
    settle();
    ASSERT_NE(dialog(), nullptr);
    typeText(field("payment-amount"), QStringLiteral("900"));
    auto *student = field("payment-student");
    student->setFocus();
    student->end(false);
    // Deleting the last letter and typing it again restores the exact text, yet editing by hand
    // leaves no student chosen, so save reports an error.
    QTest::keyClick(student, Qt::Key_Backspace);
    typeText(student, utf8("а"));
    EXPECT_EQ(student->text(), utf8("Андреева Вера"));
    click(dialog(), "payment-save");
    EXPECT_EQ(errorNear(student), utf8("Выберите ученика или создайте нового"));
    EXPECT_EQ(descriptionOf(student), utf8("Выберите ученика или создайте нового"));
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(payments().isEmpty());

    auto *suggestions =
        dialog()->findChild<QListWidget *>(QStringLiteral("payment-student-suggestions"));
    ASSERT_NE(suggestions, nullptr);
    // At least one suggestion is needed; the first one is clicked, and the final check confirms it
    // was Vera.
    ASSERT_GE(suggestions->count(), 1);
    QTest::mouseClick(suggestions->viewport(), Qt::LeftButton, {},
                      suggestions->visualItemRect(suggestions->item(0)).center());
    settle();
    // Choosing from the suggestions clears the student error before any save.
    EXPECT_EQ(errorNear(student), QString());
    click(dialog(), "payment-save");
    EXPECT_TRUE(waitForTask(std::move(task)));
    ASSERT_EQ(payments().size(), 1);
    EXPECT_EQ(payments().front().studentId, vera);
}

TEST_F(PaymentDialogTest, TabGoesDownTheFormInReadingOrderAndEveryControlHasAName)
{
    addStudents();
    QCoro::Task<bool> task = showAddPaymentDialog(window.get(), addInputs());
    settle();
    ASSERT_NE(dialog(), nullptr);
    // The package purpose makes the package select appear between purpose and payer, so the chain
    // covers all eight controls.
    chooseItem(select("payment-purpose"), utf8("Абонемент"));
    // Tab focus reason gives focus the way keyboard navigation would.
    field("payment-student")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(
        tabChain(7),
        (QStringList {utf8("payment-student: Ученик"), utf8("payment-purpose: Назначение"),
                      utf8("payment-package: Абонемент"), utf8("payment-payer: Плательщик"),
                      utf8("payment-amount: Сумма"), utf8("payment-date: Дата оплаты: 16.12.2026"),
                      utf8("payment-cancel: Отмена"), utf8("payment-save: Сохранить")}));
    click(dialog(), "payment-cancel");
    EXPECT_FALSE(waitForTask(std::move(task)));
}

TEST_F(PaymentDialogTest, AmountsThatAreNotWholeRublesAreRefused)
{
    addStudents();
    QCoro::Task<bool> task = showAddPaymentDialog(window.get(), addInputs());
    settle();
    ASSERT_NE(dialog(), nullptr);
    // Refused: empty, zero, minus with a hyphen or U+2212, decimals with either separator,
    // letters, spaces between single digits, and a zero with the ruble sign; the edit test below
    // accepts "1 200".
    const char *refused[] = {"", "0", "-5", "\u22125", "12.5", "12,5", "abc", "1 5 0 0", "0 ₽"};
    auto *amount = field("payment-amount");
    for (const char *text : refused) {
        retype(amount, utf8(text));
        click(dialog(), "payment-save");
        EXPECT_EQ(errorNear(amount), utf8("Введите сумму")) << text;
        EXPECT_EQ(descriptionOf(amount), utf8("Введите сумму")) << text;
        // Stops the loop if any refused amount closed the dialog.
        ASSERT_NE(dialog(), nullptr) << text;
    }
    EXPECT_TRUE(payments().isEmpty());
    // The error goes as soon as the amount is right.
    retype(amount, QStringLiteral("1"));
    EXPECT_EQ(errorNear(amount), QString());
    click(dialog(), "payment-cancel");
    // Cancel resolves the add task to false and stores nothing.
    EXPECT_FALSE(waitForTask(std::move(task)));
    EXPECT_TRUE(payments().isEmpty());
}

TEST_F(PaymentDialogTest, EditingALessonsPaymentKeepsItsLinkAndRecomputesTheLesson)
{
    addStudents();
    // A lesson priced 2000 and fully paid, so its status starts as paid.
    const QString lessonId = addLesson(15, 2000, 2000);
    ASSERT_EQ(lesson(lessonId).paymentStatus, PaymentStatus::paid);
    const Payment before = *paymentOf(lessonId);

    QCoro::Task<> task = showEditPaymentDialog(window.get(), editInputs(before));
    settle();
    DialogFrame *form = dialog();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), utf8("Редактировать оплату"));
    EXPECT_EQ(field("payment-student")->text(), utf8("Андреева Вера"));
    EXPECT_FALSE(field("payment-student")->isEnabled());
    EXPECT_FALSE(select("payment-purpose")->isEnabled());
    EXPECT_FALSE(select("payment-package")->isVisible());
    EXPECT_FALSE(child<QLabel>(form, "payment-remaining")->isVisible());
    EXPECT_EQ(field("payment-amount")->text(), QStringLiteral("2000"));
    // The edit dialog shows the payment's own date, not the clock's day, and locks student and
    // purpose for a lesson payment.
    EXPECT_EQ(child<QPushButton>(form, "payment-date")->text(), QStringLiteral("10.12.2026"));

    // "1 200" with a grouping space parses as 1200.
    retype(field("payment-amount"), QStringLiteral("1 200"));
    pickDate(form, "payment-date", QDate(2026, 12, 11));
    EXPECT_EQ(child<QPushButton>(form, "payment-date")->text(), QStringLiteral("11.12.2026"));
    click(form, "payment-save");
    // The edit task carries no result, so only the store is checked.
    waitForTask(std::move(task));

    const Payment *after = paymentOf(lessonId);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->id, before.id);
    EXPECT_EQ(after->amount, 1200);
    // A date picked in the calendar is stored at midnight of that day.
    EXPECT_EQ(after->paidAt, QDateTime(QDate(2026, 12, 11), QTime(0, 0)));
    EXPECT_EQ(after->studentId, vera);
    EXPECT_EQ(after->purpose, PaymentPurpose::lesson);
    // The link stays, and since 1200 is below the 2000 price the lesson drops back to unpaid.
    EXPECT_EQ(lesson(lessonId).paymentStatus, PaymentStatus::unpaid);
}

TEST_F(PaymentDialogTest, EditingAPaymentOfAnotherPurposeKeepsItUnlessOneOfTheThreeIsChosen)
{
    addStudents();
    // Boris's payment has the subscription purpose, which is not among the three purposes the
    // dialog offers.
    controller->addPayment(boris, 990, QDateTime(QDate(2026, 12, 1), QTime(12, 0)),
                           PaymentPurpose::subscription, PaymentPayerType::individual);
    struct Case
    {
        const char *chosen; // none: left as it opened
        const char *amount;
        PaymentPurpose stored;
    };
    const Case cases[] = {{nullptr, "1000", PaymentPurpose::subscription},
                          {"Предоплата", "1010", PaymentPurpose::prepayment}};
    for (const Case &c : cases) {
        // Each case reopens the same single payment; the second starts from the amount the first
        // saved.
        QCoro::Task<> task = showEditPaymentDialog(window.get(), editInputs(payments().front()));
        settle();
        ASSERT_NE(dialog(), nullptr) << c.amount;
        SelectField *purpose = select("payment-purpose");
        // Four items: the three offered purposes plus the payment's current one, which is shown as
        // selected.
        ASSERT_EQ(purpose->count(), 4);
        EXPECT_EQ(purpose->itemText(0), utf8("Занятие"));
        EXPECT_EQ(purpose->itemText(1), utf8("Предоплата"));
        EXPECT_EQ(purpose->itemText(2), utf8("Абонемент"));
        EXPECT_EQ(purpose->currentText(), utf8("Подписка"));
        // Leaving the select untouched keeps subscription; choosing prepayment replaces it.
        if (c.chosen)
            chooseItem(purpose, utf8(c.chosen));
        retype(field("payment-amount"), QLatin1StringView(c.amount));
        click(dialog(), "payment-save");
        waitForTask(std::move(task));
        ASSERT_EQ(payments().size(), 1);
        EXPECT_EQ(QString::number(payments().front().amount), QLatin1StringView(c.amount));
        EXPECT_EQ(payments().front().purpose, c.stored) << c.amount;
    }
}

TEST_F(PaymentDialogTest, AStoreRefusalStaysInTheDialogWithTheValues)
{
    addStudents();
    // A prepayment is not tied to a lesson, so its student field stays editable in the edit
    // dialog.
    controller->addPayment(boris, 700, QDateTime(QDate(2026, 12, 1), QTime(12, 0)),
                           PaymentPurpose::prepayment, PaymentPayerType::individual);
    const Payment stored = payments().front();

    QCoro::Task<> task = showEditPaymentDialog(window.get(), editInputs(stored));
    settle();
    DialogFrame *form = dialog();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(field("payment-student")->isEnabled());
    EXPECT_EQ(select("payment-purpose")->currentText(), utf8("Предоплата"));
    // Archiving the payment after the dialog opens makes the update fail once save is pressed.
    controller->archivePayment(stored.id);

    retype(field("payment-amount"), QStringLiteral("800"));
    click(form, "payment-save");
    // The store's refusal shows in the dialog's own error line; the typed amount stays, and save
    // is enabled again and focused so the user can retry or cancel.
    auto *error = child<QLabel>(form, "payment-error");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), utf8("Оплата не найдена"));
    EXPECT_EQ(descriptionOf(error), utf8("Оплата не найдена"));
    EXPECT_EQ(field("payment-amount")->text(), QStringLiteral("800"));
    EXPECT_TRUE(child<QPushButton>(form, "payment-save")->isEnabled());
    EXPECT_EQ(form->focusWidget(), child<QPushButton>(form, "payment-save"));

    click(form, "payment-cancel");
    waitForTask(std::move(task));
    // The archived payment is no longer listed, and cancelling stores nothing new.
    EXPECT_TRUE(payments().isEmpty());
}

} // namespace
} // namespace kalinor::test

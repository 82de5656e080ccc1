/*
 * Drives the new-package, new-assignment and edit-assignment dialogs through mouse and key input
 * over a real controller, then checks what the workspace holds afterwards. Each open helper shows
 * a dialog, settles the event loop and hands back the dialog's task, which finishes only once the
 * dialog closes, so every test closes the dialog by Save, Cancel or Escape before it calls
 * waitForTask. The dialogs' callbacks forward straight to the controller, so a refused store write
 * surfaces in the dialog itself. The fixture clock and the student's default price set every
 * proposed value that the tests compare against.
 */
#include "domain/finance_summary.h"
#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialog_frame.h"
#include "ui/students/homework_dialogs.h"
#include "ui/students/lesson_package_dialog.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace kalinor::test {
namespace {

// Picks `day` in the calendar that the date button `button` opens.
void pickDay(QPushButton *button, QDate day)
{
    // The click must open the picker as the active popup; the day cell is then found by an object
    // name built from the ISO date, for example date-picker-day-2026-12-10.
    QTest::mouseClick(button, Qt::LeftButton);
    auto *picker = qobject_cast<DatePicker *>(QApplication::activePopupWidget());
    // A failed ASSERT inside this void helper returns from the helper only, so the test that
    // called it goes on running.
    ASSERT_NE(picker, nullptr);
    auto *cell = picker->findChild<QAbstractButton *>(QStringLiteral("date-picker-day-")
                                                      + day.toString(Qt::ISODate));
    ASSERT_NE(cell, nullptr) << day.toString(Qt::ISODate).toStdString();
    QTest::mouseClick(cell, Qt::LeftButton);
    // Settling lets the picker close and the date button show its new text before the caller reads
    // it.
    settle();
}

// The three dialogs over a real controller on a temporary database, their operations calling
// the controller as the student profile does; the clock stands at 16.12.2026.
class HomeworkPackageDialogsTest : public DialogScreenTest
{
protected:
    // Each call adds a new student with the same name, so a loop that calls it gets a different id
    // on every pass.
    Student student(qint64 defaultPrice)
    {
        StudentDraft draft = studentNamed("Анна Орлова");
        draft.defaultPrice = defaultPrice;
        const QString id = controller->addStudent(draft);
        return controller->workspace()->studentById(id);
    }

    QCoro::Task<> openPackage(const Student &buyer)
    {
        // The callback gets the dialog's values and forwards them to the controller unchanged, the
        // way the student profile does.
        QCoro::Task<> task = showAddLessonPackageDialog(
            window.get(),
            [this](const QString &studentId, const QString &title, qint64 totalLessons,
                   qint64 price, const QDateTime &paidAt, QDate validUntil) {
                controller->addLessonPackage(studentId, title, totalLessons, price, paidAt,
                                             validUntil);
            },
            buyer, m_clock);
        // Settling before returning makes the dialog visible, so packageDialog() can find it as
        // soon as this returns.
        settle();
        return task;
    }

    QCoro::Task<> openNewHomework(const Student &pupil)
    {
        QCoro::Task<> task = showAddHomeworkDialog(
            window.get(),
            [this](const QString &studentId, const QString &text, QDate due) {
                // The text is recorded exactly as the dialog hands it over, so a test can compare
                // it with the trimmed text that the store keeps.
                handedText = text;
                controller->addHomework(studentId, text, due);
            },
            pupil, m_clock);
        settle();
        return task;
    }

    QCoro::Task<> openEditHomework(const Homework &homework)
    {
        // Unlike the new-assignment dialog, this one is given no clock; its date starts from the
        // assignment's own due date.
        QCoro::Task<> task = showEditHomeworkDialog(
            window.get(), homework,
            [this](const QString &homeworkId, const QString &text, QDate due) {
                handedText = text;
                controller->updateHomework(homeworkId, text, due);
            });
        settle();
        return task;
    }

    // The open dialog with that object name, or null.
    DialogFrame *dialog(const char *name) const
    {
        // A closed dialog may still be a child of the window, so only a visible frame counts; a
        // null result means no dialog of that name is open.
        for (auto *frame : window->findChildren<DialogFrame *>(QLatin1StringView(name))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }
    DialogFrame *packageDialog() const { return dialog("package-dialog"); }
    DialogFrame *homeworkDialog() const { return dialog("homework-dialog"); }

    QLineEdit *packageField(const char *name) const { return edit(packageDialog(), name); }
    QPushButton *button(DialogFrame *frame, const char *name) const
    {
        return child<QPushButton>(frame, name);
    }
    QPlainTextEdit *homeworkText() const
    {
        return child<QPlainTextEdit>(homeworkDialog(), "homework-text");
    }

    // The assert runs before the click so that a null frame fails with the button's name rather
    // than a crash.
    void click(DialogFrame *frame, const char *name)
    {
        ASSERT_NE(frame, nullptr) << name;
        QTest::mouseClick(button(frame, name), Qt::LeftButton);
        settle();
    }

    void typeHomework(const QString &text)
    {
        // Selecting everything first makes the typed text replace the old text instead of being
        // added to it, which the edit tests rely on.
        homeworkText()->selectAll();
        homeworkText()->setFocus();
        typeText(homeworkText(), text);
    }

    // The error shown under the homework text (its label sits next to the text in its box).
    QString homeworkError() const
    {
        // Only the labels in the text's own parent are searched, and a label counts only if its
        // role property is error and it is not hidden; an empty string means no error is shown.
        for (auto *label : homeworkText()->parentWidget()->findChildren<QLabel *>()) {
            if (label->property("role") == QStringLiteral("error") && !label->isHidden())
                return label->text();
        }
        return {};
    }

    QList<LessonPackage> packages() const { return controller->workspace()->lessonPackages(); }
    QList<Homework> homeworks() const { return controller->workspace()->homeworks(); }

    // The assignment is written through the controller, not the dialog, and front() is taken on
    // the assumption that the store held no assignment before.
    Homework storedHomework(const Student &pupil)
    {
        controller->addHomework(pupil.id, utf8("Прочитать §4"), QDate(2026, 12, 18));
        return homeworks().front();
    }

    // Filled only by the two homework callbacks; the package tests never read it.
    QString handedText;
};

TEST_F(HomeworkPackageDialogsTest, APackageProposesFourLessonsAtTheStudentsPriceForThem)
{
    // The proposal is four lessons at the default price: 4 × 1500 = 6000, 4 × 2350 = 9400, and a
    // price of 0 gives 0.
    const std::pair<qint64, const char *> cases[] = {{1500, "6000"}, {0, "0"}, {2350, "9400"}};
    for (const auto &[defaultPrice, proposed] : cases) {
        SCOPED_TRACE(defaultPrice);
        QCoro::Task<> task = openPackage(student(defaultPrice));
        DialogFrame *form = packageDialog();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), utf8("Новый абонемент"));
        EXPECT_EQ(form->focusWidget(), packageField("package-title"));
        EXPECT_EQ(packageField("package-title")->text(), utf8("Абонемент 4 занятия"));
        EXPECT_EQ(packageField("package-count")->text(), QStringLiteral("4"));
        EXPECT_EQ(packageField("package-price")->text(), utf8(proposed));
        EXPECT_EQ(button(form, "package-paid")->text(), utf8("Оплата: 16.12.2026"));
        // Sixty days on.
        EXPECT_EQ(button(form, "package-valid")->text(), utf8("До: 14.02.2027"));
        // Cancel ends each case, so no case leaves a package or a payment behind, which the two
        // checks after the loop confirm.
        click(form, "package-cancel");
        waitForTask(std::move(task));
    }
    EXPECT_TRUE(packages().isEmpty());
    EXPECT_TRUE(controller->workspace()->payments().isEmpty());
}

TEST_F(HomeworkPackageDialogsTest, AProposedPriceOfZeroIsRefusedUntilAPriceIsTyped)
{
    // A student whose default price is 0 gets a proposed price of 0, which Save turns down.
    QCoro::Task<> task = openPackage(student(0));
    click(packageDialog(), "package-save");
    ASSERT_NE(packageDialog(), nullptr);
    EXPECT_EQ(errorOf(packageField("package-price")), utf8("Введите стоимость"));
    // The error text is also set as the field's accessible description, so it can be read without
    // seeing the label.
    EXPECT_EQ(descriptionOf(packageField("package-price")), utf8("Введите стоимость"));
    // Only the price field shows an error; the proposed count of 4 passes.
    EXPECT_EQ(errorOf(packageField("package-count")), QString());
    EXPECT_TRUE(packages().isEmpty());

    // The error goes as soon as a price is typed.
    retype(packageField("package-price"), QStringLiteral("4500"));
    // The error and its description go at once on retyping, before Save is pressed again.
    EXPECT_EQ(errorOf(packageField("package-price")), QString());
    EXPECT_EQ(descriptionOf(packageField("package-price")), QString());
    click(packageDialog(), "package-save");
    waitForTask(std::move(task));

    ASSERT_EQ(packages().size(), 1);
    const LessonPackage package = packages().front();
    EXPECT_EQ(package.title, utf8("Абонемент 4 занятия"));
    EXPECT_EQ(package.totalLessons, 4);
    EXPECT_EQ(package.usedLessons, 0);
    EXPECT_EQ(package.price, 4500);
    // Paid at the moment the dialog opened.
    EXPECT_EQ(package.paidAt.toSecsSinceEpoch(), m_clock->now().toSecsSinceEpoch());
    EXPECT_EQ(package.validUntil, QDate(2027, 2, 14));
}

TEST_F(HomeworkPackageDialogsTest, ChangingTheNumberOfLessonsKeepsTheProposedPriceAndEnterGoesOn)
{
    QCoro::Task<> task = openPackage(student(1500));
    // Enter goes on from one line to the next without saving.
    QTest::keyClick(packageField("package-title"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), packageField("package-count"));
    // The spaces around the 8 are accepted, and 8 lessons are stored.
    retype(packageField("package-count"), QStringLiteral(" 8 "));
    QTest::keyClick(packageField("package-count"), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), packageField("package-price"));
    // The price stays at the proposed 6000 rather than following the new count to 8 × 1500 =
    // 12000.
    EXPECT_EQ(packageField("package-price")->text(), QStringLiteral("6000"));
    QTest::keyClick(packageField("package-price"), Qt::Key_Return);
    // Enter on the last line moves on to the paid-date button, and nothing has been saved so far.
    EXPECT_EQ(QApplication::focusWidget(), button(packageDialog(), "package-paid"));
    EXPECT_TRUE(packages().isEmpty());
    click(packageDialog(), "package-save");
    waitForTask(std::move(task));
    ASSERT_EQ(packages().size(), 1);
    EXPECT_EQ(packages().front().totalLessons, 8);
    EXPECT_EQ(packages().front().price, 6000);
}

TEST_F(HomeworkPackageDialogsTest, APackageWithoutTitleIsStoredAsAbonementAndItsPaymentIsIncome)
{
    const Student buyer = student(1500);
    QCoro::Task<> task = openPackage(buyer);
    // A title of only spaces counts as blank, so the package is stored under the default title
    // that the check below expects.
    retype(packageField("package-title"), QStringLiteral("   "));
    pickDay(button(packageDialog(), "package-paid"), QDate(2026, 12, 10));
    EXPECT_EQ(button(packageDialog(), "package-paid")->text(), utf8("Оплата: 10.12.2026"));
    pickDay(button(packageDialog(), "package-valid"), QDate(2027, 2, 20));
    EXPECT_EQ(button(packageDialog(), "package-valid")->text(), utf8("До: 20.02.2027"));
    click(packageDialog(), "package-save");
    waitForTask(std::move(task));

    ASSERT_EQ(packages().size(), 1);
    const LessonPackage package = packages().front();
    EXPECT_EQ(package.title, utf8("Абонемент"));
    // A picked paid day is stored at midnight, not at the clock's time of day.
    EXPECT_EQ(package.paidAt, QDateTime(QDate(2026, 12, 10), QTime(0, 0)));
    EXPECT_EQ(package.validUntil, QDate(2027, 2, 20));

    QList<Payment> payments;
    // Only this student's payments are kept, so the checks count nothing but the payment made with
    // the sale.
    for (const Payment &payment : controller->workspace()->payments()) {
        if (payment.studentId == buyer.id)
            payments.append(payment);
    }
    ASSERT_EQ(payments.size(), 1);
    // The payment amount is the proposed price of 6000, and it carries the package's id and paid
    // time.
    EXPECT_EQ(payments.front().amount, 6000);
    EXPECT_EQ(payments.front().purpose, PaymentPurpose::package);
    EXPECT_EQ(payments.front().payerType, PaymentPayerType::individual);
    EXPECT_EQ(payments.front().packageId, std::optional(package.id));
    EXPECT_EQ(payments.front().paidAt, package.paidAt);
    const QDateTime now = m_clock->now();
    // The current-month summary for 16.12.2026 includes the payment dated 10.12.2026, so its
    // income is the package's 6000.
    const FinanceSummary month = FinanceSummaryCalculator::calculate(
        now, FinanceDateRange::forPreset(FinancePeriodPreset::currentMonth, now),
        *controller->workspace());
    EXPECT_EQ(month.income, 6000);
}

// A package sold here pays for the student's lessons as they are given, one each, until it is
// used up; the next lesson is to be paid again.
TEST_F(HomeworkPackageDialogsTest, ASoldPackagePaysForTheLessonsGivenUntilItIsUsedUp)
{
    const Student buyer = student(1500);
    QCoro::Task<> task = openPackage(buyer);
    // A package of two lessons is sold so that three lessons go one past it.
    retype(packageField("package-count"), QStringLiteral("2"));
    click(packageDialog(), "package-save");
    waitForTask(std::move(task));
    ASSERT_EQ(packages().size(), 1);
    const QString packageId = packages().front().id;

    const QDateTime now = m_clock->now();
    // Three lessons on the next three days, each with a price of 1500, are added straight through
    // the controller.
    for (int day = 1; day <= 3; ++day)
        controller->addLesson(buyer.id, now.addDays(day), 60, QString(), 1500);
    QList<Lesson> given;
    for (const Lesson &lesson : controller->workspace()->lessons()) {
        if (lesson.studentId == buyer.id)
            given.append(lesson);
    }
    ASSERT_EQ(given.size(), 3);
    // Sorting by start time marks the lessons completed in the order they are given, which decides
    // which ones the package covers.
    std::sort(given.begin(), given.end(),
              [](const Lesson &a, const Lesson &b) { return a.startsAt < b.startsAt; });
    for (const Lesson &lesson : std::as_const(given))
        controller->updateLessonStatus(lesson.id, LessonStatus::completed);

    const TutorWorkspace &workspace = *controller->workspace();
    // The first two completed lessons are the ones linked to the package and marked as paid from
    // it.
    for (int i = 0; i < 2; ++i) {
        const Lesson &lesson = workspace.lessonById(given[i].id);
        EXPECT_EQ(lesson.packageId, std::optional(packageId)) << i;
        EXPECT_EQ(lesson.paymentStatus, PaymentStatus::inPackage) << i;
    }
    // The third lesson comes after the package is used up, so it has no package and is unpaid.
    const Lesson &third = workspace.lessonById(given[2].id);
    EXPECT_EQ(third.packageId, std::nullopt);
    EXPECT_EQ(third.paymentStatus, PaymentStatus::unpaid);
    const LessonPackage package = packages().front();
    EXPECT_EQ(package.usedLessons, 2);
    // Two used out of two leaves none, and the package's status is finished.
    EXPECT_EQ(package.remainingLessons(), 0);
    EXPECT_EQ(package.status, LessonPackageStatus::finished);
}

TEST_F(HomeworkPackageDialogsTest, NumbersThatAreNotWholeOrBelowOneAreRefused)
{
    struct Case
    {
        const char *count;
        const char *price;
        const char *countError;
        const char *priceError;
    };
    // Each row gives the typed count and price and the error expected under each field, an empty
    // string meaning none; 2.5, 12,5, words, blanks, zero and negatives are all refused, and the
    // last row refuses both fields at once.
    const Case cases[] = {
        {"0", "6000", "Введите количество", ""},
        {"-2", "6000", "Введите количество", ""},
        {"2.5", "6000", "Введите количество", ""},
        {"четыре", "6000", "Введите количество", ""},
        {"", "6000", "Введите количество", ""},
        {"4", "", "", "Введите стоимость"},
        {"4", "12,5", "", "Введите стоимость"},
        {"4", "-100", "", "Введите стоимость"},
        {"0", "0", "Введите количество", "Введите стоимость"},
    };
    QCoro::Task<> task = openPackage(student(1500));
    // One dialog serves every case, so each row also checks that errors from the row before are
    // cleared by retyping.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.count) + " / " + c.price);
        retype(packageField("package-count"), utf8(c.count));
        retype(packageField("package-price"), utf8(c.price));
        click(packageDialog(), "package-save");
        // A refused save leaves the dialog open, which the checks below need.
        ASSERT_NE(packageDialog(), nullptr);
        EXPECT_EQ(errorOf(packageField("package-count")), utf8(c.countError));
        EXPECT_EQ(descriptionOf(packageField("package-count")), utf8(c.countError));
        EXPECT_EQ(errorOf(packageField("package-price")), utf8(c.priceError));
        EXPECT_EQ(descriptionOf(packageField("package-price")), utf8(c.priceError));
    }
    EXPECT_TRUE(packages().isEmpty());
    click(packageDialog(), "package-cancel");
    waitForTask(std::move(task));
    EXPECT_TRUE(packages().isEmpty());
}

TEST_F(HomeworkPackageDialogsTest, ARefusedSaleKeepsTheDialogOpenWithItsValues)
{
    QCoro::Task<> task = openPackage(student(1500));
    // Every write that inserts a payment now fails, so the sale is refused after the form has
    // passed its own checks.
    failWrites("INSERT ON payments");
    retype(packageField("package-title"), utf8("Осень"));
    retype(packageField("package-count"), QStringLiteral("10"));
    click(packageDialog(), "package-save");

    ASSERT_NE(packageDialog(), nullptr);
    auto *error = child<QLabel>(packageDialog(), "package-error");
    EXPECT_TRUE(error->isVisible());
    // The error label's text begins with the fixed save-failure prefix, and its accessible
    // description repeats the whole text.
    EXPECT_TRUE(error->text().startsWith(utf8("Не удалось сохранить: ")))
        << error->text().toStdString();
    EXPECT_EQ(descriptionOf(error), error->text());
    EXPECT_EQ(packageField("package-title")->text(), utf8("Осень"));
    EXPECT_EQ(packageField("package-count")->text(), QStringLiteral("10"));
    // The price field still shows the proposed 6000 from the default price of 1500.
    EXPECT_EQ(packageField("package-price")->text(), QStringLiteral("6000"));
    // The package went back with its payment.
    EXPECT_EQ(count("SELECT COUNT(*) FROM lesson_packages"), 0);

    // Once the store takes it, the same values are saved and the dialog closes.
    exec("DROP TRIGGER fail_next");
    // The second Save sends the same values still in the fields, with no retyping.
    click(packageDialog(), "package-save");
    waitForTask(std::move(task));
    ASSERT_EQ(packages().size(), 1);
    EXPECT_EQ(packages().front().title, utf8("Осень"));
    EXPECT_EQ(packages().front().totalLessons, 10);
}

TEST_F(HomeworkPackageDialogsTest, ANewAssignmentIsDueThreeDaysOnAtTheSameClockTime)
{
    struct Case
    {
        QDateTime openedAt;
        const char *shown;
        QDate stored;
    };
    // Each row sets the opening time and gives the shown and stored due day; 22:00 and 00:05 sit
    // near the day's ends, and 30.12.2026 + 3 days crosses into 2027.
    const Case cases[] = {
        {QDateTime(QDate(2026, 12, 16), QTime(22, 0)), "Срок: 19.12.2026", QDate(2026, 12, 19)},
        {QDateTime(QDate(2026, 12, 30), QTime(0, 5)), "Срок: 02.01.2027", QDate(2027, 1, 2)},
    };
    const Student pupil = student(1500);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown);
        // The clock is set before the dialog opens because the due day is worked out when the
        // dialog opens.
        m_clock->set(c.openedAt);
        QCoro::Task<> task = openNewHomework(pupil);
        DialogFrame *form = homeworkDialog();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), utf8("Новое задание"));
        EXPECT_EQ(form->focusWidget(), homeworkText());
        EXPECT_EQ(homeworkText()->toPlainText(), QString());
        EXPECT_EQ(button(form, "homework-due")->text(), utf8(c.shown));
        typeHomework(utf8("  Решить №5  "));
        click(form, "homework-save");
        waitForTask(std::move(task));
        // The text goes as typed; the store trims it.
        EXPECT_EQ(handedText, utf8("  Решить №5  "));
        ASSERT_FALSE(homeworks().isEmpty());
        const Homework added = homeworks().back();
        EXPECT_EQ(added.text, utf8("Решить №5"));
        EXPECT_EQ(added.dueDate, c.stored);
        EXPECT_EQ(added.studentId, pupil.id);
        // The case's assignment is archived through the controller before the next case opens a
        // new dialog.
        controller->archiveHomework(added.id);
    }
}

TEST_F(HomeworkPackageDialogsTest, AnAssignmentOfBlanksIsRefusedAndAPickedDayIsStored)
{
    QCoro::Task<> task = openNewHomework(student(1500));
    // Empty text, spaces only, and newlines with spaces are each refused with the same message.
    for (const char *text : {"", "   ", "\n \n"}) {
        SCOPED_TRACE(text);
        // setPlainText puts the text in directly, with no key input.
        homeworkText()->setPlainText(utf8(text));
        click(homeworkDialog(), "homework-save");
        ASSERT_NE(homeworkDialog(), nullptr);
        EXPECT_EQ(homeworkError(), utf8("Введите текст задания"));
        EXPECT_EQ(descriptionOf(homeworkText()), utf8("Введите текст задания"));
    }
    EXPECT_TRUE(homeworks().isEmpty());

    typeHomework(utf8("Эссе"));
    // Typing real text clears the error and its description even before Save is pressed again.
    EXPECT_EQ(homeworkError(), QString());
    EXPECT_EQ(descriptionOf(homeworkText()), QString());
    pickDay(button(homeworkDialog(), "homework-due"), QDate(2026, 12, 24));
    EXPECT_EQ(button(homeworkDialog(), "homework-due")->text(), utf8("Срок: 24.12.2026"));
    click(homeworkDialog(), "homework-save");
    waitForTask(std::move(task));
    ASSERT_EQ(homeworks().size(), 1);
    EXPECT_EQ(homeworks().front().text, utf8("Эссе"));
    EXPECT_EQ(homeworks().front().dueDate, QDate(2026, 12, 24));
}

TEST_F(HomeworkPackageDialogsTest, EditingAnAssignmentStoresTheNewTextAndDate)
{
    // The stored assignment has the text and the due day 18.12.2026 that the dialog is expected to
    // show.
    const Homework homework = storedHomework(student(1500));
    QCoro::Task<> task = openEditHomework(homework);
    DialogFrame *form = homeworkDialog();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), utf8("Редактировать задание"));
    EXPECT_EQ(homeworkText()->toPlainText(), utf8("Прочитать §4"));
    EXPECT_EQ(button(form, "homework-due")->text(), utf8("Срок: 18.12.2026"));

    typeHomework(utf8("Прочитать §5 и §6"));
    pickDay(button(form, "homework-due"), QDate(2026, 12, 21));
    click(form, "homework-save");
    waitForTask(std::move(task));
    ASSERT_EQ(homeworks().size(), 1);
    // The same id with new text and a new day shows that the edit changed the stored assignment
    // and added none.
    EXPECT_EQ(homeworks().front().id, homework.id);
    EXPECT_EQ(homeworks().front().text, utf8("Прочитать §5 и §6"));
    EXPECT_EQ(homeworks().front().dueDate, QDate(2026, 12, 21));
}

TEST_F(HomeworkPackageDialogsTest, ARefusedEditKeepsTheDialogOpenAndCancelChangesNothing)
{
    const Homework homework = storedHomework(student(1500));
    QCoro::Task<> task = openEditHomework(homework);
    // Every update of an assignment now fails, so the edit is refused when it is saved.
    failWrites("UPDATE ON homeworks");
    typeHomework(utf8("Новый текст"));
    click(homeworkDialog(), "homework-save");
    ASSERT_NE(homeworkDialog(), nullptr);
    auto *error = child<QLabel>(homeworkDialog(), "homework-error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().startsWith(utf8("Не удалось сохранить: ")))
        << error->text().toStdString();
    EXPECT_EQ(descriptionOf(error), error->text());
    EXPECT_EQ(homeworkText()->toPlainText(), utf8("Новый текст"));

    // Cancel after a refused save closes the dialog, and the stored text stays as it was.
    click(homeworkDialog(), "homework-cancel");
    waitForTask(std::move(task));
    EXPECT_EQ(homeworkDialog(), nullptr);
    ASSERT_EQ(homeworks().size(), 1);
    EXPECT_EQ(homeworks().front().text, utf8("Прочитать §4"));
}

TEST_F(HomeworkPackageDialogsTest, TheFormsTakeTheStudentFormsSize)
{
    // Window width and the form width expected for it: 700 and 420 give forms 64 px narrower,
    // while 1000 gives 672.
    const std::pair<int, int> cases[] = {{1000, 672}, {700, 636}, {420, 356}};
    const Student pupil = student(1500);
    for (const auto &[windowWidth, formWidth] : cases) {
        SCOPED_TRACE(windowWidth);
        window->resize(windowWidth, 700);
        settle();
        QCoro::Task<> package = openPackage(pupil);
        ASSERT_NE(packageDialog(), nullptr);
        EXPECT_EQ(packageDialog()->width(), formWidth);
        // Each form must fit within the window's 700 px height less 160, and its scroll bar must
        // have no range.
        EXPECT_LE(packageDialog()->height(), 700 - 160);
        // The form fits: its body has nothing to scroll.
        settle();
        EXPECT_EQ(packageDialog()->findChild<QScrollArea *>()->verticalScrollBar()->maximum(), 0);
        click(packageDialog(), "package-cancel");
        waitForTask(std::move(package));
        // The assignment form is checked at the same window width as the package form, after the
        // package task has finished.
        QCoro::Task<> homework = openNewHomework(pupil);
        ASSERT_NE(homeworkDialog(), nullptr);
        EXPECT_EQ(homeworkDialog()->width(), formWidth);
        EXPECT_LE(homeworkDialog()->height(), 700 - 160);
        EXPECT_EQ(homeworkDialog()->findChild<QScrollArea *>()->verticalScrollBar()->maximum(), 0);
        click(homeworkDialog(), "homework-cancel");
        waitForTask(std::move(homework));
    }
}

TEST_F(HomeworkPackageDialogsTest, TabGoesDownTheFormToTheButtonsAndEveryControlHasAName)
{
    const Student pupil = student(1500);
    struct Case
    {
        const char *dialog;
        QStringList chain;
    };
    // Each chain lists, in Tab order, the focused widget's object name and its accessible name;
    // the dates come from the clock at 16.12.2026, sixty days on for the package and three days on
    // for the assignment.
    const Case cases[] = {
        {"package-dialog",
         {utf8("package-title: Название"), utf8("package-count: Количество занятий"),
          utf8("package-price: Стоимость"), utf8("package-paid: Оплата: 16.12.2026"),
          utf8("package-valid: До: 14.02.2027"), utf8("package-cancel: Отмена"),
          utf8("package-save: Сохранить")}},
        {"homework-dialog",
         {utf8("homework-text: Задание"), utf8("homework-due: Срок: 19.12.2026"),
          utf8("homework-cancel: Отмена"), utf8("homework-save: Сохранить")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dialog);
        QCoro::Task<> task =
            QByteArray(c.dialog) == "package-dialog" ? openPackage(pupil) : openNewHomework(pupil);
        ASSERT_NE(dialog(c.dialog), nullptr);
        QStringList chain;
        // The first entry is the widget that has focus when the dialog opens, and each Tab moves
        // to the next; exactly as many steps are taken as the row lists.
        for (qsizetype i = 0; i < c.chain.size(); ++i) {
            QWidget *focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            chain.append(focused->objectName() + QStringLiteral(": ")
                         + QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        EXPECT_EQ(chain, c.chain);
        // Escape closes the dialog without saving, which lets the task finish and keeps both lists
        // empty.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        settle();
        waitForTask(std::move(task));
    }
    EXPECT_TRUE(packages().isEmpty());
    EXPECT_TRUE(homeworks().isEmpty());
}

TEST_F(HomeworkPackageDialogsTest, TheDateButtonsPickFrom2020To2035)
{
    QCoro::Task<> task = openPackage(student(1500));
    for (const char *name : {"package-paid", "package-valid"}) {
        SCOPED_TRACE(name);
        QTest::mouseClick(button(packageDialog(), name), Qt::LeftButton);
        auto *picker = qobject_cast<DatePicker *>(QApplication::activePopupWidget());
        ASSERT_NE(picker, nullptr);
        // One hundred PageUp presses go well past the start of the range, so the cursor ends at
        // the earliest day allowed, 01.01.2020.
        for (int i = 0; i < 100; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        EXPECT_EQ(picker->cursorDate(), QDate(2020, 1, 1));
        // Two hundred PageDown presses from 2020 go past the end of the range, so the cursor ends
        // at 01.01.2035.
        for (int i = 0; i < 200; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        EXPECT_EQ(picker->cursorDate(), QDate(2035, 1, 1));
        // Enter picks the cursor's day and closes the picker, so both buttons end on 01.01.2035.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settle();
    }
    EXPECT_EQ(button(packageDialog(), "package-paid")->text(), utf8("Оплата: 01.01.2035"));
    EXPECT_EQ(button(packageDialog(), "package-valid")->text(), utf8("До: 01.01.2035"));
    click(packageDialog(), "package-save");
    waitForTask(std::move(task));
    ASSERT_EQ(packages().size(), 1);
    // The picked paid day is stored at midnight, as with a day picked by mouse.
    EXPECT_EQ(packages().front().paidAt, QDateTime(QDate(2035, 1, 1), QTime(0, 0)));
    EXPECT_EQ(packages().front().validUntil, QDate(2035, 1, 1));
}

} // namespace
} // namespace kalinor::test

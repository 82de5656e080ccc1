/*
 * Drives the expense dialog through its widgets over a real workspace controller and checks both
 * what it shows and what it stores. open() starts showExpenseDialog as a coroutine task. Its save
 * callback first snapshots the save and cancel buttons into buttonsWhileSaving, then adds or
 * updates through the controller. Tests act on the form through the helpers and hand the task to
 * waitForTask once the form is saved or cancelled. stored() seeds an expense to edit, and
 * expenses() reads back what the controller keeps, so each check compares the form against stored
 * data.
 */
#include "ui/finance/expense_dialog.h"

#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/select_field.h"
#include "ui/kit/theme.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

namespace kalinor::test {
namespace {

// The expense form over a real controller on a temporary database: the save operation adds or
// updates through the controller as the finance page does.
class ExpenseDialogTest : public DialogScreenTest
{
protected:
    // Returns the task still running, after settle(), so the dialog is already shown and findable
    // when the test goes on. The caller finishes it by saving or cancelling and then waiting on
    // it.
    QCoro::Task<> open(const std::optional<Expense> &expense = std::nullopt)
    {
        ExpenseDialogInputs inputs;
        inputs.clock = m_clock;
        inputs.expense = expense;
        // The id is captured by value. An empty id, when no expense was given, makes the callback
        // add rather than update.
        const QString id = expense ? expense->id : QString();
        inputs.save = [this, id](const ExpenseDraftValues &values) {
            auto *save = child<QPushButton>(dialog(), "expense-save");
            // Recorded inside the callback, while the dialog awaits the save, so tests can check
            // the busy label and the disabled buttons. It stays empty whenever validation refuses
            // the form and the callback never runs.
            buttonsWhileSaving = {save->text(), save->isEnabled(),
                                  child<QPushButton>(dialog(), "expense-cancel")->isEnabled()};
            if (id.isEmpty()) {
                controller->addExpense(values.amount, values.spentAt, values.category,
                                       values.comment);
            } else {
                controller->updateExpense(id, values.amount, values.spentAt, values.category,
                                          values.comment);
            }
        };
        QCoro::Task<> task = showExpenseDialog(window.get(), inputs);
        settle();
        return task;
    }

    DialogFrame *dialog() const
    {
        // Only a visible frame counts, since a frame of an earlier dialog may still be a child of
        // the window after it closed. Returns null when no form is open.
        for (auto *frame : window->findChildren<DialogFrame *>(QStringLiteral("expense-dialog"))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }

    QLineEdit *field(const char *name) const { return edit(dialog(), name); }
    SelectField *category() const { return child<SelectField>(dialog(), "expense-category"); }

    void save()
    {
        QTest::mouseClick(child<QPushButton>(dialog(), "expense-save"), Qt::LeftButton);
        settle();
    }

    // Seeds an expense with the given category, a fixed afternoon time and a fixed comment, then
    // finds it by category. Each call within one test therefore needs a category not used before.
    // The default amount is 2500.
    Expense stored(const char *category, qint64 amount = 2500)
    {
        controller->addExpense(amount, QDateTime(QDate(2026, 11, 20), QTime(14, 0)), utf8(category),
                               utf8("курс"));
        for (const Expense &expense : controller->workspace()->expenses()) {
            if (expense.category == utf8(category))
                return expense;
        }
        // A non-fatal failure: an empty Expense comes back, so the test continues and fails on its
        // later checks.
        ADD_FAILURE() << "not stored: " << category;
        return {};
    }

    QList<Expense> expenses() const { return controller->workspace()->expenses(); }

    // Snapshot of the footer while saving: the save button's label and whether save and cancel
    // accept clicks.
    struct ButtonState
    {
        QString saveText;
        bool saveEnabled;
        bool cancelEnabled;
    };

    std::optional<ButtonState> buttonsWhileSaving;
};

TEST_F(ExpenseDialogTest, ANewExpenseStartsFromTheDefaultsAndIsStored)
{
    // The form opens empty on the amount field, with the first of the eight categories chosen, the
    // own-category field hidden and the date of the test clock's day.
    QCoro::Task<> task = open();
    DialogFrame *form = dialog();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), utf8("Новый расход"));
    EXPECT_EQ(form->width(), 720);
    // The frame must leave at least 160 pixels of the window's height free.
    EXPECT_LE(form->height(), window->height() - 160);
    EXPECT_EQ(form->focusWidget(), field("expense-amount"));
    EXPECT_EQ(field("expense-amount")->text(), QString());
    EXPECT_EQ(field("expense-amount")->accessibleName(), utf8("Сумма, ₽"));
    ASSERT_EQ(category()->count(), 8);
    EXPECT_EQ(category()->currentText(), utf8("Материалы"));
    EXPECT_EQ(category()->itemText(7), utf8("Другое"));
    EXPECT_FALSE(field("expense-own-category")->isVisible());
    EXPECT_EQ(child<QPlainTextEdit>(form, "expense-comment")->toPlainText(), QString());
    EXPECT_EQ(child<QPushButton>(form, "expense-date")->text(), QStringLiteral("16.12.2026"));

    // The grouped input with a space is read as 1350. The spaces around the comment are dropped on
    // save, as the checks below expect.
    typeText(field("expense-amount"), QStringLiteral("1 350"));
    chooseItem(category(), utf8("Реклама"));
    auto *comment = child<QPlainTextEdit>(form, "expense-comment");
    comment->setFocus();
    typeText(comment, utf8("  объявление  "));
    QTest::mouseClick(child<QPushButton>(form, "expense-date"), Qt::LeftButton);
    // The date button opens a DatePicker as the active popup, and its day buttons are found by
    // object names that carry the date.
    auto *picker = qobject_cast<DatePicker *>(QApplication::activePopupWidget());
    ASSERT_NE(picker, nullptr);
    auto *day = picker->findChild<QAbstractButton *>(QStringLiteral("date-picker-day-2026-12-03"));
    ASSERT_NE(day, nullptr);
    QTest::mouseClick(day, Qt::LeftButton);
    settle();
    save();

    // The wait returns once the dialog has closed after the save callback ran.
    waitForTask(std::move(task));
    ASSERT_TRUE(buttonsWhileSaving.has_value());
    EXPECT_EQ(buttonsWhileSaving->saveText, utf8("Сохранение…"));
    EXPECT_FALSE(buttonsWhileSaving->saveEnabled);
    EXPECT_FALSE(buttonsWhileSaving->cancelEnabled);
    ASSERT_EQ(expenses().size(), 1);
    const Expense &expense = expenses().front();
    EXPECT_EQ(expense.amount, 1350);
    EXPECT_EQ(expense.category, utf8("Реклама"));
    EXPECT_EQ(expense.comment, utf8("объявление"));
    // A date picked from the calendar is stored at midnight of that day.
    EXPECT_EQ(expense.spentAt, QDateTime(QDate(2026, 12, 3), QTime(0, 0)));
}

// Enter in a field never opens the date's calendar: the date button is not the dialog's default.
TEST_F(ExpenseDialogTest, EnterInAFieldDoesNotOpenTheCalendar)
{
    QCoro::Task<> task = open();
    ASSERT_NE(dialog(), nullptr);
    typeText(field("expense-amount"), QStringLiteral("1 350"));
    // Return in the amount field must not trigger the date button, which would open the calendar
    // popup.
    QTest::keyClick(field("expense-amount"), Qt::Key_Return);
    settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_FALSE(child<QPushButton>(dialog(), "expense-date")->isDefault());
    // If a popup opened despite the check, it is closed before the form is rejected.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    dialog()->reject();
    settle();
}

TEST_F(ExpenseDialogTest, AnOwnCategoryOpensUnderOtherAndIsStoredTrimmed)
{
    // A category that is not in the list opens as the last item, with the own-category field
    // showing the stored text.
    const Expense courses = stored("Курсы");
    QCoro::Task<> task = open(courses);
    DialogFrame *form = dialog();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), utf8("Изменить расход"));
    EXPECT_EQ(field("expense-amount")->text(), QStringLiteral("2500"));
    EXPECT_EQ(category()->currentText(), utf8("Другое"));
    EXPECT_TRUE(field("expense-own-category")->isVisible());
    EXPECT_EQ(field("expense-own-category")->text(), utf8("Курсы"));
    EXPECT_EQ(field("expense-own-category")->accessibleName(), utf8("Своя категория"));
    EXPECT_EQ(child<QPlainTextEdit>(form, "expense-comment")->toPlainText(), utf8("курс"));
    EXPECT_EQ(child<QPushButton>(form, "expense-date")->text(), QStringLiteral("20.11.2026"));

    // Leading and trailing spaces of the typed own category are trimmed on save.
    retype(field("expense-own-category"), utf8("  Курсы языка "));
    save();
    waitForTask(std::move(task));
    ASSERT_EQ(expenses().size(), 1);
    EXPECT_EQ(expenses().front().category, utf8("Курсы языка"));
    // Editing keeps the stored time of day, not just the date, since spentAt is compared in full.
    EXPECT_EQ(expenses().front().spentAt, courses.spentAt);

    // A category of the list opens as itself, with no own category.
    const Expense rent = stored("Аренда");
    // The first dialog's task has finished, so the variable can take the second one.
    task = open(rent);
    EXPECT_EQ(category()->currentText(), utf8("Аренда"));
    EXPECT_FALSE(field("expense-own-category")->isVisible());
    QTest::mouseClick(child<QPushButton>(dialog(), "expense-cancel"), Qt::LeftButton);
    waitForTask(std::move(task));
}

TEST_F(ExpenseDialogTest, TabGoesAlongTheRowThenDownAndEveryControlHasAName)
{
    QCoro::Task<> task = open();
    ASSERT_NE(dialog(), nullptr);
    // Choosing the last category makes the own-category field visible, so it joins the tab chain.
    chooseItem(category(), utf8("Другое"));
    field("expense-amount")->setFocus(Qt::TabFocusReason);
    QStringList chain;
    // Seven stops cover every control. Each entry pairs the object name with the accessible name a
    // screen reader would read, and the date button's name includes the shown date.
    for (int i = 0; i < 7; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        chain.append(focused->objectName() + QStringLiteral(": ")
                     + QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(
        chain,
        (QStringList {utf8("expense-amount: Сумма, ₽"), utf8("expense-category: Категория"),
                      utf8("expense-date: Дата: 16.12.2026"),
                      utf8("expense-own-category: Своя категория"),
                      utf8("expense-comment: Комментарий"), utf8("expense-cancel: Отмена"),
                      utf8("expense-save: Сохранить")}));
    QTest::mouseClick(child<QPushButton>(dialog(), "expense-cancel"), Qt::LeftButton);
    waitForTask(std::move(task));
}

TEST_F(ExpenseDialogTest, AFormWithoutAnAmountOrAnOwnCategoryIsRefused)
{
    // Each case gives the amount, category and own category to enter, then the expected messages
    // under the amount and own-category fields. An empty message means no error is shown.
    struct Case
    {
        const char *amount;
        const char *category;
        const char *ownCategory;
        const char *amountError;
        const char *categoryError;
    };
    // Only a whole positive amount passes. Zero, decimals with either separator, negatives and
    // empty text are all refused. Whitespace alone is no own category, and both errors can show at
    // once.
    const Case cases[] = {
        {"0", "Материалы", "", "Введите сумму больше 0", ""},
        {"12.5", "Материалы", "", "Введите сумму больше 0", ""},
        {"12,5", "Аренда", "", "Введите сумму больше 0", ""},
        {"-5", "Аренда", "", "Введите сумму больше 0", ""},
        {"", "Аренда", "", "Введите сумму больше 0", ""},
        {"500", "Другое", "   ", "", "Укажите категорию"},
        {"0", "Другое", "", "Введите сумму больше 0", "Укажите категорию"},
    };
    QCoro::Task<> task = open();
    ASSERT_NE(dialog(), nullptr);
    // The same open form is reused for every case, so each field is retyped rather than left as
    // the previous case set it.
    for (const Case &c : cases) {
        retype(field("expense-amount"), utf8(c.amount));
        chooseItem(category(), utf8(c.category));
        retype(field("expense-own-category"), utf8(c.ownCategory));
        save();
        ASSERT_NE(dialog(), nullptr) << c.amount;
        EXPECT_TRUE(dialog()->isVisible()) << c.amount;
        EXPECT_EQ(errorOf(field("expense-amount")), utf8(c.amountError)) << c.amount;
        // The amount error is also the field's accessible description.
        EXPECT_EQ(descriptionOf(field("expense-amount")), utf8(c.amountError)) << c.amount;
        EXPECT_EQ(errorOf(field("expense-own-category")), utf8(c.categoryError)) << c.amount;
    }
    EXPECT_TRUE(expenses().isEmpty());
    // The save callback never ran, since a refused form does not reach it.
    EXPECT_FALSE(buttonsWhileSaving.has_value());
    QTest::mouseClick(child<QPushButton>(dialog(), "expense-cancel"), Qt::LeftButton);
    waitForTask(std::move(task));
    EXPECT_TRUE(expenses().isEmpty());
}

TEST_F(ExpenseDialogTest, AnExpenseArchivedMeanwhileKeepsTheFormOpenWithTheMessage)
{
    // The expense is archived behind the open form, so the update on save fails as it would for a
    // record that no longer exists.
    const Expense expense = stored("Транспорт");
    QCoro::Task<> task = open(expense);
    ASSERT_NE(dialog(), nullptr);
    controller->archiveExpense(expense.id);

    retype(field("expense-amount"), QStringLiteral("900"));
    save();
    auto *error = child<QLabel>(dialog(), "expense-error");
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_TRUE(error->isVisible());
    // The failure shows the error label with the prefix and the controller's message, and the same
    // text is the label's accessible description.
    EXPECT_EQ(error->text(), utf8("Не удалось сохранить: Расход не найден"));
    EXPECT_EQ(descriptionOf(error), utf8("Не удалось сохранить: Расход не найден"));
    // The typed values stay and the buttons return to their idle state, with focus on save so the
    // user can retry or cancel.
    EXPECT_EQ(field("expense-amount")->text(), QStringLiteral("900"));
    auto *saveButton = child<QPushButton>(dialog(), "expense-save");
    EXPECT_TRUE(saveButton->isEnabled());
    EXPECT_EQ(saveButton->text(), utf8("Сохранить"));
    EXPECT_EQ(dialog()->focusWidget(), saveButton);
    EXPECT_TRUE(child<QPushButton>(dialog(), "expense-cancel")->isEnabled());

    QTest::mouseClick(child<QPushButton>(dialog(), "expense-cancel"), Qt::LeftButton);
    waitForTask(std::move(task));
    // The archived expense is not among the expenses the workspace lists.
    EXPECT_TRUE(expenses().isEmpty());
}

} // namespace
} // namespace kalinor::test

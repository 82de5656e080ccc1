/*
 * Drives the quick student dialog through its widgets as a user would: the name parts split from
 * the search query, the check on the first name, the contact-person switch and the trimmed draft
 * the dialog yields. Each test builds the dialog as a child of a shown fixture window and finds
 * its controls by object name through helpers such as edit and child. Results are read either from
 * draft() or from the task that showQuickStudentDialog returns. The task tests call answer() only
 * after showQuickStudentDialog has returned, because by then the dialog is already open under the
 * window.
 */
#include "store/blocking_wait.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/switch_toggle.h"
#include "ui/students/quick_student_dialog.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kalinor::test {
namespace {

QString utf8(const char *text)
{
    // The test sources hold Cyrillic literals as UTF-8 bytes, so they are decoded explicitly
    // before being compared with widget text.
    return QString::fromUtf8(text);
}

// Clicks the switch on its track, where a user would (at the right end of its row), and lets
// the layout place the fields it shows or hides, as a frame would before the next click.
void clickSwitch(SwitchToggle *toggle)
{
    QTest::mouseClick(toggle, Qt::LeftButton, {},
                      QPoint(toggle->width() - 30, toggle->height() / 2));
    QCoreApplication::processEvents();
}

// The text field around a line edit, with its error line.
TextField *fieldOf(QLineEdit *edit)
{
    // Yields null when the edit's direct parent is not a TextField; callers dereference the result
    // at once, so each edit they pass must sit directly inside its field.
    return qobject_cast<TextField *>(edit->parentWidget());
}

class QuickStudentDialogTest : public ::testing::Test
{
protected:
    QuickStudentDialogTest()
    {
        // The window must be shown, or no child dialog or field would report isVisible() as true.
        window->resize(900, 700);
        window->show();
    }

    // Created anew for each test; destroying it also destroys any dialog still parented to it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

TEST_F(QuickStudentDialogTest, NamePartsArePrefilledFromTheQuery)
{
    struct Case
    {
        const char *query;
        const char *lastName;
        const char *firstName;
        const char *middleName;
    };
    // Traced from the cases: three words go to last, first and middle name; two words go to first
    // name, then last name; one word is the first name; with more words the first two are last and
    // first and the rest, joined by single spaces, is the middle name. Runs of spaces are dropped,
    // and a blank query fills nothing.
    const Case cases[] = {
        {"Иванов Пётр Сергеевич", "Иванов", "Пётр", "Сергеевич"},
        {"Маша", "", "Маша", ""},
        {"  Маша   Иванова ", "Иванова", "Маша", ""},
        {"Анна Мария Луиза фон Шпее", "Анна", "Мария", "Луиза фон Шпее"},
        {"   ", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        QuickStudentDialog dialog(utf8(c.query), window.get());
        EXPECT_EQ(edit(&dialog, "quick-last-name")->text(), utf8(c.lastName));
        EXPECT_EQ(edit(&dialog, "quick-first-name")->text(), utf8(c.firstName));
        EXPECT_EQ(edit(&dialog, "quick-middle-name")->text(), utf8(c.middleName));
        // Whatever the query, the contact starts empty and the contact-person switch starts off.
        EXPECT_EQ(edit(&dialog, "quick-contact")->text(), QString());
        EXPECT_FALSE(child<SwitchToggle>(&dialog, "quick-contact-person")->isChecked());
    }
}

TEST_F(QuickStudentDialogTest, ABlankFirstNameBlocksCreation)
{
    QuickStudentDialog dialog(utf8("Иванов Пётр"), window.get());
    dialog.open();
    QLineEdit *firstName = edit(&dialog, "quick-first-name");
    // Only spaces: the first name counts as blank.
    retype(firstName, utf8("  "));
    // Confirms the two-word split put "Пётр" in the last name, so the first name is the only
    // invalid field.
    ASSERT_EQ(edit(&dialog, "quick-last-name")->text(), utf8("Пётр"));

    QTest::mouseClick(child<QPushButton>(&dialog, "quick-create"), Qt::LeftButton);

    // A blocked creation neither closes nor accepts the dialog, shows the error under the first
    // name, and leaves draft() empty.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(fieldOf(firstName)->error(), utf8("Укажите имя"));
    EXPECT_EQ(dialog.draft(), std::nullopt);

    // Typing a valid name clears the error straight away, before any further click.
    typeText(firstName, utf8("Иван"));
    EXPECT_EQ(fieldOf(firstName)->error(), QString());
    QTest::mouseClick(child<QPushButton>(&dialog, "quick-create"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(QuickStudentDialogTest, TheSwitchShowsTheContactPersonAndTurningItOffResetsTheParty)
{
    QuickStudentDialog dialog(utf8("Маша"), window.get());
    dialog.open();
    auto *toggle = child<SwitchToggle>(&dialog, "quick-contact-person");
    QLineEdit *personFirstName = edit(&dialog, "quick-person-first-name");
    auto *party = child<SegmentedButton>(&dialog, "quick-contract-party");
    // The contact-person fields and the contract party stay hidden until the switch is on.
    EXPECT_FALSE(personFirstName->isVisible());
    EXPECT_FALSE(party->isVisible());

    clickSwitch(toggle);
    ASSERT_TRUE(toggle->isChecked());
    EXPECT_TRUE(personFirstName->isVisible());
    EXPECT_TRUE(party->isVisible());
    EXPECT_EQ(party->currentIndex(), 0);
    typeText(personFirstName, utf8("Ольга"));
    QTest::mouseClick(party->option(1), Qt::LeftButton);
    // Option 1 makes the contact person the contract party.
    ASSERT_EQ(dialog.draft()->contractParty, ContractParty::contactPerson);

    clickSwitch(toggle);

    EXPECT_FALSE(personFirstName->isVisible());
    // Turning the switch off puts the party back at index 0, so the draft names the student as the
    // party.
    EXPECT_EQ(party->currentIndex(), 0);
    const std::optional<QuickStudentDraft> draft = dialog.draft();
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->contractParty, ContractParty::student);
    // What was typed before the switch went off is kept.
    EXPECT_EQ(draft->contactPersonFirstName, utf8("Ольга"));
    // With only a first name, the composed name is just that part, with no stray spaces.
    EXPECT_EQ(draft->contactPersonName, utf8("Ольга"));
}

// Fills the dialog that `showQuickStudentDialog` opened and presses `button`.
void answer(QWidget *window, const char *button)
{
    // The dialog is found as a child of the window; a failed ASSERT here ends only this helper.
    auto *dialog = window->findChild<QuickStudentDialog *>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    // The padding on every value is there to show that the draft trims it.
    typeText(edit(dialog, "quick-contact"), utf8("  +7 900 123-45-67 "));
    // The switch goes on first, because the contact-person fields are hidden until then.
    clickSwitch(child<SwitchToggle>(dialog, "quick-contact-person"));
    typeText(edit(dialog, "quick-person-last-name"), utf8(" Петрова "));
    typeText(edit(dialog, "quick-person-first-name"), utf8("Ольга  "));
    typeText(edit(dialog, "quick-person-middle-name"), utf8(" Ивановна"));
    typeText(edit(dialog, "quick-person-role"), utf8(" мама "));
    typeText(edit(dialog, "quick-person-phone"), utf8(" +7 911 "));
    QTest::mouseClick(child<SegmentedButton>(dialog, "quick-contract-party")->option(1),
                      Qt::LeftButton);
    // The caller picks the button, so the same answers are given before create, cancel or close.
    QTest::mouseClick(child<QAbstractButton>(dialog, button), Qt::LeftButton);
}

TEST_F(QuickStudentDialogTest, CreatingYieldsTheTrimmedDraftWithTheComposedContactPersonName)
{
    QCoro::Task<std::optional<QuickStudentDraft>> task =
        showQuickStudentDialog(window.get(), utf8("  Петров   Иван "));
    answer(window.get(), "quick-create");

    const std::optional<QuickStudentDraft> draft = waitForTask(std::move(task));

    // From "  Петров   Иван " the two-word rule gives "Петров" as the first name and "Иван" as the
    // last name. Every value is trimmed, and the person's name joins last, first and middle name
    // with single spaces.
    QuickStudentDraft expected;
    expected.lastName = utf8("Иван");
    expected.firstName = utf8("Петров");
    expected.contact = utf8("+7 900 123-45-67");
    expected.contactPersonName = utf8("Петрова Ольга Ивановна");
    expected.contactPersonLastName = utf8("Петрова");
    expected.contactPersonFirstName = utf8("Ольга");
    expected.contactPersonMiddleName = utf8("Ивановна");
    expected.contactPersonRole = utf8("мама");
    expected.contactPersonPhone = utf8("+7 911");
    expected.contractParty = ContractParty::contactPerson;
    ASSERT_TRUE(draft);
    EXPECT_EQ(*draft, expected);
    // The display name puts the last name before the first name.
    EXPECT_EQ(draft->displayName(), utf8("Иван Петров"));
}

TEST_F(QuickStudentDialogTest, ClosingWithoutCreatingYieldsNothing)
{
    // Both the cancel button and the window's close button give up the draft.
    for (const char *button : {"quick-cancel", "dialog-close"}) {
        SCOPED_TRACE(button);
        QCoro::Task<std::optional<QuickStudentDraft>> task =
            showQuickStudentDialog(window.get(), utf8("Маша"));
        QPointer<QuickStudentDialog> dialog = window->findChild<QuickStudentDialog *>();
        answer(window.get(), button);

        EXPECT_EQ(waitForTask(std::move(task)), std::nullopt);
        // Runs the pending deleteLater events so the dialog's deletion can be observed here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

} // namespace
} // namespace kalinor::test

/*
 * Tests for StudentFormDialog and the helpers that open it or create students:
 * showAddStudentDialog, showEditStudentDialog and createStudentForLesson. StudentFormTest opens
 * dialogs over a plain shown window and records each draft handed to the save callback, so it
 * checks the form itself: how fields parse, how a whole name is split, and what happens on refusal
 * and on failure. StudentDialogsStoreTest runs the helpers against a real WorkspaceController,
 * finds the dialog they open as a child of the window, fills and saves it, then waits on the
 * returned task and reads back what was stored. Fields and buttons are found by object name, so
 * renaming one in the dialog breaks these lookups.
 */
#include "store/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/select_field.h"
#include "ui/students/student_dialogs.h"
#include "widget_input.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kalinor::test {
namespace {

// Shorthand used throughout: enters UTF-8 text into the line edit that has the given object name.
void type(QWidget *dialog, const char *name, const char *text)
{
    typeText(edit(dialog, name), utf8(text));
}

// Clicks the button named "student-save", which is the only path these tests use to submit the
// form.
void clickSave(QWidget *dialog)
{
    QTest::mouseClick(child<QPushButton>(dialog, "student-save"), Qt::LeftButton);
}

// Every field of a draft, one "name=value" line each, so that a mismatch names the field.
QStringList lines(const StudentDraft &draft)
{
    // defaultPrice is printed with arg, and the two enums go through toStoredName, so every field
    // compares as text. Comparing the lists lets gtest show the exact line that differs.
    return {
        QStringLiteral("name=") + draft.name,
        QStringLiteral("lastName=") + draft.lastName,
        QStringLiteral("firstName=") + draft.firstName,
        QStringLiteral("middleName=") + draft.middleName,
        QStringLiteral("contact=") + draft.contact,
        QStringLiteral("subject=") + draft.subject,
        QStringLiteral("defaultPrice=%1").arg(draft.defaultPrice),
        QStringLiteral("note=") + draft.note,
        QStringLiteral("status=") + toStoredName(draft.status),
        QStringLiteral("contactPersonName=") + draft.contactPersonName,
        QStringLiteral("contactPersonLastName=") + draft.contactPersonLastName,
        QStringLiteral("contactPersonFirstName=") + draft.contactPersonFirstName,
        QStringLiteral("contactPersonMiddleName=") + draft.contactPersonMiddleName,
        QStringLiteral("contactPersonRole=") + draft.contactPersonRole,
        QStringLiteral("contactPersonPhone=") + draft.contactPersonPhone,
        QStringLiteral("contractParty=") + toStoredName(draft.contractParty),
    };
}

// A shown window to open the dialogs over, and the drafts their save action received.
class StudentFormTest : public ::testing::Test
{
protected:
    // The window is shown so that dialogs parented to it can become visible, which several tests
    // check.
    StudentFormTest()
    {
        window->resize(1000, 900);
        window->show();
    }

    // The returned callback captures this and appends drafts in the order they are saved; an empty
    // saved list means the callback was never reached.
    std::function<void(const StudentDraft &)> recordSaves()
    {
        return [this](const StudentDraft &draft) {
            saved.append(draft);
        };
    }

    // The default member initializer creates the window before the constructor body resizes and
    // shows it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QList<StudentDraft> saved;
};

TEST_F(StudentFormTest, SavingANewStudentHandsOverTheFormAsTyped)
{
    // With std::nullopt the dialog creates a new student: the title is "Новый ученик", there is no
    // status field, and the contract party starts at "Учеником".
    StudentFormDialog dialog(recordSaves(), std::nullopt, window.get());
    dialog.open();
    EXPECT_EQ(child<QLabel>(&dialog, "dialog-title")->text(), utf8("Новый ученик"));
    EXPECT_EQ(dialog.findChild<SelectField *>(QStringLiteral("student-status")), nullptr);
    auto *party = child<SelectField>(&dialog, "student-contract-party");
    EXPECT_EQ(party->currentText(), utf8("Учеником"));

    // Spaces are typed on purpose. The expected draft keeps each name part exactly as typed ("
    // Орлова "), but the composed name is "Орлова Анна", price " 1800 " parses to 1800, and the
    // contact person's three parts compose "Орлова Ольга Петровна".
    type(&dialog, "student-last-name", " Орлова ");
    type(&dialog, "student-first-name", "Анна ");
    type(&dialog, "student-subject", "Математика");
    type(&dialog, "student-contact", "@orlova");
    type(&dialog, "student-price", " 1800 ");
    type(&dialog, "student-person-last-name", "Орлова");
    type(&dialog, "student-person-first-name", " Ольга");
    type(&dialog, "student-person-middle-name", "Петровна");
    type(&dialog, "student-person-role", "мама");
    type(&dialog, "student-person-contact", "+7 900 000-00-00");
    chooseItem(party, utf8("Контактным лицом"));
    typeText(child<QPlainTextEdit>(&dialog, "student-note"), utf8("Готовится к ОГЭ"));
    clickSave(&dialog);

    StudentDraft expected;
    expected.name = utf8("Орлова Анна");
    expected.lastName = utf8(" Орлова ");
    expected.firstName = utf8("Анна ");
    expected.subject = utf8("Математика");
    expected.contact = utf8("@orlova");
    expected.defaultPrice = 1800;
    expected.note = utf8("Готовится к ОГЭ");
    expected.contactPersonName = utf8("Орлова Ольга Петровна");
    expected.contactPersonLastName = utf8("Орлова");
    expected.contactPersonFirstName = utf8(" Ольга");
    expected.contactPersonMiddleName = utf8("Петровна");
    expected.contactPersonRole = utf8("мама");
    expected.contactPersonPhone = utf8("+7 900 000-00-00");
    expected.contractParty = ContractParty::contactPerson;
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(lines(saved.front()), lines(expected));
    // After a successful save the dialog is accepted and hidden.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(StudentFormTest, ThePriceIsAWholeNumberOrZero)
{
    // Only a plain integer counts, with surrounding spaces allowed. An inner space ("1 500"), a
    // decimal ("12.5"), words and the empty string all give 0 rather than refusing the draft.
    const std::pair<const char *, qint64> cases[] = {
        {"", 0}, {" 2500 ", 2500}, {"полторы тысячи", 0}, {"1 500", 0}, {"12.5", 0}, {"0", 0},
    };
    StudentFormDialog dialog(recordSaves(), std::nullopt, window.get());
    // A first name is filled in so that draft() is not refused for a blank first name; only the
    // price varies between cases.
    type(&dialog, "student-first-name", "Анна");
    for (const auto &[text, price] : cases) {
        SCOPED_TRACE(text);
        // setText replaces the previous case's value outright, so no earlier text is left in the
        // field.
        edit(&dialog, "student-price")->setText(utf8(text));
        const std::optional<StudentDraft> draft = dialog.draft();
        ASSERT_TRUE(draft);
        EXPECT_EQ(draft->defaultPrice, price);
    }
}

TEST_F(StudentFormTest, ABlankFirstNameIsRefused)
{
    StudentFormDialog dialog(recordSaves(), std::nullopt, window.get());
    dialog.open();
    type(&dialog, "student-last-name", "Орлова");
    // Spaces alone count as blank: nothing is saved, the dialog stays open, and only the
    // first-name field shows an error.
    type(&dialog, "student-first-name", "   ");

    clickSave(&dialog);

    EXPECT_TRUE(saved.isEmpty());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(errorOf(edit(&dialog, "student-first-name")), utf8("Введите имя"));
    EXPECT_EQ(errorOf(edit(&dialog, "student-last-name")), QString());
}

TEST_F(StudentFormTest, AFailedSaveIsShownAndTheDialogStaysOpen)
{
    int attempts = 0;
    // The callback throws InvalidArgument. The dialog shows the message in "student-error", stays
    // open with result Rejected and keeps the typed text; attempts == 1 shows that one click makes
    // one call.
    StudentFormDialog dialog(
        [&attempts](const StudentDraft &) {
            ++attempts;
            throw InvalidArgument(utf8("Ученик не найден"));
        },
        std::nullopt, window.get());
    dialog.open();
    type(&dialog, "student-first-name", "Анна");

    clickSave(&dialog);

    EXPECT_EQ(attempts, 1);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    auto *error = child<QLabel>(&dialog, "student-error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), utf8("Ученик не найден"));
    EXPECT_EQ(edit(&dialog, "student-first-name")->text(), utf8("Анна"));
}

TEST_F(StudentFormTest, TheEditFormSplitsANameStoredWhole)
{
    // expected holds last, first and middle name. The same stored values are given to both the
    // student and the contact person, so both rows of fields must show the same split.
    struct Case
    {
        const char *name;
        const char *lastName;
        const char *firstName;
        const char *middleName;
        const char *expected[3];
    };
    // Splitting rule: three words become last, first and middle; with two words the second becomes
    // the last name ("Иван Петров" gives Петров, Иван); a single word becomes the first name.
    const Case cases[] = {
        {"Петров Иван Сергеевич", "", "", "", {"Петров", "Иван", "Сергеевич"}},
        {"Иван Петров", "", "", "", {"Петров", "Иван", ""}},
        {"Иван", "", "", "", {"", "Иван", ""}},
        // stored parts win over the composed name, even when one is all there is
        {"Петров Иван", "Сидоров", "", "", {"Сидоров", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Student student;
        student.id = QStringLiteral("student-1");
        student.name = utf8(c.name);
        student.lastName = utf8(c.lastName);
        student.firstName = utf8(c.firstName);
        student.middleName = utf8(c.middleName);
        student.contactPersonName = utf8(c.name);
        student.contactPersonLastName = utf8(c.lastName);
        student.contactPersonFirstName = utf8(c.firstName);
        student.contactPersonMiddleName = utf8(c.middleName);
        StudentFormDialog dialog(recordSaves(), student, window.get());
        const char *fields[] = {"student-last-name", "student-first-name", "student-middle-name"};
        const char *personFields[] = {"student-person-last-name", "student-person-first-name",
                                      "student-person-middle-name"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(edit(&dialog, fields[i])->text(), utf8(c.expected[i])) << fields[i];
            EXPECT_EQ(edit(&dialog, personFields[i])->text(), utf8(c.expected[i]))
                << personFields[i];
        }
    }
}

TEST_F(StudentFormTest, TheEditFormStartsFromTheStudentAndSavesTheChosenStatus)
{
    // A paused student whose contact person has only a first name, so the saved contact name must
    // be composed from that part alone.
    Student student;
    student.id = QStringLiteral("student-7");
    student.name = utf8("Белов Пётр");
    student.lastName = utf8("Белов");
    student.firstName = utf8("Пётр");
    student.contact = utf8("@belov");
    student.subject = utf8("Физика");
    student.defaultPrice = 2000;
    student.note = utf8("по средам");
    student.status = StudentStatus::paused;
    student.contactPersonFirstName = utf8("Ирина");
    student.contactPersonRole = utf8("мама");
    student.contactPersonPhone = utf8("+7 911");
    student.contractParty = ContractParty::contactPerson;
    StudentFormDialog dialog(recordSaves(), student, window.get());
    dialog.open();
    EXPECT_EQ(child<QLabel>(&dialog, "dialog-title")->text(), utf8("Редактировать ученика"));
    EXPECT_EQ(edit(&dialog, "student-price")->text(), QStringLiteral("2000"));
    EXPECT_EQ(edit(&dialog, "student-contact")->text(), utf8("@belov"));
    EXPECT_EQ(edit(&dialog, "student-subject")->text(), utf8("Физика"));
    EXPECT_EQ(edit(&dialog, "student-person-role")->text(), utf8("мама"));
    EXPECT_EQ(edit(&dialog, "student-person-contact")->text(), utf8("+7 911"));
    EXPECT_EQ(child<QPlainTextEdit>(&dialog, "student-note")->toPlainText(), utf8("по средам"));
    EXPECT_EQ(child<SelectField>(&dialog, "student-contract-party")->currentText(),
              utf8("Контактным лицом"));
    auto *status = child<SelectField>(&dialog, "student-status");
    // In edit mode the status select exists with three entries and starts at the stored status,
    // "Пауза".
    ASSERT_EQ(status->count(), 3);
    EXPECT_EQ(status->currentText(), utf8("Пауза"));

    chooseItem(status, utf8("Архив"));
    clickSave(&dialog);

    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.front().status, StudentStatus::archived);
    // The name is recomposed from the parts as "Белов Пётр", and the contact person name from its
    // lone part as "Ирина".
    EXPECT_EQ(saved.front().name, utf8("Белов Пётр"));
    EXPECT_EQ(saved.front().contactPersonName, utf8("Ирина"));
    EXPECT_EQ(saved.front().defaultPrice, 2000);
    EXPECT_EQ(saved.front().contractParty, ContractParty::contactPerson);
}

// The dialogs and the lesson shortcut against a real controller on a temporary database.
class StudentDialogsStoreTest : public StoreTest
{
protected:
    // Same controller setup as the shell tests. The window is shown because the show* helpers open
    // the dialog over it, and openDialog requires the dialog to be visible.
    void SetUp() override
    {
        controller =
            std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), m_clock),
                                                  std::make_shared<NoNotifications>(), m_clock);
        window->resize(1000, 900);
        window->show();
    }

    // EXPECT is used rather than ASSERT because the helper returns a value; callers then ASSERT_NE
    // the result before using it.
    StudentFormDialog *openDialog() const
    {
        auto *dialog = window->findChild<StudentFormDialog *>();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }

    std::unique_ptr<WorkspaceController> controller;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

TEST_F(StudentDialogsStoreTest, TheNewStudentDialogStoresAnActiveStudent)
{
    // The task is created first and the dialog is driven while it waits; waitForTask after saving
    // blocks until the student is stored.
    QCoro::Task<> task = showAddStudentDialog(window.get(), *controller);
    StudentFormDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    type(dialog, "student-last-name", "Орлова ");
    type(dialog, "student-first-name", " Анна");
    type(dialog, "student-price", "1800");
    clickSave(dialog);
    waitForTask(std::move(task));

    ASSERT_EQ(controller->workspace()->students().size(), 1);
    const Student &stored = controller->workspace()->students().front();
    // The stored parts are trimmed ("Орлова " becomes "Орлова"), unlike the draft, which keeps
    // them as typed; a new student is stored as active.
    EXPECT_EQ(stored.name, utf8("Орлова Анна"));
    EXPECT_EQ(stored.lastName, utf8("Орлова"));
    EXPECT_EQ(stored.firstName, utf8("Анна"));
    EXPECT_EQ(stored.defaultPrice, 1800);
    EXPECT_EQ(stored.status, StudentStatus::active);
}

TEST_F(StudentDialogsStoreTest, EditingAnOlderStudentStoresTheSplitNameAndStatus)
{
    // studentNamed stores only the whole name, so lastName is empty (asserted below). The edit
    // dialog splits the name, and saving stores the parts alongside the unchanged whole name.
    const QString id = controller->addStudent(studentNamed("Петров Иван Сергеевич"));
    const Student before = controller->workspace()->studentById(id);
    ASSERT_EQ(before.lastName, QString());

    QCoro::Task<bool> task = showEditStudentDialog(window.get(), *controller, before);
    StudentFormDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(edit(dialog, "student-last-name")->text(), utf8("Петров"));
    chooseItem(child<SelectField>(dialog, "student-status"), utf8("Пауза"));
    clickSave(dialog);

    EXPECT_TRUE(waitForTask(std::move(task)));
    const Student after = controller->workspace()->studentById(id);
    EXPECT_EQ(after.lastName, utf8("Петров"));
    EXPECT_EQ(after.firstName, utf8("Иван"));
    EXPECT_EQ(after.middleName, utf8("Сергеевич"));
    EXPECT_EQ(after.name, utf8("Петров Иван Сергеевич"));
    EXPECT_EQ(after.status, StudentStatus::paused);
}

TEST_F(StudentDialogsStoreTest, AStoreFailureKeepsTheEditDialogOpenWithTheMessage)
{
    const QString id = controller->addStudent(studentNamed("Петров Иван"));
    // Updates of students now fail with the message "запись отклонена". The dialog shows it and
    // stays open; Cancel then makes the task return false, and the subject stays empty in the
    // store.
    failWrites("UPDATE ON students");

    QCoro::Task<bool> task =
        showEditStudentDialog(window.get(), *controller, controller->workspace()->studentById(id));
    StudentFormDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    type(dialog, "student-subject", "Химия");
    clickSave(dialog);

    auto *error = child<QLabel>(dialog, "student-error");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), utf8("запись отклонена"));
    EXPECT_EQ(edit(dialog, "student-subject")->text(), utf8("Химия"));

    QTest::mouseClick(child<QPushButton>(dialog, "student-cancel"), Qt::LeftButton);
    EXPECT_FALSE(waitForTask(std::move(task)));
    EXPECT_EQ(controller->workspace()->studentById(id).subject, QString());
}

TEST_F(StudentDialogsStoreTest, AStudentForALessonIsStoredWithoutPriceSubjectOrNote)
{
    // QuickStudentDraft has no price, subject or note fields. The stored student gets 0, empty
    // strings and active status, a name composed from the parts, and the contact person's name
    // through guardianFullName.
    QuickStudentDraft draft;
    draft.lastName = utf8("Иванов");
    draft.firstName = utf8("Пётр");
    draft.middleName = utf8("Сергеевич");
    draft.contact = utf8("+7 900");
    draft.contactPersonName = utf8("Иванова Мария");
    draft.contactPersonLastName = utf8("Иванова");
    draft.contactPersonFirstName = utf8("Мария");
    draft.contactPersonRole = utf8("мама");
    draft.contactPersonPhone = utf8("+7 911");
    draft.contractParty = ContractParty::contactPerson;

    const QString id = createStudentForLesson(*controller, draft);

    ASSERT_EQ(controller->workspace()->students().size(), 1);
    const Student &stored = controller->workspace()->students().front();
    EXPECT_EQ(stored.id, id);
    EXPECT_EQ(stored.name, utf8("Иванов Пётр Сергеевич"));
    EXPECT_EQ(stored.lastName, utf8("Иванов"));
    EXPECT_EQ(stored.firstName, utf8("Пётр"));
    EXPECT_EQ(stored.middleName, utf8("Сергеевич"));
    EXPECT_EQ(stored.contact, utf8("+7 900"));
    EXPECT_EQ(stored.defaultPrice, 0);
    EXPECT_EQ(stored.subject, QString());
    EXPECT_EQ(stored.note, QString());
    EXPECT_EQ(stored.status, StudentStatus::active);
    EXPECT_EQ(stored.guardianFullName(), utf8("Иванова Мария"));
    EXPECT_EQ(stored.contactPersonRole, utf8("мама"));
    EXPECT_EQ(stored.contactPersonPhone, utf8("+7 911"));
    EXPECT_EQ(stored.contractParty, ContractParty::contactPerson);
}

} // namespace
} // namespace kalinor::test

/*
 * Tests the student search field with real key and mouse events in a shown, active window. The
 * fixture puts the field above a second line edit and finds its suggestion list, create button and
 * error label by object name. Each test types into the edit and checks the ranking, row contents
 * and size, keyboard and mouse choice, validation, the create action and the enabled state. Every
 * test must call open first, because open sets all the widget pointers the tests use.
 */
#include "ui/students/student_search_field.h"
#include "widget_input.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace kalinor::test {
namespace {

// Decodes the source literal as UTF-8 so the Cyrillic test data reaches QString intact.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

Student student(const char *id, const char *lastName, const char *firstName)
{
    Student result;
    result.id = QLatin1StringView(id);
    result.lastName = utf8(lastName);
    result.firstName = utf8(firstName);
    // The suggestion rows show this name, and the tests expect "last first" with no trailing space
    // when the first name is empty (the lone "Иван" case).
    result.name = fullNameOrFallback(result.lastName, result.firstName, {}, {});
    return result;
}

// Returns row texts in display order; an empty list gives an empty QStringList, which the no-match
// cases compare against.
QStringList rowNames(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names.append(list->item(row)->text());
    return names;
}

// A shown window holding one search field keyed "student".
class SearchFieldTest : public ::testing::Test
{
protected:
    // extraTerms maps a student id to additional searchable words, which also appear in that
    // student's row description.
    void open(QList<Student> students, QHash<QString, QStringList> extraTerms = {})
    {
        window = std::make_unique<QWidget>();
        window->resize(640, 640);
        auto *column = new QVBoxLayout(window.get());
        field = new StudentSearchField(QStringLiteral("student"), std::move(students),
                                       std::move(extraTerms), window.get());
        column->addWidget(field);
        // A widget below the field serves two purposes: its geometry shows whether the list pushes
        // the layout, and focusing it tests leaving the field.
        other = new QLineEdit(window.get());
        column->addWidget(other);
        // The stretch keeps both widgets at the top, leaving free window space below for the
        // floating list.
        column->addStretch(1);
        window->show();
        window->activateWindow();
        // Key events and focus checks need an active window. A failed ASSERT here only returns
        // from open, so later lookups in that test are skipped.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        edit = field->edit();
        // Child object names are the field key "student" plus a suffix; the edit itself carries
        // the bare key.
        list = field->findChild<QListWidget *>(QStringLiteral("student-suggestions"));
        create = field->findChild<QPushButton *>(QStringLiteral("student-create"));
        error = field->findChild<QLabel *>(QStringLiteral("student-error"));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(create, nullptr);
        ASSERT_NE(error, nullptr);
        ASSERT_EQ(edit->objectName(), QStringLiteral("student"));
    }

    void type(const QString &text)
    {
        // Focusing first makes typed keys land in the edit, and focus-dependent behaviour starts
        // from a focused field.
        edit->setFocus();
        typeText(edit, text);
    }

    // The window owns every child widget through Qt parenting; the raw pointers below do not own
    // them and are reassigned by each open.
    std::unique_ptr<QWidget> window;
    StudentSearchField *field = nullptr;
    QLineEdit *other = nullptr;
    QLineEdit *edit = nullptr;
    QListWidget *list = nullptr;
    QPushButton *create = nullptr;
    QLabel *error = nullptr;
};

TEST_F(SearchFieldTest, SuggestionsFollowTheRanking)
{
    Student fedor = student("s-fedor", "Фёдоров", "Иван");
    fedor.contact = utf8("+7 900 111-22-33");
    Student guardian = student("s-guardian", "Сидоров", "Антон");
    guardian.contactPersonFirstName = utf8("Ирина");
    guardian.contactPersonPhone = utf8("+7 911 555-44-33");
    Student archived = student("s-archived", "Иванова", "Анна");
    // An archived student must never be suggested: the "иванова" case expects no rows.
    archived.archivedFlag = true;
    const QList<Student> students {
        student("s-krivandin", "Кривандин", "Олег"),
        student("s-petrov", "Петров", "Иван"),
        student("s-ivanov", "Иванов", "Пётр"),
        fedor,
        guardian,
        archived,
        student("s-elkin1", "Ёлкин", "Илья"),
        student("s-elkin2", "Елкин", "Антон"),
        student("s-exact", "Иван", ""),
    };
    struct Case
    {
        const char *query;
        QStringList expected;
    };
    // Matching trims the query, ignores case and treats ё as е, so "  ЁЛКИН  " finds both
    // spellings and "федоров" finds the ё name. Contact phone and contact-person fields are
    // searched too.
    const Case cases[] = {
        // exact name, then names starting with the query, then words, then inside a word
        {"иван",
         {utf8("Иван"), utf8("Иванов Пётр"), utf8("Петров Иван"), utf8("Фёдоров Иван"),
          utf8("Кривандин Олег")}},
        {"  ЁЛКИН  ", {utf8("Елкин Антон"), utf8("Ёлкин Илья")}},
        {"федоров", {utf8("Фёдоров Иван")}},
        {"555-44", {utf8("Сидоров Антон")}},
        {"ирина", {utf8("Сидоров Антон")}},
        {"иванова", {}},
    };
    open(students);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        // Clearing between cases makes each query start from empty text rather than append to the
        // last one.
        edit->clear();
        type(utf8(c.query));
        EXPECT_EQ(rowNames(list), c.expected);
        // The list shows only when there is a match, and then the first row is highlighted.
        EXPECT_EQ(list->isVisible(), !c.expected.isEmpty());
        if (!c.expected.isEmpty()) {
            EXPECT_EQ(list->currentRow(), 0);
        }
    }
}

// The suggestions float over the form under the field: nothing below the field moves while
// they are open, and they stay inside the window.
TEST_F(SearchFieldTest, SuggestionsFloatOverTheFormWithoutMovingIt)
{
    QList<Student> students;
    // Twelve matches give a list tall enough to overlap the widget below it if it were laid out
    // inline.
    for (int i = 0; i < 12; ++i)
        students.append(student(QByteArray("s-") + QByteArray::number(i), "Иванов",
                                QByteArray("Иван ") + QByteArray::number(i)));
    open(students);
    const QRect before = other->geometry();
    type(utf8("Иван"));
    ASSERT_TRUE(list->isVisible());
    // Processes pending layout events so a reflow caused by the list would show up before geometry
    // is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(other->geometry(), before);
    const QRect listInWindow(list->mapTo(window.get(), QPoint(0, 0)), list->size());
    const QPoint fieldBottom = edit->mapTo(window.get(), QPoint(0, edit->height()));
    EXPECT_GE(listInWindow.top(), fieldBottom.y());
    // The list must start at the field's bottom edge or at most 8 pixels below it.
    EXPECT_LE(listInWindow.top(), fieldBottom.y() + 8);
    EXPECT_TRUE(
        listInWindow.intersects(QRect(other->mapTo(window.get(), QPoint(0, 0)), other->size())));
    EXPECT_TRUE(window->rect().contains(listInWindow));
}

TEST_F(SearchFieldTest, RowsShowContactAndTermsOrSubject)
{
    Student withTerms = student("s-1", "Орлова", "Анна");
    withTerms.contact = utf8("@orlova");
    withTerms.subject = utf8("Математика");
    Student withSubject = student("s-2", "Орлов", "Борис");
    withSubject.subject = utf8("Физика");
    Student bare = student("s-3", "Орловский", "Глеб");
    open({withTerms, withSubject, bare},
         {{QStringLiteral("s-1"), {utf8("Алгебра"), utf8("Геометрия")}}});

    type(utf8("орлов"));

    ASSERT_EQ(rowNames(list),
              (QStringList {utf8("Орлов Борис"), utf8("Орлова Анна"), utf8("Орловский Глеб")}));
    // The description is the subject when a student has no extra terms.
    EXPECT_EQ(list->item(0)->data(Qt::AccessibleDescriptionRole).toString(), utf8("Физика"));
    // With extra terms, the subject is dropped and the description is the contact, " · ", then the
    // terms joined by ", ".
    EXPECT_EQ(list->item(1)->data(Qt::AccessibleDescriptionRole).toString(),
              utf8("@orlova · Алгебра, Геометрия"));
    // With no contact, subject or terms, the description is an empty string.
    EXPECT_EQ(list->item(2)->data(Qt::AccessibleDescriptionRole).toString(), QString());
    // Each row is 76 pixels and the list fits its rows exactly: 3 rows give 228 plus the top and
    // bottom frame.
    EXPECT_EQ(list->height(), 3 * 76 + 2 * list->frameWidth());
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 76);
}

TEST_F(SearchFieldTest, AnExtraTermFindsItsStudent)
{
    open({student("s-1", "Орлова", "Анна"), student("s-2", "Белов", "Пётр")},
         {{QStringLiteral("s-2"), {utf8("Подготовка к ОГЭ")}}});

    type(utf8("огэ"));

    EXPECT_EQ(rowNames(list), QStringList {utf8("Белов Пётр")});
}

TEST_F(SearchFieldTest, AtMostTwentySuggestionsInAListOfLimitedHeight)
{
    QList<Student> students;
    for (int i = 1; i <= 25; ++i) {
        Student s;
        s.id = QStringLiteral("s-%1").arg(i);
        // Zero-padding makes text order match numeric order, so the 20 kept rows are 01 to 20 of
        // the 25 students.
        s.name = QStringLiteral("Ученик %1").arg(i, 2, 10, QLatin1Char('0'));
        students.append(s);
    }
    open(students);

    type(utf8("ученик"));

    ASSERT_EQ(list->count(), 20);
    EXPECT_EQ(list->item(0)->text(), utf8("Ученик 01"));
    EXPECT_EQ(list->item(19)->text(), utf8("Ученик 20"));
    // Twenty 76-pixel rows would need 1520 pixels, so a height of 240 means the list is capped and
    // scrolls.
    EXPECT_EQ(list->height(), 240);
}

TEST_F(SearchFieldTest, KeyboardChoosesTheHighlightedSuggestion)
{
    open({student("s-1", "Орлова", "Анна"), student("s-2", "Орлов", "Борис"),
          student("s-3", "Орловский", "Глеб")});
    QList<Student> selected;
    QObject::connect(field, &StudentSearchField::studentSelected,
                     [&selected](const Student &chosen) { selected.append(chosen); });

    type(utf8("орлов"));
    ASSERT_TRUE(edit->hasFocus());
    // Starting from highlighted row 0, Down, Down, Up moves to rows 1, 2, then 1. By the ranking
    // shown above, row 1 is the s-1 student.
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(list->currentRow(), 1);
    QTest::keyClick(edit, Qt::Key_Return);

    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.front().id, QStringLiteral("s-1"));
    EXPECT_EQ(edit->text(), utf8("Орлова Анна"));
    EXPECT_EQ(field->selectedStudentId(), std::optional<QString>(QStringLiteral("s-1")));
    EXPECT_FALSE(list->isVisible());
    // Choosing moves focus away from the edit and hides the list and the create button.
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_FALSE(create->isVisible());
    EXPECT_TRUE(field->validate());
    EXPECT_FALSE(error->isVisible());
}

TEST_F(SearchFieldTest, ClickingASuggestionChoosesIt)
{
    open({student("s-1", "Орлова", "Анна"), student("s-2", "Орлов", "Борис")});
    QList<Student> selected;
    QObject::connect(field, &StudentSearchField::studentSelected,
                     [&selected](const Student &chosen) { selected.append(chosen); });

    type(utf8("орлов"));
    // Row 1 is again s-1 because of the ranking, so a click at its centre picks that student.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());

    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.front().id, QStringLiteral("s-1"));
    EXPECT_EQ(edit->text(), utf8("Орлова Анна"));
    EXPECT_EQ(field->selectedStudentId(), std::optional<QString>(QStringLiteral("s-1")));
    EXPECT_FALSE(list->isVisible());
}

TEST_F(SearchFieldTest, TypingPastAChoiceMakesTheFieldInvalid)
{
    open({student("s-1", "Орлова", "Анна")});
    QSignalSpy edited(field, &StudentSearchField::textEdited);

    // With nothing chosen yet, validation fails and the error label gets its message.
    EXPECT_FALSE(field->validate());
    EXPECT_EQ(error->text(), utf8("Выберите ученика или создайте нового"));

    type(utf8("орл"));
    // Return with the first row highlighted chooses the only match.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(field->validate());
    EXPECT_FALSE(error->isVisible());

    // Typing after a choice appends to the chosen name and drops the selection.
    type(utf8("а"));
    EXPECT_EQ(edit->text(), utf8("Орлова Аннаа"));
    EXPECT_EQ(field->selectedStudentId(), std::nullopt);
    EXPECT_FALSE(field->validate());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), utf8("Выберите ученика или создайте нового"));
    // Four signals mean one per typed character, three and then one. Setting the text when a
    // student is chosen emits none.
    EXPECT_EQ(edited.count(), 4);
    EXPECT_EQ(edited.back().front().toString(), utf8("Орлова Аннаа"));
}

TEST_F(SearchFieldTest, ThePresetChoiceIsValidUntilCleared)
{
    open({student("s-1", "Орлова", "Анна")});
    QSignalSpy edited(field, &StudentSearchField::textEdited);
    // A preset choice by id fills the text without emitting textEdited; the single signal counted
    // later comes from the clear button.
    field->setSelectedStudent(QStringLiteral("s-1"));
    EXPECT_EQ(edit->text(), utf8("Орлова Анна"));
    EXPECT_TRUE(field->validate());

    auto *clear = field->findChild<QToolButton *>(QStringLiteral("student-clear"));
    ASSERT_NE(clear, nullptr);
    ASSERT_TRUE(clear->isVisible());
    EXPECT_EQ(clear->toolTip(), utf8("Очистить выбор ученика"));
    QTest::mouseClick(clear, Qt::LeftButton);

    EXPECT_EQ(edit->text(), QString());
    EXPECT_FALSE(clear->isVisible());
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.front().front().toString(), QString());
    EXPECT_FALSE(field->validate());
}

TEST_F(SearchFieldTest, CreateButtonOnlyWithoutAnExactMatch)
{
    Student archived = student("s-3", "Архипов", "Глеб");
    archived.status = StudentStatus::archived;
    const QList<Student> students {student("s-1", "Иванов", "Пётр"), archived};
    struct Case
    {
        const char *query;
        const char *button; // nullptr: no button
    };
    // A button appears only when the trimmed query is not an exact name. Exact matching collapses
    // spaces, ignores case and ё ("  иванов   петр " has no button). A last name alone is not
    // exact, a student archived by status does not count as a match, and a blank query gets no
    // button.
    const Case cases[] = {
        {"Новиков Олег", "Создать ученика «Новиков Олег»"},
        {"  иванов   петр ", nullptr},
        {"Иванов", "Создать ученика «Иванов»"},
        {"  Архипов Глеб ", "Создать ученика «Архипов Глеб»"},
        {"   ", nullptr},
    };
    open(students);
    QStringList created;
    field->setCreateAction([&created](const QString &name) { created.append(name); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        edit->clear();
        type(utf8(c.query));
        EXPECT_EQ(create->isVisible(), c.button != nullptr);
        if (c.button) {
            EXPECT_EQ(create->text(), utf8(c.button));
        }
    }

    edit->clear();
    type(utf8(" Архипов Глеб "));
    // The create callback receives the trimmed query text.
    QTest::mouseClick(create, Qt::LeftButton);
    EXPECT_EQ(created, QStringList {utf8("Архипов Глеб")});
}

TEST_F(SearchFieldTest, NoCreateButtonWithoutAnActionOrWhenDisabled)
{
    open({student("s-1", "Иванов", "Пётр")});
    type(utf8("Новиков"));
    // Without a create action no button is shown, even when nothing matches.
    EXPECT_FALSE(create->isVisible());

    field->setCreateAction([](const QString &) {});
    EXPECT_TRUE(create->isVisible());
    field->setFieldEnabled(false);
    EXPECT_FALSE(create->isVisible());
    field->setFieldEnabled(true);
    EXPECT_TRUE(create->isVisible());
    // An empty function counts as no action and hides the button again.
    field->setCreateAction({});
    EXPECT_FALSE(create->isVisible());
}

TEST_F(SearchFieldTest, ADisabledFieldIsReadOnlyAndSuggestsNothing)
{
    open({student("s-1", "Иванов", "Пётр")});
    type(utf8("иван"));
    ASSERT_TRUE(list->isVisible());
    auto *clear = field->findChild<QToolButton *>(QStringLiteral("student-clear"));
    ASSERT_NE(clear, nullptr);
    EXPECT_TRUE(clear->isVisible());

    // Disabling makes the edit read-only, empties and hides the list and hides the clear button.
    // Down does not reopen the list while disabled.
    field->setFieldEnabled(false);

    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(clear->isVisible());
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_FALSE(list->isVisible());
}

TEST_F(SearchFieldTest, EscapeAndLeavingTheFieldCloseTheList)
{
    open({student("s-1", "Иванов", "Пётр")});
    type(utf8("иван"));
    ASSERT_TRUE(list->isVisible());
    // Escape only hides the list, so Down reopens it for the same text.
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_TRUE(list->isVisible());

    // Moving focus to another widget closes the list without choosing the highlighted row.
    other->setFocus();
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(field->selectedStudentId(), std::nullopt);
}

} // namespace
} // namespace kalinor::test

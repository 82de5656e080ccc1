#include "screen_fixture.h"
#include "store/workspace_controller.h"
#include "support/store_fixture.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/row_button.h"
#include "ui/students/student_balance.h"
#include "ui/students/student_card.h"
#include "ui/students/student_card_list.h"
#include "ui/students/student_roster_list.h"
#include "ui/students/student_roster_row.h"
#include "ui/students/students_page.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace kalinor::test {
namespace {

const QDateTime now(QDate(2026, 5, 20), QTime(12, 0));

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class StudentsPageTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        m_clock->set(now);
        openController();
    }

    void TearDown() override
    {
        if (page) {
            for (QDialog *dialog : page->window()->findChildren<QDialog *>())
                dialog->reject();
        }
        page.reset();
        settle();
    }

    QString addStudent(const char *lastName, const char *firstName, const char *subject = "",
                       StudentStatus status = StudentStatus::active)
    {
        StudentDraft draft;
        draft.lastName = utf8(lastName);
        draft.firstName = utf8(firstName);
        draft.name = draft.lastName + QLatin1Char(' ') + draft.firstName;
        draft.subject = utf8(subject);
        const QString id = controller->addStudent(draft);
        if (status != StudentStatus::active)
            controller->updateStudentStatus(id, status);
        return id;
    }

    // A completed lesson of `price` that nothing paid: a debt of the price.
    void charge(const QString &studentId, qint64 price)
    {
        controller->addLesson(studentId, now.addDays(-1), 60, QString(), price);
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            if (lesson.studentId == studentId && lesson.status == LessonStatus::planned)
                controller->updateLessonStatus(lesson.id, LessonStatus::completed);
        }
    }

    void prepay(const QString &studentId, qint64 amount)
    {
        controller->addPayment(studentId, amount, now.addDays(-2), PaymentPurpose::prepayment,
                               PaymentPayerType::individual);
    }

    // In the loaded order (by name): Белов (paused), Волков (owes 1 500), Егоров (settled),
    // Ёлкина (archived), Иванова (paid 2 000 ahead).
    void fillPractice()
    {
        belov = addStudent("Белов", "Пётр", "Физика", StudentStatus::paused);
        volkov = addStudent("Волков", "Артём", "Математика");
        egorov = addStudent("Егоров", "Лев");
        elkina = addStudent("Ёлкина", "Вера", "Математика", StudentStatus::archived);
        ivanova = addStudent("Иванова", "Ольга", "Английский язык");
        charge(volkov, 1500);
        prepay(ivanova, 2000);
    }

    StudentsPage &openPage(int width = 1200)
    {
        page = std::make_unique<StudentsPage>(*controller, m_clock, [] {});
        page->resize(width, 900);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        settle();
        return *page;
    }

    QWidget *window() const { return page ? page->window() : nullptr; }

    template<typename T = QWidget> T *find(const QString &name) const
    {
        return page->findChild<T *>(name);
    }

    bool shown(const char *name) const
    {
        const QWidget *widget = find(QLatin1StringView(name));
        return widget && widget->isVisibleTo(page.get());
    }

    QLineEdit *search() const { return find<QLineEdit>(QStringLiteral("students-search")); }

    void click(const QString &name)
    {
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << qPrintable(name);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    void chooseFilter(const char *key)
    {
        click(QStringLiteral("students-filter-") + QLatin1StringView(key));
    }

    // The students in the wide layout's list, and in the narrow layout's cards.
    QStringList rows() const
    {
        const auto *list = find<StudentRosterList>(QStringLiteral("students-list"));
        return list->isVisibleTo(page.get()) ? list->column()->keys() : QStringList();
    }
    QStringList cards() const
    {
        const auto *list = find<StudentCardList>(QStringLiteral("students-cards"));
        return list->isVisibleTo(page.get()) ? list->column()->keys() : QStringList();
    }

    StudentRosterRow *row(const QString &id) const
    {
        return find<StudentRosterRow>(QStringLiteral("student-row-") + id);
    }

    QString chipText(const char *key) const
    {
        const auto *chip =
            find<QAbstractButton>(QStringLiteral("students-filter-") + QLatin1StringView(key));
        return chip ? chip->text() : QStringLiteral("<missing>");
    }

    // The dialog of that name open over the page, if any.
    QDialog *openDialog(const char *name) const
    {
        for (QDialog *dialog : window()->findChildren<QDialog *>(QLatin1StringView(name))) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // The object names and accessible names of the controls Tab goes through from the focused
    // one on.
    static QStringList tabWalk(int count)
    {
        QStringList walk;
        for (int i = 0; i < count; ++i) {
            QWidget *focused = QApplication::focusWidget();
            if (!focused)
                break;
            walk.append(focused->objectName() + QStringLiteral(": ")
                        + QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        return walk;
    }

    std::unique_ptr<StudentsPage> page;
    QString belov, volkov, egorov, elkina, ivanova;
};

// Without students the empty state shows, whatever is typed and chosen, and adds the first one.
TEST_F(StudentsPageTest, EmptyStateWhateverTheTextAndFilter)
{
    openPage();
    for (const char *filter : {"current", "active", "debt", "paused", "archived", "all"}) {
        SCOPED_TRACE(filter);
        chooseFilter(filter);
        for (const char *text : {"", "Иван"}) {
            retype(search(), utf8(text));
            settle();
            EXPECT_TRUE(shown("students-empty"));
            EXPECT_TRUE(shown("students-add-first"));
            EXPECT_FALSE(shown("students-not-found"));
            EXPECT_FALSE(shown("students-wide"));
            EXPECT_FALSE(shown("students-cards"));
        }
    }
    click(QStringLiteral("students-add-first"));
    QDialog *form = openDialog("student-add-dialog");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), utf8("Новый ученик"));
}

// A text nobody matches shows "Ученики не найдены"; "Сброс" empties the field, goes back to
// "Текущие" and shows every current student again.
TEST_F(StudentsPageTest, NotFoundThenReset)
{
    fillPractice();
    openPage();
    chooseFilter("archived");
    typeText(search(), utf8("физ"));
    settle();
    EXPECT_TRUE(shown("students-not-found"));
    EXPECT_FALSE(shown("students-empty"));
    EXPECT_FALSE(shown("students-wide"));
    EXPECT_EQ(page->query(), utf8("физ"));
    EXPECT_EQ(page->filter(), StudentFilter::archived);

    click(QStringLiteral("students-reset"));
    EXPECT_EQ(search()->text(), QString());
    EXPECT_EQ(page->query(), QString());
    EXPECT_EQ(page->filter(), StudentFilter::current);
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("students-filter-current"))->isChecked());
    EXPECT_FALSE(shown("students-not-found"));
    EXPECT_EQ(rows(), (QStringList {belov, volkov, egorov, ivanova}));
}

// Each chip counts the students it would keep for the text typed; screen readers hear the count.
TEST_F(StudentsPageTest, ChipsCountTheirStudentsForTheText)
{
    fillPractice();
    openPage();
    const struct Case
    {
        const char *text;
        const char *counts[6];
    } cases[] = {
        {"", {"Текущие 4", "Активные 3", "Долг 1", "Пауза 1", "Архив 1", "Все 5"}},
        {"математ", {"Текущие 1", "Активные 1", "Долг 1", "Пауза 0", "Архив 1", "Все 2"}},
        {"ёлкина", {"Текущие 0", "Активные 0", "Долг 0", "Пауза 0", "Архив 1", "Все 1"}},
        {"елкина", {"Текущие 0", "Активные 0", "Долг 0", "Пауза 0", "Архив 0", "Все 0"}},
    };
    const char *keys[] = {"current", "active", "debt", "paused", "archived", "all"};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        retype(search(), utf8(c.text));
        settle();
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(chipText(keys[i]), utf8(c.counts[i]));
            auto *chip =
                find<QWidget>(QStringLiteral("students-filter-") + QLatin1StringView(keys[i]));
            EXPECT_EQ(QAccessible::queryAccessibleInterface(chip)->text(QAccessible::Name),
                      utf8(c.counts[i]));
        }
    }
}

// The balance block of a card: "долг" in red, "нет долга" muted, "предоплата" in green; in the
// wide list only the debtor has a red badge. Checked in both layouts.
TEST_F(StudentsPageTest, BalanceTextsAndColours)
{
    fillPractice();
    const ThemePalette &theme = Theme::palette();
    const struct Case
    {
        const QString *student;
        const char *caption;
        const char *amount;
        QColor color;
        const char *badge;
    } cases[] = {
        {&volkov, "долг", "-1 500 ₽", theme.error, "-1 500 ₽"},
        {&egorov, "нет долга", "0 ₽", theme.muted, ""},
        {&ivanova, "предоплата", "2 000 ₽", theme.success, ""},
    };
    openPage(700);
    EXPECT_EQ(cards(), (QStringList {belov, volkov, egorov, ivanova}));
    EXPECT_TRUE(rows().isEmpty());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        auto *card = find<StudentCard>(QStringLiteral("student-card-") + *c.student);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->balance()->caption(), utf8(c.caption));
        EXPECT_EQ(card->balance()->amount(), utf8(c.amount));
        EXPECT_EQ(card->balance()->amountColor(), c.color);
    }

    page->resize(1200, 900);
    settle();
    EXPECT_TRUE(cards().isEmpty());
    EXPECT_EQ(rows(), (QStringList {belov, volkov, egorov, ivanova}));
    auto *selected = find<StudentCard>(QStringLiteral("students-selected-card"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_NE(row(*c.student), nullptr);
        EXPECT_EQ(row(*c.student)->badge(), utf8(c.badge));
        click(QStringLiteral("student-row-") + *c.student);
        EXPECT_EQ(page->selectedStudentId(), *c.student);
        EXPECT_EQ(selected->studentId(), *c.student);
        EXPECT_EQ(selected->balance()->caption(), utf8(c.caption));
        EXPECT_EQ(selected->balance()->amountColor(), c.color);
    }
    EXPECT_EQ(row(egorov)->detail(), utf8("Без предмета"));
    EXPECT_EQ(row(volkov)->letter(), utf8("В"));
}

// The wide layout keeps its selection, and the rows of the students that did not change, when a
// change brings a new snapshot; a filter that hides the selected student selects the first one
// it shows.
TEST_F(StudentsPageTest, WideSelectionSurvivesChangesAndFollowsTheFilter)
{
    fillPractice();
    openPage();
    EXPECT_EQ(page->selectedStudentId(), belov) << "the first student is selected at first";
    EXPECT_TRUE(row(belov)->isSelected());
    click(QStringLiteral("student-row-") + egorov);
    EXPECT_EQ(page->selectedStudentId(), egorov);
    EXPECT_TRUE(row(egorov)->isSelected());
    EXPECT_FALSE(row(belov)->isSelected());
    StudentRosterRow *belovRow = row(belov);

    const Student before = controller->workspace()->studentById(egorov);
    StudentDraft draft;
    draft.lastName = before.lastName;
    draft.firstName = before.firstName;
    draft.name = before.name;
    draft.subject = utf8("Химия");
    draft.note = utf8("Готовится к олимпиаде");
    controller->updateStudent(egorov, draft);
    settle();
    EXPECT_EQ(page->selectedStudentId(), egorov);
    EXPECT_TRUE(row(egorov)->isSelected());
    EXPECT_EQ(row(egorov)->detail(), utf8("Химия"));
    EXPECT_EQ(row(belov), belovRow) << "an unchanged row keeps its widget";
    auto *card = find<StudentCard>(QStringLiteral("students-selected-card"));
    EXPECT_EQ(card->studentId(), egorov);
    EXPECT_NE(card->openButton()->accessibleDescription().indexOf(utf8("Готовится к олимпиаде")),
              -1);

    chooseFilter("debt");
    EXPECT_EQ(rows(), QStringList {volkov});
    EXPECT_EQ(page->selectedStudentId(), volkov);
    EXPECT_EQ(card->studentId(), volkov);
    chooseFilter("current");
    EXPECT_EQ(page->selectedStudentId(), volkov) << "a visible selection stays";
}

// Typing filters at once while the field keeps its focus and text; Down and Up move the selection
// and keep its row in view; Enter opens the selected student's profile; Esc clears the search.
// The narrow layout's cards take the height their width gives them, again when the width changes
// (under 280 the balance row goes under the note, and the card grows).
TEST_F(StudentsPageTest, NarrowCardsFollowTheWidth)
{
    fillPractice();
    openPage(420);
    ASSERT_FALSE(cards().isEmpty());
    const auto cardOf = [this] {
        return find<StudentCard>(QStringLiteral("student-card-") + cards().front());
    };
    ASSERT_NE(cardOf(), nullptr);
    const int wide = cardOf()->height();
    EXPECT_EQ(wide, StudentCard::heightFor(cardOf()->width()));

    page->resize(300, 900);
    settle();
    ASSERT_NE(cardOf(), nullptr);
    ASSERT_LT(cardOf()->width(), 280);
    EXPECT_EQ(cardOf()->height(), StudentCard::heightFor(cardOf()->width()));
    EXPECT_GT(cardOf()->height(), wide);
}

// A new search text or filter shows another list: the selected student's row is brought into
// view in it.
TEST_F(StudentsPageTest, TheSelectedRowIsInViewInANewList)
{
    fillPractice();
    for (int i = 0; i < 12; ++i)
        addStudent("Яковлев", QString::number(i).toUtf8().constData(), "Математика");
    openPage();
    search()->setFocus(Qt::TabFocusReason);
    typeText(search(), utf8("Яковлев 9"));
    settle();
    ASSERT_EQ(rows().size(), 1);
    const QString selected = rows().front();
    EXPECT_EQ(page->selectedStudentId(), selected);

    QTest::keyClick(search(), Qt::Key_Escape);
    settle();
    ASSERT_EQ(rows().size(), 16);
    EXPECT_EQ(rows().back(), selected);
    EXPECT_EQ(page->selectedStudentId(), selected);
    StudentRosterRow *selectedRow = row(selected);
    ASSERT_NE(selectedRow, nullptr);
    const auto *area =
        find<StudentRosterList>(QStringLiteral("students-list"))->findChild<QScrollArea *>();
    const QRect inView(selectedRow->mapTo(area->viewport(), QPoint(0, 0)), selectedRow->size());
    EXPECT_TRUE(area->viewport()->rect().contains(inView));
}

TEST_F(StudentsPageTest, KeyboardSearchSelectionAndProfile)
{
    fillPractice();
    for (int i = 0; i < 12; ++i)
        addStudent("Яковлев", QString::number(i).toUtf8().constData(), "Математика");
    openPage();
    search()->setFocus(Qt::TabFocusReason);
    typeText(search(), utf8("мат"));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), search());
    EXPECT_EQ(search()->text(), utf8("мат"));
    EXPECT_EQ(rows().size(), 13);
    EXPECT_EQ(page->selectedStudentId(), volkov);

    QTest::keyClick(search(), Qt::Key_Down);
    settle();
    EXPECT_EQ(page->selectedStudentId(), rows()[1]);
    QTest::keyClick(search(), Qt::Key_Up);
    QTest::keyClick(search(), Qt::Key_Up); // stays on the first
    settle();
    EXPECT_EQ(page->selectedStudentId(), volkov);
    EXPECT_EQ(QApplication::focusWidget(), search());

    // To the last row: the list scrolls it into view.
    for (int i = 0; i < 14; ++i)
        QTest::keyClick(search(), Qt::Key_Down);
    settle();
    const QString last = rows().back();
    EXPECT_EQ(page->selectedStudentId(), last);
    StudentRosterRow *lastRow = row(last);
    ASSERT_NE(lastRow, nullptr);
    const auto *area =
        find<StudentRosterList>(QStringLiteral("students-list"))->findChild<QScrollArea *>();
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    const QRect inView(lastRow->mapTo(area->viewport(), QPoint(0, 0)), lastRow->size());
    EXPECT_TRUE(area->viewport()->rect().contains(inView));

    // Up and Down on a focused row move the focus with the selection.
    lastRow->setFocus(Qt::TabFocusReason);
    QTest::keyClick(lastRow, Qt::Key_Up);
    settle();
    const QString previous = rows()[rows().size() - 2];
    EXPECT_EQ(page->selectedStudentId(), previous);
    EXPECT_EQ(QApplication::focusWidget(), row(previous));

    search()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(search(), Qt::Key_Return);
    settle();
    QDialog *profile = openDialog("student-profile");
    ASSERT_NE(profile, nullptr) << "Enter opens the selected student's profile";
    profile->reject();
    settle();

    QTest::keyClick(search(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(search()->text(), QString());
    EXPECT_EQ(page->query(), QString());
    EXPECT_EQ(rows().size(), 16);
    EXPECT_EQ(page->selectedStudentId(), previous);
}

// Archiving moves a student out of "Текущие" into "Архив"; restoring brings it back.
TEST_F(StudentsPageTest, ArchivedAndRestoredStudentsFollowTheirStatus)
{
    fillPractice();
    openPage();
    const struct Step
    {
        StudentStatus status;
        bool current;
        bool archived;
        const char *currentChip;
    } steps[] = {
        {StudentStatus::archived, false, true, "Текущие 3"},
        {StudentStatus::active, true, false, "Текущие 4"},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(toStoredName(step.status).toStdString());
        controller->updateStudentStatus(ivanova, step.status);
        settle();
        chooseFilter("current");
        EXPECT_EQ(rows().contains(ivanova), step.current);
        EXPECT_EQ(chipText("current"), utf8(step.currentChip));
        chooseFilter("archived");
        EXPECT_EQ(rows().contains(ivanova), step.archived);
    }
}

// The pay button of a card opens the payment dialog for that student; a card opens the profile.
TEST_F(StudentsPageTest, CardButtonsOpenPaymentAndProfile)
{
    fillPractice();
    openPage(700);
    auto *card = find<StudentCard>(QStringLiteral("student-card-") + egorov);
    ASSERT_NE(card, nullptr);
    QTest::mouseClick(card->payButton(), Qt::LeftButton);
    settle();
    QDialog *payment = openDialog("payment-dialog");
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(payment->findChild<QLineEdit *>(QStringLiteral("payment-student"))->text(),
              utf8("Егоров Лев"));
    payment->reject();
    settle();

    QTest::mouseClick(card->openButton(), Qt::LeftButton, {}, QPoint(40, 20));
    settle();
    QDialog *profile = openDialog("student-profile");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(openDialog("payment-dialog"), nullptr);
}

// Tab goes down the page in reading order, every control named: the header's actions, the field
// and the chips, the rows, then the selected card and its pay button.
TEST_F(StudentsPageTest, TabFollowsTheReadingOrder)
{
    fillPractice();
    openPage();
    find(QStringLiteral("students-reset"))->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(
        tabWalk(15),
        (QStringList {utf8("students-reset: Сброс"), utf8("students-add: Добавить"),
                      utf8("students-search: Поиск"), utf8("students-filter-current: Текущие 4"),
                      utf8("students-filter-active: Активные 3"),
                      utf8("students-filter-debt: Долг 1"), utf8("students-filter-paused: Пауза 1"),
                      utf8("students-filter-archived: Архив 1"), utf8("students-filter-all: Все 5"),
                      QStringLiteral("student-row-") + belov + utf8(": Белов Пётр"),
                      QStringLiteral("student-row-") + volkov + utf8(": Волков Артём"),
                      QStringLiteral("student-row-") + egorov + utf8(": Егоров Лев"),
                      QStringLiteral("student-row-") + ivanova + utf8(": Иванова Ольга"),
                      utf8("student-card-open: Белов Пётр"),
                      utf8("student-card-pay: Добавить оплату")}));
}

// Every control has a name and the role of what it does, wide and narrow: the rows are one choice
// (radio buttons, the selected one checked), a card a button named by the student with its
// balance in the description.
TEST_F(StudentsPageTest, EveryControlHasANameAndARole)
{
    fillPractice();
    openPage();
    // The Tab stops of the whole page, once round, that screen readers would hear no name of.
    const auto unnamed = [&] {
        QWidget *first = find(QStringLiteral("students-reset"));
        first->setFocus(Qt::TabFocusReason);
        QStringList found;
        for (int i = 0; i < 100; ++i) {
            const QWidget *focused = QApplication::focusWidget();
            const QString stop = tabWalk(1).value(0);
            // The page's scroll area takes the keyboard to scroll; it is no control of its own.
            if (stop.endsWith(QStringLiteral(": ")) && !focused->inherits("QAbstractScrollArea"))
                found.append(QLatin1StringView(focused->metaObject()->className()) + stop);
            if (QApplication::focusWidget() == first)
                break;
        }
        return found;
    };
    EXPECT_EQ(unnamed(), QStringList());
    QAccessibleInterface *selected = QAccessible::queryAccessibleInterface(row(belov));
    EXPECT_EQ(selected->role(), QAccessible::RadioButton);
    EXPECT_TRUE(selected->state().checkable);
    EXPECT_TRUE(selected->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(row(volkov))->state().checked);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(row(volkov))->text(QAccessible::Description),
              utf8("Математика, долг -1 500 ₽"));

    page->resize(700, 900);
    settle();
    EXPECT_EQ(unnamed(), QStringList());
    auto *card = find<StudentCard>(QStringLiteral("student-card-") + volkov);
    ASSERT_NE(card, nullptr);
    QAccessibleInterface *open = QAccessible::queryAccessibleInterface(card->openButton());
    EXPECT_EQ(open->role(), QAccessible::Button);
    EXPECT_EQ(open->text(QAccessible::Name), utf8("Волков Артём"));
    EXPECT_EQ(open->text(QAccessible::Description),
              utf8("активен, Математика, долг: -1 500 ₽"));
    EXPECT_EQ(descriptionOf(card->payButton()), utf8("Волков Артём"));
}

} // namespace
} // namespace kalinor::test

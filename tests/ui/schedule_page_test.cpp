/*
 * Exercises the schedule page on top of the workspace controller: which view and day it restores
 * from stored settings, moving between periods with the toolbar and with keys, picking up store
 * changes while it is open, and the lesson actions that open menus, dialogs and a snack bar. The
 * fixture pins the test clock to 9:00 on 13 March 2025, fills the store through the controller and
 * writes the two settings the page reads when it opens; only then is the page built, so remember()
 * must come before openPage(). Controls are found by object name, and settle() follows each input
 * so the page has handled the resulting events before anything is checked.
 */
#include "screen_fixture.h"
#include "store/workspace_controller.h"
#include "support/store_fixture.h"
#include "ui/documents/lesson_documents.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "ui/schedule/schedule_page.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace kalinor::test {
namespace {

// A Thursday. Its week runs from Monday 10 to Sunday 16 March, and every expected date below is
// counted from it.
const QDate today(2025, 3, 13);

void settle()
{
    // Several rounds, because events posted while earlier ones are handled only run in a later
    // round.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class SchedulePageTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        // Fixes "now" at 9:00 on today, so the page's notion of today matches the dates the tests
        // use.
        m_clock->set(QDateTime(today, QTime(9, 0)));
        openController();
    }

    void TearDown() override
    {
        // The page goes first because it holds the fixture's controller and clock; settle() then
        // handles whatever its destruction posted.
        page.reset();
        settle();
    }

    QString addStudent(const char *lastName, const char *firstName)
    {
        StudentDraft draft;
        draft.lastName = utf8(lastName);
        draft.firstName = utf8(firstName);
        draft.name = draft.lastName + QLatin1Char(' ') + draft.firstName;
        draft.defaultPrice = 1500;
        return controller->addStudent(draft);
    }

    // The id of the lesson just added.
    QString addLesson(const QString &student, QDateTime start, qint64 minutes = 60)
    {
        QSet<QString> before;
        for (const Lesson &lesson : controller->workspace()->lessons())
            before.insert(lesson.id);
        // This call gives no id back, so the new lesson is found by comparing ids before and after
        // it.
        controller->addLesson(student, start, minutes, QString(), 1500);
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            // Relies on one call adding exactly one lesson; the first unseen id is taken.
            if (!before.contains(lesson.id))
                return lesson.id;
        }
        // Records the failure but lets the test go on with an empty id.
        ADD_FAILURE() << "no new lesson";
        return {};
    }

    // The page reads both keys only when it is built, so this must run before openPage().
    void remember(const char *mode, const char *day)
    {
        controller->saveAppSetting(QStringLiteral("schedule_view_mode"),
                                   QString::fromLatin1(mode));
        controller->saveAppSetting(QStringLiteral("schedule_selected_date"),
                                   QString::fromLatin1(day));
    }

    SchedulePage &openPage(int width = 1100)
    {
        // Replaces and destroys any earlier page; the callback is left empty because no test here
        // uses it.
        page = std::make_unique<SchedulePage>(*controller, m_clock, [] {});
        page->resize(width, 1000);
        page->show();
        // Waits for the window to be exposed so that visibility and geometry are real when checks
        // begin.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        settle();
        return *page;
    }

    template<typename T = QWidget> T *find(const QString &name) const
    {
        return page->findChild<T *>(name);
    }

    bool shown(const QString &name) const
    {
        const QWidget *widget = find(name);
        // Visibility is judged relative to the page; a name that matches no widget counts as not
        // shown.
        return widget && widget->isVisibleTo(page.get());
    }

    void click(const QString &name)
    {
        auto *button = find<QAbstractButton>(name);
        // A fatal assertion here returns only from click(); the failure is recorded and the test
        // goes on.
        ASSERT_NE(button, nullptr) << qPrintable(name);
        ASSERT_TRUE(button->isVisibleTo(page.get())) << qPrintable(name);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    QString title() const
    {
        const auto *label = find<QLabel>(QStringLiteral("period-title"));
        // A placeholder instead of null, so a missing title fails the comparison readably.
        return label ? label->text() : QStringLiteral("<missing>");
    }

    QString stored(const char *key) const
    {
        // An unset key reads as an empty string.
        return controller->getAppSetting(QString::fromLatin1(key)).value_or(QString());
    }

    // A key that no control takes, as it reaches the page's scroll area.
    void press(Qt::Key key)
    {
        // Sends the key to the first scroll area found, so it is handled by the page rather than
        // by a focused field.
        auto *area = page->findChild<QAbstractScrollArea *>();
        ASSERT_NE(area, nullptr);
        QTest::keyClick(area, key);
        settle();
    }

    std::unique_ptr<SchedulePage> page;
};

TEST_F(SchedulePageTest, opensOnTheRememberedViewAndDay)
{
    remember("week", "2025-03-13");
    openPage();
    EXPECT_EQ(page->mode(), ScheduleViewMode::week);
    EXPECT_EQ(page->selectedDate(), QDate(2025, 3, 13));
    // The title spans Monday to Sunday of the selected day's week.
    EXPECT_EQ(title(), QStringLiteral("10.03.2025 — 16.03.2025"));
    EXPECT_TRUE(shown(QStringLiteral("calendar-week")));
    EXPECT_FALSE(shown(QStringLiteral("calendar-month-grid")));

    // Another view is remembered at once, with the day.
    click(QStringLiteral("schedule-view-day"));
    // Switching the view writes both settings at once; nothing needs reopening.
    EXPECT_EQ(stored("schedule_view_mode"), QStringLiteral("day"));
    EXPECT_EQ(stored("schedule_selected_date"), QStringLiteral("2025-03-13"));
    EXPECT_TRUE(shown(QStringLiteral("calendar-day")));
    // The day view has no toolbar, so its period title is hidden.
    EXPECT_FALSE(shown(QStringLiteral("period-title")));
}

TEST_F(SchedulePageTest, movesThroughPeriodsInEachView)
{
    struct Case
    {
        const char *mode;
        const char *button;
        QDate expected;
        const char *title; // none for the views without the toolbar
    };
    // From Thursday 13 March 2025, a day in the last week of the month; 31 January steps to the
    // end of February.
    const Case cases[] {
        {"month", "period-previous", QDate(2025, 2, 13), "февраль 2025"},
        {"month", "period-next", QDate(2025, 4, 13), "апрель 2025"},
        {"week", "period-previous", QDate(2025, 3, 6), "03.03.2025 — 09.03.2025"},
        {"week", "period-next", QDate(2025, 3, 20), "17.03.2025 — 23.03.2025"},
        {"week", "period-today", today, "10.03.2025 — 16.03.2025"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.button);
        remember(c.mode, "2025-03-13");
        // For the today case the stored day is moved to July 2024, so the button has somewhere to
        // come back from; the expected day is still today.
        if (QLatin1StringView(c.button) == QLatin1StringView("period-today"))
            remember(c.mode, "2024-07-01");
        openPage();
        // Each case rebuilds the page from the stored settings, so no case depends on the one
        // before it.
        click(QString::fromLatin1(c.button));
        EXPECT_EQ(page->focusedDate(), c.expected);
        EXPECT_EQ(page->selectedDate(), c.expected);
        EXPECT_EQ(title(), QString::fromUtf8(c.title));
        EXPECT_EQ(stored("schedule_selected_date"), c.expected.toString(Qt::ISODate));
    }

    // The day view and the overview have no toolbar; PageUp, PageDown and Home move them.
    remember("day", "2025-03-13");
    openPage();
    // Day view: PageDown adds a day (14 March), and two PageUps then land on 12 March.
    press(Qt::Key_PageDown);
    EXPECT_EQ(page->selectedDate(), QDate(2025, 3, 14));
    press(Qt::Key_PageUp);
    press(Qt::Key_PageUp);
    EXPECT_EQ(page->selectedDate(), QDate(2025, 3, 12));
    remember("overview", "2025-01-31");
    openPage();
    press(Qt::Key_PageDown);
    // 31 January plus one month is clamped to 28 February, since 2025 is not a leap year.
    EXPECT_EQ(page->focusedDate(), QDate(2025, 2, 28));
    press(Qt::Key_Home);
    // Home returns to today whatever day is focused.
    EXPECT_EQ(page->selectedDate(), today);
}

TEST_F(SchedulePageTest, choosingADayInTheMonthKeepsTheMonthAndArrowsMoveTheDay)
{
    const QString anna = addStudent("Орлова", "Анна");
    // A lesson on 2 April, so that day's agenda in March's grid is not empty.
    addLesson(anna, QDateTime(QDate(2025, 4, 2), QTime(10, 0)));
    remember("month", "2025-03-13");
    openPage();
    ASSERT_EQ(title(), QStringLiteral("март 2025"));
    // A day of April in March's grid: the agenda follows it, the month stays.
    click(QStringLiteral("month-day-2025-4-2"));
    EXPECT_EQ(page->selectedDate(), QDate(2025, 4, 2));
    EXPECT_EQ(title(), QStringLiteral("март 2025"));
    EXPECT_FALSE(shown(QStringLiteral("agenda-day-empty")));
    click(QStringLiteral("month-day-2025-3-20"));
    // 20 March has no lessons, so its agenda shows the empty state.
    EXPECT_TRUE(shown(QStringLiteral("agenda-day-empty")));
    EXPECT_EQ(stored("schedule_selected_date"), QStringLiteral("2025-03-20"));

    // The arrows move the selected day, into the next month too.
    press(Qt::Key_Down);
    EXPECT_EQ(page->selectedDate(), QDate(2025, 3, 27));
    press(Qt::Key_Down);
    EXPECT_EQ(page->selectedDate(), QDate(2025, 4, 3));
    EXPECT_EQ(title(), QStringLiteral("апрель 2025"));
    press(Qt::Key_Left);
    EXPECT_EQ(page->selectedDate(), QDate(2025, 4, 2));

    // The today button also brings back today's month.
    click(QStringLiteral("period-today"));
    EXPECT_EQ(title(), QStringLiteral("март 2025"));
    EXPECT_EQ(page->selectedDate(), today);
}

TEST_F(SchedulePageTest, aChangeElsewhereShowsAtOnceAndTheViewStays)
{
    const QString anna = addStudent("Орлова", "Анна");
    remember("day", "2025-03-13");
    openPage();
    EXPECT_TRUE(shown(QStringLiteral("day-empty")));
    // Added through the controller while the page is open; settle() lets the page catch the
    // change.
    const QString lesson = addLesson(anna, QDateTime(today, QTime(15, 0)));
    settle();
    EXPECT_TRUE(shown(QStringLiteral("day-lesson-") + lesson));
    EXPECT_FALSE(shown(QStringLiteral("day-empty")));
    EXPECT_EQ(page->mode(), ScheduleViewMode::day);
    EXPECT_EQ(page->selectedDate(), today);

    click(QStringLiteral("schedule-view-week"));
    EXPECT_TRUE(shown(QStringLiteral("week-lesson-") + lesson));
    // One week later falls outside the shown week of 10–16 March, so the tile disappears.
    controller->rescheduleLesson(lesson, QDateTime(today.addDays(7), QTime(15, 0)));
    settle();
    EXPECT_FALSE(shown(QStringLiteral("week-lesson-") + lesson));
}

// From the page's menu to the stored series and back to the page: the week shows the new lessons.
TEST_F(SchedulePageTest, ASeriesMadeFromTheMenuShowsInTheWeek)
{
    addStudent("Иванова", "Анна");
    controller->createService(
        {utf8("Математика"), 60, LessonPriceRule {LessonPricingMode::fixed, 2000}});
    remember("week", "2025-03-13");
    openPage();
    click(QStringLiteral("schedule-add"));
    // The add menu opens as the active popup, so its items are looked up there and not under the
    // page.
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    auto *series = menu->findChild<QAbstractButton *>(QStringLiteral("schedule-add-menu-series"));
    ASSERT_NE(series, nullptr);
    QTest::mouseClick(series, Qt::LeftButton);
    settle();

    QDialog *dialog = nullptr;
    // The series dialog is looked for among the top-level widgets, and only a visible one is
    // taken.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == QStringLiteral("lesson-series-dialog") && top->isVisible())
            dialog = qobject_cast<QDialog *>(top);
    }
    ASSERT_NE(dialog, nullptr);
    auto *student = dialog->findChild<QLineEdit *>(QStringLiteral("series-student-search"));
    ASSERT_NE(student, nullptr);
    typeText(student, utf8("Иванова"));
    // Return picks the student who matches the search.
    QTest::keyClick(student, Qt::Key_Return);
    settle();
    // Object name "weekday-4" is expected to select Thursday, the weekday of the selected day.
    auto *thursday = dialog->findChild<QAbstractButton *>(QStringLiteral("weekday-4"));
    ASSERT_NE(thursday, nullptr);
    QTest::mouseClick(thursday, Qt::LeftButton);
    settle();
    auto *save = dialog->findChild<QAbstractButton *>(QStringLiteral("series-save"));
    ASSERT_NE(save, nullptr);
    // From the selected Thursday to 30 days after today: five Thursdays.
    EXPECT_EQ(save->text(), utf8("Создать 5 занятия"));
    QTest::mouseClick(save, Qt::LeftButton);
    settle();
    EXPECT_FALSE(dialog->isVisible());

    QStringList shown;
    for (const Lesson &lesson : controller->workspace()->lessons()) {
        // No lessons were added by hand, so every stored lesson must belong to the series.
        EXPECT_TRUE(lesson.seriesId.has_value());
        if (this->shown(QStringLiteral("week-lesson-") + lesson.id))
            shown.append(lesson.startsAt.toString(Qt::ISODate));
    }
    EXPECT_EQ(controller->workspace()->lessons().size(), 5);
    // Of the five lessons, only the one on 13 March falls in the shown week; the others fall in
    // later weeks.
    EXPECT_EQ(shown, QStringList {QStringLiteral("2025-03-13T10:00:00")});
}

// A lesson of the month's agenda marked done from its menu: stored, confirmed, and the page stays
// on the day.
TEST_F(SchedulePageTest, ALessonIsMarkedDoneFromItsTile)
{
    const QString anna = addStudent("Орлова", "Анна");
    const QString lesson = addLesson(anna, QDateTime(today, QTime(15, 0)));
    remember("month", "2025-03-13");
    openPage();
    // The tile's actions button opens its menu as a popup.
    click(QStringLiteral("lesson-tile-") + lesson + QStringLiteral("-actions"));
    QWidget *menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr);
    auto *done = menu->findChild<QAbstractButton *>(QStringLiteral("lesson-tile-") + lesson
                                                    + QStringLiteral("-actions-menu-done"));
    ASSERT_NE(done, nullptr);
    QTest::mouseClick(done, Qt::LeftButton);
    settle();
    // The status is stored, a snack bar confirms the change, and neither the selected day nor the
    // month changes.
    EXPECT_EQ(controller->workspace()->lessonById(lesson).status, LessonStatus::completed);
    const SnackBar *snack = SnackBar::current(page.get());
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), utf8("Занятие отмечено проведенным"));
    EXPECT_EQ(page->selectedDate(), today);
    EXPECT_EQ(title(), QStringLiteral("март 2025"));
}

// The documents and the message of a lesson are about that lesson, its student, and (for the
// message) the student's homework due last, with the tutor's details as stored at that moment.
TEST_F(SchedulePageTest, ALessonsDocumentsAndMessageAreAboutThatLesson)
{
    const QString anna = addStudent("Орлова", "Анна");
    const QString boris = addStudent("Петров", "Борис");
    addLesson(anna, QDateTime(today, QTime(10, 0)));
    const QString lessonId = addLesson(boris, QDateTime(today, QTime(15, 0)));
    // Boris's later-due homework is added first and an earlier-due one after it, while Anna's is
    // due later than both. The expected message text shows the pick is the lesson student's
    // homework with the latest due date, not the one added last.
    controller->addHomework(boris, utf8("Последнее"), today.addDays(9));
    controller->addHomework(boris, utf8("Первое"), today.addDays(2));
    controller->addHomework(anna, utf8("Чужое"), today.addDays(20));
    const DocumentInputs documents = documentInputs(*controller, m_clock);
    controller->saveAppSetting(QStringLiteral("tutor_full_name"), utf8("Смирнова Ольга"));
    const std::shared_ptr<const TutorWorkspace> workspace = controller->workspace();
    const Lesson lesson = workspace->lessonById(lessonId);

    const std::optional<DocumentExportInputs> lessonDocuments =
        lessonDocumentInputs(documents, lesson, workspace);
    ASSERT_TRUE(lessonDocuments.has_value());
    EXPECT_EQ(lessonDocuments->student.id, boris);
    EXPECT_EQ(lessonDocuments->lesson, lesson);
    EXPECT_EQ(lessonDocuments->workspace, workspace);

    const std::optional<MessagePreviewInputs> message =
        lessonMessageInputs(documents, lesson, workspace);
    ASSERT_TRUE(message.has_value());
    EXPECT_EQ(message->student.id, boris);
    EXPECT_EQ(message->lesson, lesson);
    ASSERT_TRUE(message->homework.has_value());
    EXPECT_EQ(message->homework->text, utf8("Последнее"));
    EXPECT_EQ(message->profile.tutorFullName, utf8("Смирнова Ольга"));
    EXPECT_EQ(message->workspace, workspace);
    // The lesson fixes the student, so the preview offers no choice of student.
    EXPECT_FALSE(message->allowStudentSelection);

    // A lesson whose student is not in the snapshot opens nothing.
    Lesson orphan = lesson;
    // With an unknown student both builders give nothing instead of inputs.
    orphan.studentId = QStringLiteral("missing");
    EXPECT_FALSE(lessonDocumentInputs(documents, orphan, workspace).has_value());
    EXPECT_FALSE(lessonMessageInputs(documents, orphan, workspace).has_value());
}

// The agenda's tiles offer "Документы" and "Сообщение" as buttons and in their menu, the day's
// cards "Сообщение"; each opens the export dialog or the message preview for that lesson, by mouse
// and by keyboard.
TEST_F(SchedulePageTest, TheLessonActionsOpenTheExportDialogAndTheMessagePreview)
{
    addStudent("Орлова", "Анна");
    const QString boris = addStudent("Петров", "Борис");
    const QString lesson = addLesson(boris, QDateTime(today, QTime(15, 0)));
    const QString tile = QStringLiteral("lesson-tile-") + lesson;
    struct Case
    {
        const char *view;
        const char *control; // after the lesson's name
        bool inMenu; // an item of the tile's menu
        bool byKeyboard;
        const char *dialog;
    };
    const Case cases[] = {
        {"month", "-documents", false, false, "document-export-dialog"},
        {"month", "-message", false, false, "message-preview-dialog"},
        {"month", "-documents", false, true, "document-export-dialog"},
        {"month", "-message", false, true, "message-preview-dialog"},
        {"month", "documents", true, false, "document-export-dialog"},
        {"month", "message", true, true, "message-preview-dialog"},
        {"day", "-message", false, false, "message-preview-dialog"},
        {"day", "-message", false, true, "message-preview-dialog"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << " " << c.control << (c.inMenu ? " menu" : "")
                                        << (c.byKeyboard ? " keyboard" : ""));
        remember(c.view, "2025-03-13");
        openPage();
        // Cards in the day view use the "day-lesson-" prefix; the month agenda uses the tile's.
        const QString owner = QLatin1StringView(c.view) == QLatin1StringView("day")
            ? QStringLiteral("day-lesson-") + lesson
            : tile;
        QAbstractButton *control = nullptr;
        if (c.inMenu) {
            click(owner + QStringLiteral("-actions"));
            QWidget *menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr);
            QStringList keys;
            const QString prefix = owner + QStringLiteral("-actions-menu-");
            for (auto *item : menu->findChildren<QAbstractButton *>()) {
                if (item->objectName().startsWith(prefix))
                    keys.append(item->objectName().mid(prefix.size()));
            }
            EXPECT_EQ(keys.mid(0, 2),
                      (QStringList {QStringLiteral("documents"), QStringLiteral("message")}));
            control = menu->findChild<QAbstractButton *>(prefix + QLatin1StringView(c.control));
        } else {
            control = find<QAbstractButton>(owner + QLatin1StringView(c.control));
        }
        ASSERT_NE(control, nullptr);
        ASSERT_TRUE(control->isVisible());
        // Each control must carry a non-empty accessible name, so assistive tools can announce it.
        EXPECT_FALSE(
            QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).isEmpty());
        if (c.byKeyboard) {
            control->setFocus(Qt::TabFocusReason);
            QTest::keyClick(control, c.inMenu ? Qt::Key_Return : Qt::Key_Space);
        } else {
            QTest::mouseClick(control, Qt::LeftButton);
        }
        settle();

        QDialog *dialog = nullptr;
        // Export and preview dialogs are children of the page; the visible one with the case's
        // name is taken.
        for (QDialog *candidate : page->findChildren<QDialog *>(QLatin1StringView(c.dialog))) {
            if (candidate->isVisible())
                dialog = candidate;
        }
        ASSERT_NE(dialog, nullptr);
        // Lesson details may sit in labels, select fields or line edits, so text is gathered from
        // all three.
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            texts.append(label->text());
        for (const SelectField *select : dialog->findChildren<SelectField *>())
            texts.append(select->currentText());
        for (const QLineEdit *field : dialog->findChildren<QLineEdit *>())
            texts.append(field->text());
        const QString shown = texts.join(QLatin1Char('\n'));
        // The dialog must name Boris and not Anna, and must show the lesson's date in ISO or
        // dd.MM.yyyy form.
        EXPECT_TRUE(shown.contains(utf8("Петров Борис"))) << qPrintable(shown);
        EXPECT_FALSE(shown.contains(utf8("Орлова Анна"))) << qPrintable(shown);
        EXPECT_TRUE(shown.contains(QStringLiteral("2025-03-13"))
                    || shown.contains(QStringLiteral("13.03.2025")))
            << qPrintable(shown);
        // Closing the dialog and dropping the page keeps windows from one case out of the next.
        dialog->reject();
        settle();
        page.reset();
        settle();
    }
}

} // namespace
} // namespace kalinor::test

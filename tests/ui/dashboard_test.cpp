#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "ui/dashboard/dashboard_page.h"
#include "ui/dashboard/reminder_dialog.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/info_card.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/schedule/lesson_editor_dialog.h"
#include "ui/students/student_dialogs.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>
#include <tuple>

namespace kalinor::test {
namespace {

// The fixed "today": SetUp puts the clock at its noon, so lessons of this date are today's until a
// test moves the clock.
const QDate day(2026, 12, 16);

// A local date and time with zero seconds, e.g. at(day, 9, 5) is 09:05:00 of the fixed day.
QDateTime at(QDate date, int hour, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute));
}

// Lets queued work (layouts, deferred deletes, resumed coroutines) run.
void settle()
{
    // Three passes rather than one, so work queued by an earlier pass (a deferred delete that
    // posts a relayout) also gets its turn.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Fixture for page tests; the actions given to the page and the page itself are members, so a test
// can set callbacks before openPage and inspect the page after it.
class DashboardTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        // The clock is set before the controller is opened, so anything the controller reads from
        // it at start already sees noon of the fixed day.
        m_clock->set(at(day, 12));
        openController();
    }

    // A controller on a new, empty database file, for one case of a table.
    void useFreshDatabase(const QString &name)
    {
        // The page goes first: it holds a reference to the old controller, and settle lets its
        // deferred deletions run before that controller is destroyed by the assignment below.
        page.reset();
        settle();
        // Each name gives its own .sqlite file in the fixture's directory, so the names passed by
        // the cases of one table must differ or they would reuse a database.
        controller = std::make_unique<WorkspaceController>(
            LocalTutorDatabase::openAtPath(m_dir.filePath(name + QStringLiteral(".sqlite")),
                                           m_clock),
            std::make_shared<NoNotifications>(), m_clock);
    }

    void TearDown() override
    {
        // Same order as in useFreshDatabase: the page must be gone before the fixture destroys the
        // controller it refers to.
        page.reset();
        settle();
    }

    // The full name is last name, a space, first name, which is what the tiles show ("Орлова
    // Анна"); the subject is passed untrimmed so the tile test can check trimming.
    QString addStudent(const char *lastName, const char *firstName, const char *subject = "")
    {
        StudentDraft draft;
        draft.lastName = utf8(lastName);
        draft.firstName = utf8(firstName);
        draft.name = draft.lastName + QLatin1Char(' ') + draft.firstName;
        draft.subject = utf8(subject);
        return controller->addStudent(draft);
    }

    QString addLesson(const QString &student, const QDateTime &startsAt,
                      LessonStatus status = LessonStatus::planned, const char *topic = "",
                      qint64 price = 1500)
    {
        // addLesson on the controller returns no id, so the new lesson is found by comparing
        // lesson ids before and after; if none is new the id stays empty.
        QSet<QString> before;
        for (const Lesson &lesson : controller->workspace()->lessons())
            before.insert(lesson.id);
        // Every lesson made here lasts 60 minutes; the price defaults to 1500.
        controller->addLesson(student, startsAt, 60, utf8(topic), price);
        QString id;
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            if (!before.contains(lesson.id))
                id = lesson.id;
        }
        // A lesson is always created planned and then moved to the wanted status by a separate
        // update, so a failing status update would show in the test that asked for it.
        if (status != LessonStatus::planned)
            controller->updateLessonStatus(id, status);
        return id;
    }

    // The id of the reminder just added (reminders made in the same instant tie on their time).
    QString addReminder(const char *title, const char *due)
    {
        // Found the same way as lessons, by ids missing from the list taken before; ADD_FAILURE
        // marks the test failed and the empty id returned keeps later lookups from matching.
        QStringList before;
        for (const Reminder &reminder : controller->workspace()->reminders())
            before.append(reminder.id);
        controller->addReminder(utf8(title), utf8(due));
        for (const Reminder &reminder : controller->workspace()->reminders()) {
            if (!before.contains(reminder.id))
                return reminder.id;
        }
        ADD_FAILURE() << "no new reminder";
        return {};
    }

    // Replaces any page open before, so each call builds the page afresh from the controller's
    // current data; the height of 1000 is fixed and only the width varies.
    DashboardPage &openPage(int width = 1100)
    {
        page = std::make_unique<DashboardPage>(*controller, actions, m_clock);
        page->resize(width, 1000);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        settle();
        return *page;
    }

    // The first descendant of the page with that object name and type, nullptr when there is none.
    template<typename T = QWidget> T *find(const QString &name) const
    {
        return page->findChild<T *>(name);
    }

    // "<missing>" rather than an empty string, so an absent label never passes a check that
    // expects an empty text, such as a reminder without a due label.
    QString text(const char *name) const
    {
        const auto *label = find<QLabel>(QLatin1StringView(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }

    // The object names of the lesson tiles, top to bottom.
    QStringList lessonTiles() const
    {
        QList<QWidget *> tiles;
        // Lesson tiles are told apart by their name prefix; the id follows it.
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            if (widget->objectName().startsWith(QStringLiteral("lesson-tile-")))
                tiles.append(widget);
        }
        // Sorted by their top edge in page coordinates, since the order of findChildren need not
        // be the order on screen.
        std::sort(tiles.begin(), tiles.end(), [this](QWidget *a, QWidget *b) {
            return a->mapTo(page.get(), QPoint()).y() < b->mapTo(page.get(), QPoint()).y();
        });
        QStringList names;
        for (QWidget *tile : tiles)
            names.append(tile->objectName());
        return names;
    }

    double progress() const
    {
        const auto *bar = find<QProgressBar>(QStringLiteral("dashboard-progress"));
        // The bar's position as a fraction of its range, e.g. range 0 to 5 at value 2 gives 0.4;
        // -1 when the bar is missing, so no expected fraction between 0 and 1 can match.
        return bar ? double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum())
                   : -1.0;
    }

    QString snack() const
    {
        // An empty string when no snack bar is shown, which the tests use to assert that no
        // message came.
        const SnackBar *snack = SnackBar::current(page.get());
        return snack ? snack->text() : QString();
    }

    void click(const QString &name)
    {
        // ASSERT stops only this helper; the calling test goes on, but the failure is recorded
        // with the name that was not found.
        auto *button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << qPrintable(name);
        QTest::mouseClick(button, Qt::LeftButton);
        settle(); // the rebuilt page gets its geometry, as before the next click of a user
    }

    // The dialog of type T that is open over the page, if any.
    template<typename T> T *openDialog() const
    {
        // Dialogs are searched from the page's top-level window, and only a visible one counts, so
        // a closed dialog not yet deleted reads as none.
        for (T *dialog : page->window()->findChildren<T *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Passed to the page when it is built, so callbacks must be set before openPage to take
    // effect.
    DashboardActions actions;
    std::unique_ptr<DashboardPage> page;
};

TEST_F(DashboardTest, ShowsTheHeaderWithItsTwoActions)
{
    openPage();
    EXPECT_EQ(text("page-title"), utf8("Сегодня"));
    const auto *addLesson = find<QPushButton>(QStringLiteral("dashboard-add-lesson"));
    const auto *addStudent = find<QPushButton>(QStringLiteral("dashboard-add-student"));
    ASSERT_NE(addLesson, nullptr);
    ASSERT_NE(addStudent, nullptr);
    EXPECT_EQ(addLesson->text(), utf8("Занятие"));
    // The "variant" property carries the button's style, filled for the main action and outlined
    // for the other.
    EXPECT_EQ(addLesson->property("variant").toString(), QStringLiteral("filled"));
    EXPECT_EQ(addStudent->text(), utf8("Ученик"));
    EXPECT_EQ(addStudent->property("variant").toString(), QStringLiteral("outlined"));
}

// Today's lessons by status: what the productivity line, the bar, the lessons figure and the
// list make of them. Cancelled and moved lessons count nowhere.
TEST_F(DashboardTest, CountsTodaysLessonsByStatus)
{
    using enum LessonStatus;
    // For each row: line is completed over completed plus planned, bar is the same ratio,
    // plannedFigure counts the planned ones, and only planned lessons get tiles; e.g. two
    // completed and three planned give "2 из 5", 0.4, "3" and three tiles.
    const struct
    {
        const char *name;
        QList<LessonStatus> lessons;
        const char *line;
        double bar;
        const char *plannedFigure;
        int tiles;
    } cases[] = {
        {"none", {}, "0 из 0 уроков", 0.0, "0", 0},
        {"two done, three planned",
         {completed, planned, completed, planned, planned},
         "2 из 5 уроков",
         0.4,
         "3",
         3},
        {"one cancelled", {canceled}, "0 из 0 уроков", 0.0, "0", 0},
        {"cancelled and moved beside a planned one",
         {canceled, planned, moved},
         "0 из 1 уроков",
         0.0,
         "1",
         1},
        {"all done", {completed, completed}, "2 из 2 уроков", 1.0, "0", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the database file name, so each row starts from an empty store.
        useFreshDatabase(QString::fromUtf8(c.name));
        const QString student = addStudent("Орлова", "Анна");
        // One lesson per hour from 08:00, all on the fixed day, so every status in the row counts
        // as today's.
        int hour = 8;
        for (const LessonStatus status : c.lessons)
            addLesson(student, at(day, hour++), status);
        openPage();
        EXPECT_EQ(text("dashboard-productivity"), utf8(c.line));
        EXPECT_NEAR(progress(), c.bar, 0.001);
        EXPECT_EQ(text("metric-lessons-today"), utf8(c.plannedFigure));
        EXPECT_EQ(lessonTiles().size(), c.tiles);
        // The empty-state widget exists exactly when the list has no tile.
        EXPECT_EQ(find(QStringLiteral("dashboard-lessons-empty")) != nullptr, c.tiles == 0);
    }
}

TEST_F(DashboardTest, ListsOnlyTodaysPlannedLessonsInStartOrder)
{
    const QString student = addStudent("Орлова", "Анна");
    // The lessons at 23:30 the day before and 00:30 the day after must stay out; the 00:00 one is
    // listed although it lies before the clock's noon, so the whole day counts.
    addLesson(student, at(day.addDays(-1), 23, 30));
    const QString late = addLesson(student, at(day, 23, 30));
    const QString early = addLesson(student, at(day, 0, 0));
    const QString noon = addLesson(student, at(day, 12, 15));
    addLesson(student, at(day.addDays(1), 0, 30));
    openPage();
    // Start order, not the order of adding: 00:00, 12:15, 23:30.
    EXPECT_EQ(
        lessonTiles(),
        QStringList({QStringLiteral("lesson-tile-") + early, QStringLiteral("lesson-tile-") + noon,
                     QStringLiteral("lesson-tile-") + late}));
    EXPECT_EQ(text("dashboard-productivity"), utf8("0 из 3 уроков"));
    EXPECT_EQ(find(QStringLiteral("dashboard-lessons-empty")), nullptr);
}

// A tile: the start time, the student, the subject and the topic when there are any, the price.
TEST_F(DashboardTest, LessonTileShowsTimeStudentDetailsAndPrice)
{
    // Subject and topic are trimmed and joined with " · "; a blank one is left out, and when both
    // are blank the details label is absent altogether.
    const struct
    {
        const char *subject;
        const char *topic;
        std::optional<const char *> details;
    } cases[] = {
        {" Математика ", "  Дроби ", "Математика · Дроби"},
        {"", "Дроби", "Дроби"},
        {"Математика", "   ", "Математика"},
        {"", "", std::nullopt},
    };
    // A different minute per case gives each its own start time, checked as 09:05, 09:15 and so
    // on, and its own database name.
    int minute = 5;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subject + std::string("|") + c.topic);
        useFreshDatabase(QString::number(minute));
        const QString student = addStudent("Орлова", "Анна", c.subject);
        const QString lesson =
            addLesson(student, at(day, 9, minute), LessonStatus::planned, c.topic, 12500);
        openPage();
        const QWidget *tile = find(QStringLiteral("lesson-tile-") + lesson);
        ASSERT_NE(tile, nullptr);
        QStringList texts;
        for (const QLabel *label : tile->findChildren<QLabel *>())
            texts.append(label->text());
        // The minute is zero-padded to two digits, so 5 shows as "09:05".
        QStringList expected = {QStringLiteral("09:%1").arg(minute, 2, 10, QLatin1Char('0')),
                                utf8("Орлова Анна")};
        if (c.details)
            expected.append(utf8(*c.details));
        // A price of 12500 shows with a space between the thousands, "12 500 ₽".
        expected.append(utf8("12 500 ₽"));
        // Compared as a whole list, so a label the tile should not have, or a wrong order among
        // them, fails the case.
        EXPECT_EQ(texts, expected);
        EXPECT_NE(find(QStringLiteral("lesson-done-") + lesson), nullptr);
        EXPECT_NE(find(QStringLiteral("lesson-archive-") + lesson), nullptr);
        minute += 10;
    }
}

// Marking done and archiving from a tile: the controller reloads, the tile goes, the figures
// follow, and a snack tells what happened.
TEST_F(DashboardTest, TileButtonsChangeTheLessonAndTheFigures)
{
    // stored is the lesson's status after the click, or nothing when the lesson is no longer among
    // the workspace's lessons, which is how archiving shows here.
    const struct
    {
        const char *button;
        std::optional<LessonStatus> stored; // none: archived
        const char *line;
        double bar;
        const char *snack;
    } cases[] = {
        {"lesson-done-", LessonStatus::completed, "2 из 3 уроков", 2.0 / 3, "Занятие проведено"},
        {"lesson-archive-", std::nullopt, "1 из 2 уроков", 0.5, "Занятие убрано в архив"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        useFreshDatabase(QLatin1StringView(c.button));
        const QString student = addStudent("Орлова", "Анна");
        // One completed and two planned lessons give "1 из 3" before the click.
        addLesson(student, at(day, 9), LessonStatus::completed);
        const QString first = addLesson(student, at(day, 10));
        const QString second = addLesson(student, at(day, 11));
        openPage();
        EXPECT_EQ(text("dashboard-productivity"), utf8("1 из 3 уроков"));

        // Done turns the first into completed, 2 of 3 and a bar of 2/3; archiving removes it from
        // the counts, 1 of 2 and 0.5; either way only the second keeps a tile.
        click(QLatin1StringView(c.button) + first);

        std::optional<LessonStatus> stored;
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            if (lesson.id == first)
                stored = lesson.status;
        }
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(lessonTiles(), QStringList({QStringLiteral("lesson-tile-") + second}));
        EXPECT_EQ(text("dashboard-productivity"), utf8(c.line));
        EXPECT_NEAR(progress(), c.bar, 0.001);
        EXPECT_EQ(text("metric-lessons-today"), QStringLiteral("1"));
        EXPECT_EQ(snack(), utf8(c.snack));
    }
}

TEST_F(DashboardTest, AFailedTileActionShowsTheErrorAndKeepsTheTile)
{
    const QString student = addStudent("Орлова", "Анна");
    const QString lesson = addLesson(student, at(day, 10));
    openPage();
    // Updates of the lessons table are refused from here on, so both buttons fail on the same
    // lesson and each must leave the tile and the counts as they were.
    failWrites("UPDATE ON lessons");
    for (const char *button : {"lesson-done-", "lesson-archive-"}) {
        SCOPED_TRACE(button);
        click(QLatin1StringView(button) + lesson);
        EXPECT_TRUE(snack().contains(utf8("запись отклонена"))) << qPrintable(snack());
        EXPECT_EQ(lessonTiles(), QStringList({QStringLiteral("lesson-tile-") + lesson}));
        EXPECT_EQ(text("dashboard-productivity"), utf8("0 из 1 уроков"));
    }
}

// The debt is what the students with a negative balance owe, archived ones included; a positive
// balance reduces nothing. Only active students count as active.
TEST_F(DashboardTest, DebtAndActiveStudents)
{
    // Each student gets a balance and a status: a negative balance comes from one completed lesson
    // priced at its amount, a positive one from a prepayment, and zero from neither.
    const struct
    {
        const char *name;
        // Debt is the sum of negative balances over every status, credit offsets nothing; the
        // active figure counts only active students; e.g. -2400000 archived and -200 active give
        // "2 400 200 ₽" and "1".
        QList<std::pair<qint64, StudentStatus>> students; // balance, status
        const char *debt;
        bool owing;
        const char *active;
    } cases[] = {
        {"nobody", {}, "0 ₽", false, "0"},
        {"settled", {{0, StudentStatus::active}, {0, StudentStatus::paused}}, "0 ₽", false, "1"},
        {"one owes", {{-1800, StudentStatus::active}}, "1 800 ₽", true, "1"},
        {"a prepayment does not offset",
         {{-1800, StudentStatus::active}, {5000, StudentStatus::active}},
         "1 800 ₽",
         true,
         "2"},
        {"archived debt counts",
         {{-2400000, StudentStatus::archived}, {-200, StudentStatus::active}},
         "2 400 200 ₽",
         true,
         "1"},
        {"only credit", {{5000, StudentStatus::active}}, "0 ₽", false, "1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        useFreshDatabase(QString::fromUtf8(c.name));
        for (const auto &[balance, status] : c.students) {
            const QString student = addStudent("Орлова", "Анна");
            // Both the lesson and the payment are dated three days before, so they make the
            // balance without appearing among today's lessons.
            if (balance < 0)
                addLesson(student, at(day.addDays(-3), 10), LessonStatus::completed, "", -balance);
            if (balance > 0)
                controller->addPayment(student, balance, at(day.addDays(-3), 9),
                                       PaymentPurpose::prepayment, PaymentPayerType::individual);
            // The status is changed after the money, so an archived student still carries the debt
            // made while active.
            if (status != StudentStatus::active)
                controller->updateStudentStatus(student, status);
        }
        openPage();
        EXPECT_EQ(text("metric-debt"), utf8(c.debt));
        const QWidget *icon = find(QStringLiteral("metric-debt-icon"));
        ASSERT_NE(icon, nullptr);
        // The debt icon is tinted with the warning colour only when something is owed.
        EXPECT_EQ(icon->property("tint").value<QColor>(),
                  c.owing ? Theme::palette().warning : Theme::palette().muted);
        EXPECT_EQ(text("metric-active-students"), utf8(c.active));
    }
}

TEST_F(DashboardTest, MetricGridUsesFourColumnsFrom900Wide)
{
    // The top edge of a named metric in page coordinates; equal tops mean the same row of the
    // grid.
    const auto top = [this](const char *name) {
        return find(QLatin1StringView(name))->mapTo(page.get(), QPoint()).y();
    };
    openPage(1200);
    // At 1200 wide all three metrics share one row.
    EXPECT_EQ(top("metric-lessons-today"), top("metric-debt"));
    EXPECT_EQ(top("metric-lessons-today"), top("metric-active-students"));
    page->resize(700, 1000);
    settle();
    EXPECT_EQ(top("metric-lessons-today"), top("metric-active-students"));
    // At 700 wide the debt figure wraps to a row below while the other two stay side by side;
    // resizing back checks that the grid reflows both ways.
    EXPECT_GT(top("metric-debt"), top("metric-lessons-today"));
    page->resize(1200, 1000);
    settle();
    EXPECT_EQ(top("metric-lessons-today"), top("metric-debt"));
}

TEST_F(DashboardTest, OpenScheduleCallsTheNavigation)
{
    int opened = 0;
    // Set before openPage, since the page takes its actions when it is built.
    actions.openSchedule = [&opened] {
        ++opened;
    };
    openPage();
    click(QStringLiteral("dashboard-open-schedule"));
    EXPECT_EQ(opened, 1);
}

TEST_F(DashboardTest, HeaderActionsOpenTheLessonAndStudentDialogs)
{
    addStudent("Орлова", "Анна");
    openPage();
    click(QStringLiteral("dashboard-add-lesson"));
    settle();
    auto *lessonEditor = openDialog<LessonEditorDialog>();
    ASSERT_NE(lessonEditor, nullptr);
    // Each dialog is rejected and settled before the next button is clicked, so openDialog cannot
    // find the earlier one still visible.
    lessonEditor->reject();
    settle();

    click(QStringLiteral("dashboard-add-student"));
    settle();
    auto *studentForm = openDialog<StudentFormDialog>();
    ASSERT_NE(studentForm, nullptr);
    studentForm->reject();
    settle();
}

// The page rebuilds itself at the next local midnight of its clock, so a lesson of tomorrow
// shows up without any action once the day has changed.
TEST_F(DashboardTest, MidnightRefreshShowsTheNewDay)
{
    const QString student = addStudent("Орлова", "Анна");
    const QString lesson = addLesson(student, at(day.addDays(1), 0, 30));
    // 100 ms before midnight, so the page's timer is due almost at once.
    m_clock->set(QDateTime(day, QTime(23, 59, 59, 900)));
    openPage();
    auto *timer = find<QTimer>(QStringLiteral("dashboard-midnight"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(lessonTiles().isEmpty());
    EXPECT_EQ(text("metric-lessons-today"), QStringLiteral("0"));

    const QDateTime afterMidnight(day.addDays(1), QTime(0, 0, 0, 100));
    // Moving the injected clock changes nothing by itself; only the timer firing makes the page
    // read the clock again.
    m_clock->set(afterMidnight);
    EXPECT_TRUE(lessonTiles().isEmpty()); // nothing changes before the timer fires
    QSignalSpy fired(timer, &QTimer::timeout);
    // The timer runs in real time and was set for about 100 ms; the wait allows up to 5 s.
    ASSERT_TRUE(fired.wait(5000));

    EXPECT_EQ(lessonTiles(), QStringList({QStringLiteral("lesson-tile-") + lesson}));
    EXPECT_EQ(text("metric-lessons-today"), QStringLiteral("1"));
    EXPECT_EQ(text("dashboard-productivity"), utf8("0 из 1 уроков"));
    // And the next midnight is due.
    EXPECT_TRUE(timer->isActive());
    // Counted from the clock at the rebuild: from 00:00:00.100 to the midnight after, 100 ms short
    // of a full day on a day without a time change.
    EXPECT_EQ(timer->interval(), afterMidnight.msecsTo(QDateTime(day.addDays(2), QTime(0, 0))));
}

TEST_F(DashboardTest, MidnightTimerIsSetFromTheInjectedClock)
{
    // The real length of a local day, from its midnight to the next, so the daylight-saving rows
    // hold whatever the zone, 23 or 25 hours where it changes and 24 elsewhere.
    const auto localDay = [](QDate date) {
        return QDateTime(date, QTime(0, 0)).msecsTo(QDateTime(date.addDays(1), QTime(0, 0)));
    };
    const struct
    {
        QDateTime now;
        qint64 interval;
    } cases[] = {
        {QDateTime(day, QTime(12, 0)), 12 * 3600 * 1000},
        {QDateTime(day, QTime(23, 59, 30)), 30 * 1000},
        {QDateTime(day, QTime(0, 0)), 24 * 3600 * 1000},
        // Days of a daylight-saving change where the zone has one: 23 and 25 hours long.
        {QDateTime(QDate(2026, 3, 8), QTime(0, 0)), localDay(QDate(2026, 3, 8))},
        {QDateTime(QDate(2026, 11, 1), QTime(0, 0)), localDay(QDate(2026, 11, 1))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString());
        m_clock->set(c.now);
        // A page on the stack with no actions, destroyed at the end of each case, so each reads
        // the clock set just before it.
        DashboardPage page(*controller, {}, m_clock);
        const auto *timer = page.findChild<QTimer *>(QStringLiteral("dashboard-midnight"));
        ASSERT_NE(timer, nullptr);
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(timer->isSingleShot());
        EXPECT_EQ(timer->interval(), c.interval);
    }
}

TEST_F(DashboardTest, ReminderTilesShowTheirState)
{
    // The done reminder is added first and still must end up below the open one.
    const QString done = addReminder("Распечатать вариант", "");
    controller->updateReminderDone(done, true);
    const QString open = addReminder("Позвонить маме Анны", "19:00");
    openPage();
    EXPECT_EQ(find(QStringLiteral("dashboard-reminders-empty")), nullptr);
    const struct
    {
        QString id;
        bool done;
        const char *title;
        const char *due;
    } cases[] = {
        {open, false, "Позвонить маме Анны", "19:00"},
        {done, true, "Распечатать вариант", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        const auto *check = find<QAbstractButton>(QStringLiteral("reminder-done-") + c.id);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->isChecked(), c.done);
        const auto *title = find<QLabel>(QStringLiteral("reminder-title-") + c.id);
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), utf8(c.title));
        // A done reminder's title is struck out and gets the "muted" role, an open one keeps
        // "strong".
        EXPECT_EQ(title->font().strikeOut(), c.done);
        EXPECT_EQ(title->property("role").toString(),
                  c.done ? QStringLiteral("muted") : QStringLiteral("strong"));
        // The reminder added with an empty due label shows an empty chip, not a missing label.
        EXPECT_EQ(text(qPrintable(QStringLiteral("reminder-due-") + c.id)), utf8(c.due));
        EXPECT_NE(find(QStringLiteral("reminder-archive-") + c.id), nullptr);
    }
    // Not done first.
    EXPECT_LT(find(QStringLiteral("reminder-tile-") + open)->mapTo(page.get(), QPoint()).y(),
              find(QStringLiteral("reminder-tile-") + done)->mapTo(page.get(), QPoint()).y());
}

// A long list builds only the tiles near the view; scrolled through, it shows every reminder
// once, in the stored order.
TEST_F(DashboardTest, ALongReminderListBuildsItsTilesAsTheyScrollIn)
{
    // Sixty reminders, enough for the list to reach well past one screen.
    for (int i = 0; i < 60; ++i)
        controller->addReminder(QStringLiteral("Дело %1").arg(i), QString());
    openPage();
    QStringList expected;
    for (const Reminder &reminder : controller->workspace()->reminders())
        expected.append(QStringLiteral("reminder-tile-") + reminder.id);
    const QRegularExpression tileName(QStringLiteral("^reminder-tile-"));
    auto *scroll = page->findChild<QAbstractScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    // The scroll range covers every reminder before any scrolling, so tiles built later do not
    // change the range.
    ASSERT_GT(bar->maximum(), 2000); // the whole list's height is there from the start

    QStringList shown;
    qsizetype mostBuilt = 0;
    // Steps of half the viewport's height, so every tile lies at least partly in view at one of
    // the positions.
    for (int position = 0;; position += scroll->viewport()->height() / 2) {
        // The scroll bar clamps a value past its maximum, so the last step shows the end of the
        // list.
        bar->setValue(position);
        settle();
        const QList<InfoCard *> built = page->findChildren<InfoCard *>(tileName);
        mostBuilt = std::max(mostBuilt, built.size());
        QList<InfoCard *> inView;
        for (InfoCard *tile : built) {
            const QRect area(tile->mapTo(scroll->viewport(), QPoint()), tile->size());
            // A tile counts only when visible and overlapping the viewport; a built tile outside
            // the view does not.
            if (tile->isVisible() && scroll->viewport()->rect().intersects(area))
                inView.append(tile);
        }
        std::sort(inView.begin(), inView.end(), [](InfoCard *a, InfoCard *b) {
            return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y();
        });
        for (const InfoCard *tile : inView) {
            // Each tile name is added the first time it is seen, so the final list matches only if
            // every reminder appeared once and in the stored order.
            if (!shown.contains(tile->objectName()))
                shown.append(tile->objectName());
        }
        if (position >= bar->maximum())
            break;
    }
    EXPECT_EQ(shown, expected);
    // At most 25 of the 60 tiles existed at any position visited.
    EXPECT_LE(mostBuilt, 25) << "tiles built at once";
}

// A change leaves what it does not touch as it was: the same tiles and labels, the same scroll
// position; the ticked reminder's tile is updated, not replaced.
TEST_F(DashboardTest, AChangeUpdatesThePageInPlace)
{
    const QString student = addStudent("Орлова", "Анна");
    const QString first = addLesson(student, at(day, 10));
    const QString second = addLesson(student, at(day, 11));
    // Thirty reminders make the page scroll, so keeping the scroll position can be checked.
    for (int i = 0; i < 30; ++i)
        controller->addReminder(QStringLiteral("Дело %1").arg(i), QStringLiteral("завтра"));
    const QString last = controller->workspace()->reminders().back().id;
    openPage();
    auto *scroll = page->findChild<QAbstractScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // Scrolled to the bottom so the last reminder's tile is built and the position to keep is not
    // zero.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
    const int position = scroll->verticalScrollBar()->value();
    QWidget *const firstTile = find(QStringLiteral("lesson-tile-") + first);
    QWidget *const secondTile = find(QStringLiteral("lesson-tile-") + second);
    QWidget *const lastTile = find(QStringLiteral("reminder-tile-") + last);
    QLabel *const productivity = find<QLabel>(QStringLiteral("dashboard-productivity"));
    ASSERT_NE(lastTile, nullptr);

    click(QStringLiteral("reminder-done-") + last);
    EXPECT_TRUE(controller->workspace()->reminders().back().isDone);
    // Pointer comparisons: the same widget objects must still be there after the change, not equal
    // new ones.
    EXPECT_EQ(find(QStringLiteral("reminder-tile-") + last), lastTile);
    EXPECT_TRUE(find<QAbstractButton>(QStringLiteral("reminder-done-") + last)->isChecked());
    EXPECT_EQ(find(QStringLiteral("lesson-tile-") + first), firstTile);
    EXPECT_EQ(find(QStringLiteral("lesson-tile-") + second), secondTile);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), position);

    click(QStringLiteral("lesson-done-") + first);
    // The completed lesson leaves the list while the other tile and the productivity label stay
    // the same objects, the label with its new count.
    EXPECT_EQ(find(QStringLiteral("lesson-tile-") + first), nullptr);
    EXPECT_EQ(find(QStringLiteral("lesson-tile-") + second), secondTile);
    EXPECT_EQ(find<QLabel>(QStringLiteral("dashboard-productivity")), productivity);
    EXPECT_EQ(productivity->text(), utf8("1 из 2 уроков"));
    EXPECT_EQ(find(QStringLiteral("reminder-tile-") + last), lastTile);
}

// Tab goes from "Добавить" through every reminder's check box and archive button in the list's
// order, the page scrolling along to the tiles built as they come into view; each control is
// named for screen readers.
TEST_F(DashboardTest, TabReachesEveryReminderInOrder)
{
    for (int i = 0; i < 25; ++i)
        controller->addReminder(QStringLiteral("Дело %1").arg(i), QStringLiteral("завтра"));
    openPage();
    // The page is made the active window, as keyboard focus and Tab handling depend on it.
    QApplication::setActiveWindow(page.get());
    auto *scroll = page->findChild<QAbstractScrollArea *>();
    find(QStringLiteral("dashboard-add-reminder"))->setFocus(Qt::TabFocusReason);
    for (const Reminder &reminder : controller->workspace()->reminders()) {
        SCOPED_TRACE(reminder.title.toStdString());
        // Each reminder gives two Tab stops: its check box, named by the reminder's title, then
        // its archive button with a fixed name.
        for (const auto &[prefix, role, name] :
             {std::tuple {"reminder-done-", QAccessible::CheckBox, reminder.title},
              std::tuple {"reminder-archive-", QAccessible::Button,
                          utf8("Архивировать напоминание")}}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settle();
            QWidget *focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            // ASSERT ends the test at the first wrong stop, so one missed stop does not make all
            // later checks fail.
            ASSERT_EQ(focused->objectName(), QLatin1StringView(prefix) + reminder.id);
            const QRect area(focused->mapTo(scroll->viewport(), QPoint()), focused->size());
            // The focused control must lie wholly inside the viewport, which shows the page
            // scrolled to it.
            EXPECT_TRUE(scroll->viewport()->rect().contains(area));
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focused);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->role(), role);
            EXPECT_EQ(accessible->text(QAccessible::Name), name);
        }
    }
    // And back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(),
              QStringLiteral("reminder-done-") + controller->workspace()->reminders().back().id);
}

// A lesson added while the page is open takes its place in the keyboard's order: by its time,
// before the reminders.
TEST_F(DashboardTest, ALessonAddedInPlaceTakesItsPlaceInTheTabOrder)
{
    const QString student = addStudent("Орлова", "Анна");
    const QString noon = addLesson(student, at(day, 12));
    const QString reminder = addReminder("Позвонить", "завтра");
    openPage();
    // Added after the page was built, so the page must fit it into place without being opened
    // again.
    const QString morning = addLesson(student, at(day, 9));
    settle();
    QApplication::setActiveWindow(page.get());
    find(QStringLiteral("dashboard-open-schedule"))->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget()->objectName());
    }
    // Lesson tiles come in their start order, 09:00 before 12:00, then the reminder card's add
    // button, then the reminders.
    EXPECT_EQ(reached,
              QStringList({QStringLiteral("lesson-done-") + morning,
                           QStringLiteral("lesson-archive-") + morning,
                           QStringLiteral("lesson-done-") + noon,
                           QStringLiteral("lesson-archive-") + noon,
                           QStringLiteral("dashboard-add-reminder"),
                           QStringLiteral("reminder-done-") + reminder}));
}

// Archiving the focused reminder from the keyboard leaves the focus on the next reminder's
// archive button, on the one before when it was the last, and on "Добавить" when none is left.
TEST_F(DashboardTest, TheFocusStaysInTheListWhenItsReminderGoes)
{
    addReminder("Купить мел", "сегодня");
    addReminder("Позвонить", "завтра");
    addReminder("Написать", "19:00");
    openPage();
    QApplication::setActiveWindow(page.get());
    // The cases act on one list that shrinks by one each time, so their order matters: from three
    // reminders, then two, then one.
    const struct
    {
        const char *name;
        qsizetype archived; // its place in the list
        std::optional<qsizetype> focused; // the place of the reminder that gets the focus
    } cases[] = {
        {"the middle one", 1, 2},
        {"the last one", 1, 0},
        {"the only one", 0, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList ids;
        for (const Reminder &reminder : controller->workspace()->reminders())
            ids.append(reminder.id);
        auto *button = find(QStringLiteral("reminder-archive-") + ids[c.archived]);
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        // Space on the focused button presses it, as a keyboard user would.
        QTest::keyClick(button, Qt::Key_Space);
        settle();
        ASSERT_EQ(controller->workspace()->reminders().size(), ids.size() - 1);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(),
                  c.focused ? QStringLiteral("reminder-archive-") + ids[*c.focused]
                            : QStringLiteral("dashboard-add-reminder"));
    }
}

TEST_F(DashboardTest, TickingAReminderStoresItsDoneFlag)
{
    const QString reminder = addReminder("Позвонить", "завтра");
    openPage();
    // Two clicks in turn: the first ticks, the second unticks, and the title's strike-out follows
    // each.
    for (const bool done : {true, false}) {
        SCOPED_TRACE(done);
        click(QStringLiteral("reminder-done-") + reminder);
        EXPECT_EQ(controller->workspace()->reminders().front().isDone, done);
        const auto *check = find<QAbstractButton>(QStringLiteral("reminder-done-") + reminder);
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->isChecked(), done);
        EXPECT_EQ(find<QLabel>(QStringLiteral("reminder-title-") + reminder)->font().strikeOut(),
                  done);
    }
}

// A tick the store refuses: the message in the snack bar, and the box shows the stored state again.
TEST_F(DashboardTest, ARefusedTickShowsTheErrorAndTheStoredState)
{
    const QString reminder = addReminder("Позвонить", "завтра");
    openPage();
    // Updates of the reminders table are refused, so the tick fails and the box must return to the
    // stored, unticked state.
    failWrites("UPDATE ON reminders");
    click(QStringLiteral("reminder-done-") + reminder);
    EXPECT_TRUE(snack().contains(utf8("запись отклонена"))) << qPrintable(snack());
    EXPECT_FALSE(controller->workspace()->reminders().front().isDone);
    const auto *check = find<QAbstractButton>(QStringLiteral("reminder-done-") + reminder);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(find<QLabel>(QStringLiteral("reminder-title-") + reminder)->font().strikeOut());
}

TEST_F(DashboardTest, ArchivingRemindersLeavesTheEmptyCard)
{
    const QString first = addReminder("Позвонить", "завтра");
    const QString second = addReminder("Купить мел", "сегодня");
    openPage();
    // The second reminder goes first, so the empty card must stay hidden while one is left.
    click(QStringLiteral("reminder-archive-") + second);
    ASSERT_EQ(controller->workspace()->reminders().size(), 1);
    EXPECT_EQ(controller->workspace()->reminders().front().id, first);
    EXPECT_EQ(find(QStringLiteral("reminder-tile-") + second), nullptr);
    EXPECT_NE(find(QStringLiteral("reminder-tile-") + first), nullptr);
    EXPECT_EQ(find(QStringLiteral("dashboard-reminders-empty")), nullptr);

    click(QStringLiteral("reminder-archive-") + first);
    EXPECT_TRUE(controller->workspace()->reminders().isEmpty());
    EXPECT_NE(find(QStringLiteral("dashboard-reminders-empty")), nullptr);
    EXPECT_EQ(snack(), QString()); // archived at once, without a message
}

// Both "Добавить" buttons open the new-reminder dialog; the two texts are stored as typed, so an
// emptied "Когда" gives an empty chip.
TEST_F(DashboardTest, AddingAReminderFromThePage)
{
    // The first button is looked for while the list is empty, the second is the card's usual one;
    // each run gets a fresh, empty database so both start from the empty card.
    for (const char *button : {"dashboard-add-first-reminder", "dashboard-add-reminder"}) {
        SCOPED_TRACE(button);
        useFreshDatabase(QLatin1StringView(button));
        openPage();
        ASSERT_NE(find(QStringLiteral("dashboard-reminders-empty")), nullptr);
        click(QLatin1StringView(button));
        auto *dialog = openDialog<ReminderDialog>();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit *>(QStringLiteral("reminder-title"))
            ->setText(utf8("Купить мел"));
        // The offered due label is cleared, so the stored label and its chip must be empty.
        dialog->findChild<QLineEdit *>(QStringLiteral("reminder-due"))->clear();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("reminder-save")),
                          Qt::LeftButton);
        settle();
        EXPECT_EQ(openDialog<ReminderDialog>(), nullptr);

        ASSERT_EQ(controller->workspace()->reminders().size(), 1);
        const Reminder stored = controller->workspace()->reminders().front();
        EXPECT_EQ(stored.title, utf8("Купить мел"));
        EXPECT_EQ(stored.dueLabel, QString());
        EXPECT_EQ(text("reminder-title-" + stored.id.toUtf8()), utf8("Купить мел"));
        EXPECT_EQ(text("reminder-due-" + stored.id.toUtf8()), QString());
        EXPECT_EQ(find(QStringLiteral("dashboard-reminders-empty")), nullptr);
    }
}

// The dialog is given a save callback that records title and due text and then throws
// InvalidArgument when failure is set, so saved counts every attempt, failed ones included.
class ReminderDialogTest : public ::testing::Test
{
protected:
    ReminderDialogTest()
        : dialog([this](const QString &title, const QString &due) {
            // Recorded before the throw, so a failed save is still in the list.
            saved.append({title, due});
            if (failure)
                throw InvalidArgument(*failure);
        })
    {
        // Shown at construction, so a test starts with the dialog open.
        dialog.show();
    }

    QLineEdit *edit(const char *name) const
    {
        return dialog.findChild<QLineEdit *>(QLatin1StringView(name));
    }

    void press(const char *name)
    {
        QTest::mouseClick(dialog.findChild<QPushButton *>(QLatin1StringView(name)), Qt::LeftButton);
    }

    QString titleError() const
    {
        // The error is held by the TextField that wraps the title edit, reached as its parent.
        return qobject_cast<TextField *>(edit("reminder-title")->parentWidget())->error();
    }

    QList<std::pair<QString, QString>> saved;
    std::optional<QString> failure;
    // Declared after saved and failure, so both exist before the dialog and its callback that
    // refers to them; members are built in declaration order.
    ReminderDialog dialog;
};

TEST_F(ReminderDialogTest, StartsWithTodayAsTheDueLabel)
{
    EXPECT_EQ(dialog.windowTitle(), utf8("Новое напоминание"));
    EXPECT_LE(dialog.width(), 420);
    EXPECT_EQ(edit("reminder-title")->text(), QString());
    EXPECT_EQ(edit("reminder-due")->text(), utf8("сегодня"));
    EXPECT_EQ(edit("reminder-due")->placeholderText(), utf8("сегодня, завтра, 19:00"));
}

TEST_F(ReminderDialogTest, RefusesABlankTitle)
{
    // Empty, spaces and a tab with a space all count as blank; none reaches the callback and the
    // dialog stays open.
    for (const char *title : {"", "   ", "\t "}) {
        SCOPED_TRACE(title);
        edit("reminder-title")->setText(utf8(title));
        press("reminder-save");
        EXPECT_EQ(titleError(), utf8("Введите текст"));
        EXPECT_TRUE(saved.isEmpty());
        EXPECT_TRUE(dialog.isVisible());
    }
    // Typing again clears the error.
    QTest::keyClicks(edit("reminder-title"), QStringLiteral("x"));
    EXPECT_EQ(titleError(), QString());
}

TEST_F(ReminderDialogTest, SavesBothTextsAsTyped)
{
    // Neither text is trimmed: a title and a due label with spaces around them reach the callback
    // unchanged; an empty due label is saved as empty.
    const struct
    {
        const char *title;
        std::optional<const char *> due; // none: left as offered
        const char *savedDue;
    } cases[] = {
        {"Позвонить маме", std::nullopt, "сегодня"},
        {" Проверить тест ", " 19:00 ", " 19:00 "},
        {"Купить мел", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        saved.clear();
        // Saving closes the dialog, so it is shown again for each case.
        dialog.show();
        edit("reminder-title")->setText(utf8(c.title));
        if (c.due)
            edit("reminder-due")->setText(utf8(*c.due));
        press("reminder-save");
        ASSERT_EQ(saved.size(), 1);
        EXPECT_EQ(saved.front().first, utf8(c.title));
        EXPECT_EQ(saved.front().second, utf8(c.savedDue));
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
        // The due field is put back to its offered value, as the dialog first opened.
        edit("reminder-due")->setText(utf8("сегодня"));
    }
}

TEST_F(ReminderDialogTest, ShowsAnErrorOfTheSaveAndStaysOpen)
{
    // The callback throws after recording the call, so exactly one save was attempted and its
    // message must show.
    failure = utf8("Напоминание не сохранено");
    edit("reminder-title")->setText(utf8("Позвонить"));
    press("reminder-save");
    EXPECT_EQ(saved.size(), 1);
    const auto *error = dialog.findChild<QLabel *>(QStringLiteral("reminder-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), *failure);
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(ReminderDialogTest, CancelClosesWithoutSaving)
{
    edit("reminder-title")->setText(utf8("Позвонить"));
    press("reminder-cancel");
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

// The coroutine completes when the dialog closes, after the reminder is stored.
TEST_F(DashboardTest, ShowAddReminderDialogStoresThroughTheController)
{
    openPage();
    QCoro::Task<> task = showAddReminderDialog(page.get(), *controller);
    auto *dialog = openDialog<ReminderDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>(QStringLiteral("reminder-title"))->setText(utf8("Позвонить"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("reminder-save")),
                      Qt::LeftButton);
    // The task returns only after the dialog has closed and the controller has stored the
    // reminder, so the checks below see it.
    waitForTask(std::move(task));
    ASSERT_EQ(controller->workspace()->reminders().size(), 1);
    EXPECT_EQ(controller->workspace()->reminders().front().title, utf8("Позвонить"));
    // The due field was left untouched, so the offered label is what is stored.
    EXPECT_EQ(controller->workspace()->reminders().front().dueLabel, utf8("сегодня"));
}

} // namespace
} // namespace kalinor::test

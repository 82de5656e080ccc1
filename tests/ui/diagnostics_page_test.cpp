/*
 * Tests the database diagnostics page inside the fixture's dialog window. Each test builds the
 * page around a runner that returns a coroutine task yielding a report, and the fixture wraps that
 * runner to count how often it starts. The tests then wait on the page's `finished` signal and
 * read its labels and rows by object name. They cover a healthy file, a missing table, a failed
 * run, copying the report, refreshing, overlapping runs, deleting the page mid-run, and
 * screen-reader names with tab order.
 */
#include "domain/errors.h"
#include "screen_fixture.h"
#include "ui/kit/snack_bar.h"
#include "ui/settings/database_diagnostics_page.h"
#include "widget_input.h"

#include <QAccessible>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace kalinor::test {
namespace {

// The unreachable `co_return` makes this a coroutine, so the exception is stored in the task and
// reaches the page only when it awaits the result, not when the runner is called.
QCoro::Task<DatabaseDiagnosticsReport> failingCheck()
{
    throw StorageError(utf8("База данных занята другой программой. Закройте ее и повторите."), 5);
    co_return {};
}

// The self-check of `controller`, once `gate` has fired.
QCoro::Task<DatabaseDiagnosticsReport> checkAfter(QTimer *gate, WorkspaceController *controller)
{
    // Suspends until the timer fires, so the test decides when this run may finish.
    co_await qCoro(gate, &QTimer::timeout);
    co_return controller->runDatabaseDiagnostics();
}

class DiagnosticsPageTest : public DialogScreenTest
{
protected:
    // The page in the window over `run`, counting the runs; waits for the first result.
    void openPage(DiagnosticsRunner run, bool waitForResult = true)
    {
        // The wrapper bumps `runs` each time the page starts a run, which lets tests prove a
        // refresh was or was not started.
        page = new DatabaseDiagnosticsPage(
            [this, run = std::move(run)] {
                ++runs;
                return run();
            },
            window.get());
        // The spy exists before the event loop turns, so the first run's `finished` cannot be
        // missed.
        finished = std::make_unique<QSignalSpy>(page.data(), &DatabaseDiagnosticsPage::finished);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        page->show();
        if (waitForResult) {
            ASSERT_TRUE(finished->wait());
        }
    }

    void openOnController()
    {
        openPage([this] { return controller->runDatabaseDiagnosticsInBackground(); });
    }

    QString textOf(const char *name) { return child<QLabel>(page, name)->text(); }

    // A `QPointer` lets a test observe the page becoming null after it is deleted.
    QPointer<DatabaseDiagnosticsPage> page;
    std::unique_ptr<QSignalSpy> finished;
    int runs = 0;
};

TEST_F(DiagnosticsPageTest, HealthyFileShowsPassedChecksAndCounts)
{
    const QString student = controller->addStudent(studentNamed("Анна"));
    controller->addStudent(studentNamed("Борис"));
    controller->addLesson(student, QDateTime(QDate(2025, 3, 3), QTime(10, 0)), 60, {}, 1000, 2);
    controller->addReminder(utf8("Купить тетради"), utf8("Завтра"));
    openOnController();

    EXPECT_EQ(textOf("diagnostics-verdict"), utf8("Проблем не найдено"));
    EXPECT_EQ(textOf("diagnostics-path"), path());
    EXPECT_EQ(textOf("diagnostics-size"),
              utf8("Размер: ") + formatFileSize(QFileInfo(path()).size()));
    for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("diagnostics-check-%1").arg(i);
        const QWidget *row = page->findChild<QWidget *>(name);
        ASSERT_NE(row, nullptr) << name.toStdString();
        EXPECT_TRUE(row->property("passed").toBool()) << i;
    }
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("diagnostics-check-5")), nullptr);
    // Pairs each table's count label, by object name, with the text it should show for the data
    // added above.
    const std::pair<const char *, const char *> counts[] = {
        {"diagnostics-count-students", "2"},     {"diagnostics-count-lessons", "3"},
        {"diagnostics-count-payments", "0"},     {"diagnostics-count-lesson_packages", "0"},
        {"diagnostics-count-homeworks", "0"},    {"diagnostics-count-reminders", "1"},
        {"diagnostics-count-app_settings", "0"}, {"diagnostics-count-message_templates", "6"},
    };
    for (const auto &[name, value] : counts)
        EXPECT_EQ(textOf(name), QLatin1StringView(value)) << name;
    // A successful run leaves neither the error panel nor the progress indicator on the page.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("diagnostics-error")), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("diagnostics-progress")), nullptr);
}

TEST_F(DiagnosticsPageTest, DroppedTableAsksForACheckAndCountsItAsNone)
{
    controller->addReminder(utf8("Купить тетради"), utf8("Завтра"));
    // Drops the table directly with SQL, bypassing the controller, so the table check (row 1)
    // fails while the count for the missing table still reads 0.
    exec("DROP TABLE reminders;");
    openOnController();

    EXPECT_EQ(textOf("diagnostics-verdict"), utf8("Нужна проверка"));
    const QWidget *tables = child<QWidget>(page, "diagnostics-check-1");
    EXPECT_FALSE(tables->property("passed").toBool());
    EXPECT_EQ(tables->findChild<QLabel *>(QStringLiteral("diagnostics-check-details"))->text(),
              utf8("Нет таблиц: reminders"));
    EXPECT_EQ(textOf("diagnostics-count-reminders"), QStringLiteral("0"));
    // The accessible name joins the table's caption with its count, so a screen reader hears both.
    EXPECT_EQ(child<QLabel>(page, "diagnostics-count-reminders")->accessibleName(),
              utf8("Напоминания: 0"));
}

TEST_F(DiagnosticsPageTest, FailedRunShowsTheReason)
{
    // This runner never touches the controller; its task always fails with the storage error.
    openPage([] { return failingCheck(); });

    const QString expected = utf8("Не удалось выполнить диагностику: База данных занята другой "
                                  "программой. Закройте ее и повторите.");
    EXPECT_EQ(textOf("diagnostics-error-text"), expected);
    EXPECT_EQ(descriptionOf(child<QWidget>(page, "diagnostics-error")), expected);
    // A failed run shows no summary and no copy button.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("diagnostics-summary")), nullptr);
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("diagnostics-copy")), nullptr);
}

TEST_F(DiagnosticsPageTest, CopyPutsTheReportOnTheClipboard)
{
    controller->addStudent(studentNamed("Анна"));
    openOnController();
    // Clearing first makes the later read prove that the click wrote the clipboard.
    QGuiApplication::clipboard()->clear();

    QTest::mouseClick(child<QPushButton>(page, "diagnostics-copy"), Qt::LeftButton);

    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(copied.startsWith(utf8("Диагностика базы Kalinor\n"))) << copied.toStdString();
    // A fresh synchronous run on the unchanged database must produce exactly the copied text.
    EXPECT_EQ(copied, controller->runDatabaseDiagnostics().toPlainText());
    const SnackBar *snack = SnackBar::current(page);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), utf8("Отчет скопирован"));
}

TEST_F(DiagnosticsPageTest, RefreshRunsAgainAndShowsTheNewResultWhereTheUserWas)
{
    window->resize(600, 400);
    openOnController();
    ASSERT_EQ(runs, 1);
    // Settling lays the page out in the 600×400 window, so the scroll range exceeds 200.
    settle();
    QScrollBar *scroll = page->findChild<QScrollArea *>()->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 200);
    scroll->setValue(200);
    // The new student only shows up if the refresh really reruns the check: the count goes from 0
    // to 1.
    controller->addStudent(studentNamed("Анна"));

    QTest::mouseClick(child<QToolButton>(page, "diagnostics-refresh"), Qt::LeftButton);
    // Checked before waiting: the progress indicator must appear while the refresh is still
    // running.
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("diagnostics-progress")), nullptr);
    ASSERT_TRUE(finished->wait());
    settle(); // the new report is laid out

    EXPECT_EQ(runs, 2);
    EXPECT_EQ(textOf("diagnostics-count-students"), QStringLiteral("1"));
    // The new report is shown at the same scroll offset of 200 the user had before.
    EXPECT_EQ(scroll->value(), 200);
}

TEST_F(DiagnosticsPageTest, RunUnderWayIsNotStartedTwiceAndMayOutliveThePage)
{
    // Single-shot and not started, so the run stays suspended until the test starts the timer.
    QTimer gate;
    gate.setSingleShot(true);
    // `false` skips waiting, because the run cannot finish until `gate` fires.
    openPage([this, &gate] { return checkAfter(&gate, controller.get()); }, false);
    page->refresh(); // before the page's own first run: that one then finds this under way
    // Both this click and the `refresh()` call land while one run is already under way, so `runs`
    // must stay 1.
    QTest::mouseClick(child<QToolButton>(page, "diagnostics-refresh"), Qt::LeftButton);
    settle();
    EXPECT_EQ(runs, 1);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("diagnostics-progress")), nullptr);

    // Deletes the page while its task is still suspended on `gate`.
    delete page.data();
    // The spy connects before `start(0)`, so the timeout that also resumes the suspended coroutine
    // is caught.
    QSignalSpy opened(&gate, &QTimer::timeout);
    gate.start(0);
    ASSERT_TRUE(opened.wait());
    settle(); // the run ends with its page gone
    EXPECT_TRUE(page.isNull());
}

TEST_F(DiagnosticsPageTest, ControlsAreNamedForScreenReadersInReadingOrder)
{
    openOnController();
    struct Case
    {
        const char *name;
        const char *accessible;
        QAccessible::Role role;
    };
    // Each case gives an object name, the expected accessible name and the expected role.
    const Case cases[] = {
        {"diagnostics-refresh", "Проверить снова", QAccessible::Button},
        {"diagnostics-copy", "Скопировать отчет", QAccessible::Button},
    };
    for (const Case &c : cases) {
        QAccessibleInterface *accessible =
            QAccessible::queryAccessibleInterface(child<QWidget>(page, c.name));
        ASSERT_NE(accessible, nullptr) << c.name;
        EXPECT_EQ(accessible->text(QAccessible::Name), utf8(c.accessible)) << c.name;
        EXPECT_EQ(accessible->role(), c.role) << c.name;
    }

    // Tab goes from the refresh button over the path to the copy button.
    QApplication::setActiveWindow(window.get());
    child<QWidget>(page, "diagnostics-refresh")->setFocus(Qt::TabFocusReason);
    QStringList visited;
    // Records the focused widget, then presses Tab, three times; the path label must sit in the
    // tab chain between the two buttons.
    for (int i = 0; i < 3; ++i) {
        visited.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(
        visited,
        QStringList({QStringLiteral("diagnostics-refresh"), QStringLiteral("diagnostics-path"),
                     QStringLiteral("diagnostics-copy")}));
}

} // namespace
} // namespace kalinor::test

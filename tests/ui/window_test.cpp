#include "store/workspace_controller.h"
#include "support/store_fixture.h"
#include "ui/app/kalinor_shell.h"
#include "ui/app/kalinor_window.h"
#include "ui/kit/theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <functional>
#include <optional>
#include <utility>

namespace kalinor::test {
namespace {

class WindowTest : public StoreTest
{
protected:
    std::unique_ptr<KalinorWindow> open(std::optional<QString> database)
    {
        AppEnvironment environment;
        environment.documentsFolder = m_dir.path();
        environment.databasePath = std::move(database);
        environment.clock = m_clock;
        auto window = std::make_unique<KalinorWindow>(environment);
        themeBeforeShowing = Theme::mode();
        window->show();
        // The data open on another thread once the loading page has painted.
        auto *errorPage = window->findChild<QWidget *>(QStringLiteral("error-page"));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return window->shell() || (errorPage && errorPage->isVisible()); }, 20000));
        QCoreApplication::processEvents(); // the frame after the shell
        return window;
    }

    ThemeMode themeBeforeShowing = ThemeMode::system;
};

TEST_F(WindowTest, AFolderInPlaceOfTheDatabaseShowsTheReason)
{
    const QString folder = m_dir.filePath(QStringLiteral("kalinor.sqlite"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto window = open(folder);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kalinor"));
    auto *error = window->findChild<QLabel *>(QStringLiteral("error-text"));
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    // The reason in plain Russian, SQLite's own words only as a detail after it.
    EXPECT_TRUE(error->text().startsWith(
        QStringLiteral("Не удалось открыть локальную базу: Не удалось открыть файл базы данных.")))
        << error->text().toStdString();
    EXPECT_TRUE(error->text().endsWith(QStringLiteral("Подробности: unable to open database file")))
        << error->text().toStdString();
    EXPECT_EQ(window->shell(), nullptr);
}

TEST_F(WindowTest, TheStoredThemeFollowsTheFirstFrame)
{
    store().saveSetting(QStringLiteral("theme_mode"), QStringLiteral("dark"));
    const auto dark = open(path());
    // The stored look is in force before the window first shows: no light frame first.
    EXPECT_EQ(themeBeforeShowing, ThemeMode::dark);
    ASSERT_NE(dark->shell(), nullptr);
    EXPECT_TRUE(dark->shell()->isVisible());
    EXPECT_EQ(Theme::mode(), ThemeMode::dark);
    EXPECT_TRUE(Theme::palette().dark);

    store().saveSetting(QStringLiteral("theme_mode"), QStringLiteral("sepia"));
    const auto other = open(path());
    EXPECT_EQ(Theme::mode(), ThemeMode::system);
}

// The first frame comes before the rest of the start: when the loading page first paints, the
// data are not opened yet (the new database file does not exist), loadingShown() follows that
// frame, and the shell comes last. Screen readers meanwhile hear of a busy progress indicator.
TEST_F(WindowTest, TheLoadingPageIsPaintedBeforeTheDataAreOpened)
{
    const QString fresh = m_dir.filePath(QStringLiteral("fresh.sqlite"));
    AppEnvironment environment;
    environment.documentsFolder = m_dir.path();
    environment.databasePath = fresh;
    environment.clock = m_clock;
    KalinorWindow window(environment);
    QWidget *loading = window.findChild<QWidget *>(QStringLiteral("loading-page"));
    ASSERT_NE(loading, nullptr);

    QStringList steps;
    std::optional<bool> fileAtFirstFrame;
    class FirstPaint : public QObject
    {
    public:
        std::function<void()> seen;

    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && seen)
                std::exchange(seen, nullptr)();
            return false;
        }
    } firstPaint;
    firstPaint.seen = [&] {
        steps.append(QStringLiteral("first frame"));
        fileAtFirstFrame = QFileInfo::exists(fresh);
    };
    loading->installEventFilter(&firstPaint);
    QObject::connect(&window, &KalinorWindow::loadingShown, &window,
                     [&] { steps.append(QStringLiteral("loading shown")); });
    QObject::connect(&window, &KalinorWindow::workspaceOpened, &window,
                     [&] { steps.append(QStringLiteral("shell")); });

    window.show();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(loading);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ProgressBar);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Открываем данные"));
    EXPECT_TRUE(accessible->state().busy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.shell() != nullptr; }, 20000));
    EXPECT_EQ(steps,
              QStringList({QStringLiteral("first frame"), QStringLiteral("loading shown"),
                           QStringLiteral("shell")}));
    EXPECT_EQ(fileAtFirstFrame, false);
    EXPECT_TRUE(QFileInfo::exists(fresh));
}

} // namespace
} // namespace kalinor::test

#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "ui/app/kalinor_shell.h"
#include "ui/kit/navigation.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace kalinor::test {
namespace {

class ShellTest : public StoreTest
{
protected:
    void SetUp() override
    {
        controller =
            std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), m_clock),
                                                  std::make_shared<NoNotifications>(), m_clock);
        shell = std::make_unique<KalinorShell>(
            *controller, [this](ThemeMode mode) { themes.append(mode); }, m_clock);
        shell->resize(1280, 800);
        shell->show();
        QApplication::setActiveWindow(shell.get());
        QCoreApplication::processEvents();
    }

    void resizeTo(int width)
    {
        shell->resize(width, 800);
        QCoreApplication::processEvents();
    }

    int pageIndex() const { return shell->currentPage()->property("pageIndex").toInt(); }

    std::unique_ptr<WorkspaceController> controller;
    std::unique_ptr<KalinorShell> shell;
    QList<ThemeMode> themes;
};

TEST_F(ShellTest, WidthDecidesTheNavigation)
{
    auto *rail = shell->findChild<NavigationRail *>(QStringLiteral("shell-rail"));
    auto *bottom = shell->findChild<QWidget *>(QStringLiteral("shell-bottom-bar"));
    auto *top = shell->findChild<QWidget *>(QStringLiteral("shell-top-bar"));
    struct Case
    {
        int width;
        KalinorShell::Layout layout;
        bool railVisible, extended, bottomVisible;
    } cases[] = {
        {639, KalinorShell::Layout::bottomBar, false, false, true},
        {640, KalinorShell::Layout::compactRail, true, false, false},
        {1119, KalinorShell::Layout::compactRail, true, false, false},
        {1120, KalinorShell::Layout::extendedRail, true, true, false},
        {400, KalinorShell::Layout::bottomBar, false, false, true},
    };
    for (const auto &c : cases) {
        resizeTo(c.width);
        EXPECT_EQ(shell->currentLayout(), c.layout) << c.width;
        EXPECT_EQ(rail->isVisible(), c.railVisible) << c.width;
        EXPECT_EQ(rail->isVisible() && rail->isExtended(), c.extended) << c.width;
        EXPECT_EQ(bottom->isVisible(), c.bottomVisible) << c.width;
        EXPECT_EQ(top->isVisible(), c.bottomVisible) << c.width;
    }
}

TEST_F(ShellTest, SettingsFromTheTopBarKeepsTheFirstBottomItem)
{
    resizeTo(500);
    auto *settings = shell->findChild<QToolButton *>(QStringLiteral("shell-settings-button"));
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(shell->selectedPage(), 5);
    EXPECT_EQ(pageIndex(), 5);
    EXPECT_EQ(shell->findChild<BottomNavigationBar *>()->selectedIndex(), 0);
    EXPECT_TRUE(
        shell->findChild<QToolButton *>(QStringLiteral("mobile-destination-0"))->isChecked());

    QTest::mouseClick(shell->findChild<QToolButton *>(QStringLiteral("mobile-destination-2")),
                      Qt::LeftButton);
    EXPECT_EQ(shell->selectedPage(), 2);
    EXPECT_TRUE(
        shell->findChild<QToolButton *>(QStringLiteral("mobile-destination-2"))->isChecked());
}

TEST_F(ShellTest, ShortcutsReachEveryPageFromAnywhere)
{
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shell.get(),
                        Qt::Key(Qt::Key_1 + (5 - i)), Qt::ControlModifier);
        EXPECT_EQ(shell->selectedPage(), 5 - i);
    }
    QTest::keyClick(shell.get(), Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(shell->selectedPage(), 3);
    EXPECT_EQ(pageIndex(), 3);
}

TEST_F(ShellTest, RailSelectsPagesAndChangesRebuildThePage)
{
    auto *rail = shell->findChild<NavigationRail *>(QStringLiteral("shell-rail"));
    QTest::mouseClick(rail, Qt::LeftButton, {}, QPoint(40, 12 + 44 + 20 + 64 + 32));
    EXPECT_EQ(shell->selectedPage(), 1);
    QTest::mouseClick(rail, Qt::LeftButton, {}, QPoint(40, 12 + 44 + 20 + 32));
    EXPECT_EQ(shell->selectedPage(), 0);

    QWidget *before = shell->currentPage();
    controller->addReminder(QStringLiteral("Позвонить"), QStringLiteral("завтра"));
    EXPECT_NE(shell->currentPage(), before);
    EXPECT_EQ(pageIndex(), 0);
}

TEST_F(ShellTest, ThemeChangeIsAppliedAndStored)
{
    shell->changeThemeMode(ThemeMode::dark);
    EXPECT_EQ(themes, QList<ThemeMode> {ThemeMode::dark});
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    shell->changeThemeMode(ThemeMode::system);
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("theme_mode")), QStringLiteral("system"));
}

} // namespace
} // namespace kalinor::test

/*
 * Tests that drive a KalinorShell built over a WorkspaceController opened on the fixture's
 * database, with notifications switched off and one clock shared by both. Each test resizes the
 * window to pick a navigation layout, clicks navigation items found by object name, or sends key
 * presses. It then checks the selected page, the widgets that are shown and their accessibility
 * data. Data changes go through the controller, and the tests check that the shell keeps the same
 * page widget, scroll area, focus and open sections instead of building new ones. Deferred work,
 * such as the fade snapshot, lazily built tiles and restored scroll positions, is awaited with
 * QTest::qWaitFor under a 2000 ms limit.
 */
#include "store/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "ui/app/kalinor_shell.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/navigation.h"
#include "ui/kit/navigation_item.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <tuple>

namespace kalinor::test {
namespace {

class ShellTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // The theme callback only appends to themes, so a test can see exactly which modes the
        // shell applied and in what order.
        controller =
            std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), m_clock),
                                                  std::make_shared<NoNotifications>(), m_clock);
        shell = std::make_unique<KalinorShell>(
            *controller, [this](ThemeMode mode) { themes.append(mode); }, m_clock);
        // 1280 is at or above the 1120 threshold, so every test starts in the extended rail layout
        // unless it resizes the window.
        shell->resize(1280, 800);
        shell->show();
        // The shell is made the active window so that key clicks and focus changes reach it;
        // processEvents lets the show and the first layout finish before any test looks at
        // visibility.
        QApplication::setActiveWindow(shell.get());
        QCoreApplication::processEvents();
    }

    // The height stays at 800 and only the width changes; pumping events applies the layout switch
    // that the resize triggers before the caller's assertions run.
    void resizeTo(int width)
    {
        shell->resize(width, 800);
        QCoreApplication::processEvents();
    }

    // Reads the dynamic pageIndex property of the current page; toInt() yields 0 when the property
    // is absent.
    int pageIndex() const { return shell->currentPage()->property("pageIndex").toInt(); }
    // EXPECT_NE is used rather than ASSERT_NE because ASSERT cannot return from a function with a
    // value; a missing item logs its name and returns null.
    NavigationItem *item(const QByteArray &name) const
    {
        auto *found = shell->findChild<NavigationItem *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name.constData();
        return found;
    }

    std::unique_ptr<WorkspaceController> controller;
    std::unique_ptr<KalinorShell> shell;
    QList<ThemeMode> themes;
};

TEST_F(ShellTest, WidthDecidesTheNavigation)
{
    // Rows cover both sides of each threshold: 639 gives the bottom bar, 640 and 1119 the compact
    // rail, 1120 the extended rail, and the final 400 checks the shrink back from extended. The
    // top bar is shown exactly when the bottom bar is, so one flag checks both.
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
        // Extension is only counted while the rail is visible, so a hidden rail compares as false.
        EXPECT_EQ(rail->isVisible() && rail->isExtended(), c.extended) << c.width;
        EXPECT_EQ(bottom->isVisible(), c.bottomVisible) << c.width;
        EXPECT_EQ(top->isVisible(), c.bottomVisible) << c.width;
    }
}

TEST_F(ShellTest, SettingsFromTheTopBarKeepsTheFirstBottomItem)
{
    // At 500 px settings is reached from the top bar. Page 5 has no bottom destination, because
    // the bottom bar holds five items (0 to 4), so the bottom selection stays on item 0.
    resizeTo(500);
    auto *settings = shell->findChild<QToolButton *>(QStringLiteral("shell-settings-button"));
    QTest::mouseClick(settings, Qt::LeftButton);
    EXPECT_EQ(shell->selectedPage(), 5);
    EXPECT_EQ(pageIndex(), 5);
    EXPECT_EQ(shell->findChild<BottomNavigationBar *>()->selectedIndex(), 0);
    EXPECT_TRUE(item("mobile-destination-0")->isSelected());

    // A later click on a bottom destination moves the selection as usual, away from item 0.
    QTest::mouseClick(item("mobile-destination-2"), Qt::LeftButton);
    EXPECT_EQ(shell->selectedPage(), 2);
    EXPECT_TRUE(item("mobile-destination-2")->isSelected());
    EXPECT_FALSE(item("mobile-destination-0")->isSelected());
}

TEST_F(ShellTest, ShortcutsReachEveryPageFromAnywhere)
{
    // Ctrl+1 to Ctrl+6 map to pages 0 to 5. The loop runs downwards: i = 0 sends Key_1 + 5, which
    // is Ctrl+6, and selects page 5. Each key goes to whichever widget has focus, falling back to
    // the shell, so the shortcut is tried from wherever the last switch left focus.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shell.get(),
                        Qt::Key(Qt::Key_1 + (5 - i)), Qt::ControlModifier);
        EXPECT_EQ(shell->selectedPage(), 5 - i);
    }
    // Ctrl+4 gives page 3, and pageIndex confirms that the widget on screen is that page.
    QTest::keyClick(shell.get(), Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(shell->selectedPage(), 3);
    EXPECT_EQ(pageIndex(), 3);
}

TEST_F(ShellTest, RailSelectsPagesAndAChangeUpdatesThePageInPlace)
{
    QTest::mouseClick(item("rail-destination-1"), Qt::LeftButton);
    EXPECT_EQ(shell->selectedPage(), 1);
    QTest::mouseClick(item("rail-destination-0"), Qt::LeftButton);
    EXPECT_EQ(shell->selectedPage(), 0);

    // The pointer is kept so that identity can be compared: adding a reminder must not replace the
    // page. The new tile, named "reminder-tile-" followed by the reminder's id, must appear on
    // that same page.
    QWidget *before = shell->currentPage();
    controller->addReminder(QStringLiteral("Позвонить"), QStringLiteral("завтра"));
    EXPECT_EQ(shell->currentPage(), before);
    EXPECT_EQ(pageIndex(), 0);
    EXPECT_NE(before->findChild<QWidget *>(QStringLiteral("reminder-tile-")
                                           + controller->workspace()->reminders().front().id),
              nullptr);
}

// The rail and the bottom bar are tabs for screen readers, named by their labels, and stops of
// the keyboard: Tab reaches them, the arrows move along, Enter chooses.
TEST_F(ShellTest, DestinationsAreNamedTabsReachedByTheKeyboard)
{
    // Labels in page order. The bottom bar is checked for only the first five; the sixth exists on
    // the rail only.
    const char *labels[] = {"Сегодня", "Ученики", "Услуги", "Расписание", "Финансы", "Настройки"};
    // Each tuple holds a width, an object-name prefix for that layout's items and the number of
    // items.
    for (const auto &[layoutWidth, prefix, count] :
         {std::tuple {1280, "rail-destination-", 6}, std::tuple {500, "mobile-destination-", 5}}) {
        resizeTo(layoutWidth);
        for (int i = 0; i < count; ++i) {
            NavigationItem *destination = item(QByteArray(prefix) + QByteArray::number(i));
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(destination);
            ASSERT_NE(accessible, nullptr);
            EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(labels[i]));
            EXPECT_EQ(accessible->role(), QAccessible::PageTab);
            EXPECT_EQ(accessible->state().selected, i == shell->selectedPage());
            EXPECT_TRUE(accessible->state().focusable);
        }
    }

    // The width returns to the rail layout before the keyboard part, because the names below are
    // rail names.
    resizeTo(1280);
    // Tab from the start of the window reaches the first destination.
    shell->setFocus();
    QTest::keyClick(shell.get(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), item("rail-destination-0"));
    // Two Down presses move focus from destination 0 to 2 without selecting; Return selects 2. Up
    // then Space moves to 1 and selects it, so both keys activate a destination.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), item("rail-destination-2"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(shell->selectedPage(), 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(shell->selectedPage(), 1);
}

// Switching pages leaves exactly one page in the page area: the old one goes at once, and only
// a picture of it fades out, for the length of the fade.
TEST_F(ShellTest, TheCrossFadeLeavesExactlyOnePage)
{
    // Counts only direct children of the page area that carry a pageIndex property and are
    // visible.
    auto *area = shell->findChild<QWidget *>(QStringLiteral("shell-page-area"));
    const auto visiblePages = [&] {
        int pages = 0;
        for (QWidget *child : area->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->property("pageIndex").isValid() && child->isVisible())
                ++pages;
        }
        return pages;
    };
    // Pages are switched back to back with no wait, so each switch may start while the previous
    // fade is still running; the new page must still be alone and fill the area at once.
    for (const int page : {1, 0, 3, 0}) {
        shell->selectPage(page);
        EXPECT_EQ(visiblePages(), 1) << page;
        EXPECT_EQ(shell->currentPage()->geometry(), area->rect()) << page;
    }
    // Waits up to 2000 ms for the widget named "fading-snapshot" to be gone, then checks that a
    // single page remains.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !area->findChild<QWidget *>(QStringLiteral("fading-snapshot")); }, 2000));
    EXPECT_EQ(visiblePages(), 1);
}

// A change updates the page in place, so it does not move the user: the same scroll area at the
// same position, the focus on the same control.
TEST_F(ShellTest, AChangeKeepsTheScrollPositionAndTheFocus)
{
    shell->selectPage(4); // a page that is cheap to rebuild after each of these
    // Forty reminders make page 0 tall enough to scroll beyond 600 px.
    for (int i = 0; i < 40; ++i)
        controller->addReminder(QStringLiteral("Напоминание %1").arg(i), QStringLiteral("завтра"));
    shell->selectPage(0);
    resizeTo(1280);
    QCoreApplication::processEvents();
    auto *scroll = shell->currentPage()->findChild<QAbstractScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // The scroll range only grows after layout, so this polls instead of reading the maximum once.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 600; }, 2000));
    // Forty pixels short of the bottom puts the last reminder in view; the value is read back
    // because setValue may clamp it.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() - 40);
    const int position = scroll->verticalScrollBar()->value();
    // The last reminder's box, whose tile is built as it scrolls into view.
    const Reminder last = controller->workspace()->reminders().back();
    QWidget *box = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            box = shell->currentPage()->findChild<QWidget *>(QStringLiteral("reminder-done-")
                                                             + last.id);
            return box != nullptr;
        },
        2000));
    // The object name is recorded because focus is compared by name afterwards, not by pointer.
    box->setFocus(Qt::TabFocusReason);
    const QString focusedName = box->objectName();

    // Marking the reminder done triggers the change. The scroll area must be the same object, and
    // its value must return to the saved position within 2000 ms.
    controller->updateReminderDone(last.id, true);
    QCoreApplication::processEvents();
    auto *rebuilt = shell->currentPage()->findChild<QAbstractScrollArea *>();
    ASSERT_EQ(rebuilt, scroll);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return rebuilt->verticalScrollBar()->value() == position; }, 2000))
        << rebuilt->verticalScrollBar()->value() << " instead of " << position;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QApplication::focusWidget()
                && QApplication::focusWidget()->objectName() == focusedName;
        },
        2000));
}

TEST_F(ShellTest, ThemeChangeIsAppliedAndStored)
{
    // Each call both passes the mode to the callback and stores its lowercase name under the
    // theme_mode app setting.
    shell->changeThemeMode(ThemeMode::dark);
    EXPECT_EQ(themes, QList<ThemeMode> {ThemeMode::dark});
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("theme_mode")), QStringLiteral("dark"));
    shell->changeThemeMode(ThemeMode::system);
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("theme_mode")), QStringLiteral("system"));
}

// A change is shown once, by the page itself: the shell builds no new page for it, and the page
// keeps the tile of the reminder that did not change.
TEST_F(ShellTest, AChangeUpdatesThePageOnceInPlace)
{
    // Only one reminder exists at this point, so front() is that reminder and its tile is looked
    // up by its id.
    controller->addReminder(QStringLiteral("Позвонить"), QStringLiteral("завтра"));
    QWidget *page = shell->currentPage();
    const QString tileName =
        QStringLiteral("reminder-tile-") + controller->workspace()->reminders().front().id;
    QWidget *tile = page->findChild<QWidget *>(tileName);
    ASSERT_NE(tile, nullptr);
    controller->addReminder(QStringLiteral("Написать"), QStringLiteral("завтра"));
    EXPECT_EQ(shell->currentPage(), page);
    // Getting the same tile pointer back shows that the unchanged reminder's tile was kept, not
    // rebuilt.
    EXPECT_EQ(page->findChild<QWidget *>(tileName), tile);
    EXPECT_EQ(controller->workspace()->reminders().size(), 2);
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("reminder-tile-")
                                         + controller->workspace()->reminders().front().id),
              nullptr);
}

// The services page in the shell: an open archive group stays open when a change rebuilds it.
TEST_F(ShellTest, AnOpenSectionStaysOpenAcrossARebuild)
{
    // The first service is archived so that an archive group exists on page 2. Archiving the
    // second one triggers a rebuild that yields a new section object, which must still be
    // expanded.
    const QString first = controller->createService(
        {QStringLiteral("Алгебра"), 60, {LessonPricingMode::fixed, 1500}});
    const QString second =
        controller->createService({QStringLiteral("Физика"), 60, {LessonPricingMode::fixed, 1500}});
    controller->archiveService(first);
    shell->selectPage(2);
    auto *section = shell->currentPage()->findChild<CollapsibleSection *>();
    ASSERT_NE(section, nullptr);
    section->setExpanded(true);

    controller->archiveService(second);
    auto *rebuilt = shell->currentPage()->findChild<CollapsibleSection *>();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_NE(rebuilt, section);
    EXPECT_TRUE(rebuilt->isExpanded());
}

// The services page follows a change by itself, in the same place: the scroll position stays.
TEST_F(ShellTest, TheServicesPageKeepsItsScrollPositionAcrossAChange)
{
    // Sixteen services with zero-padded names (i = 3 gives "Предмет 03") make the services page
    // taller than 600 px.
    QStringList services;
    for (int i = 0; i < 16; ++i)
        services.append(
            controller->createService({QStringLiteral("Предмет %1").arg(i, 2, 10, QLatin1Char('0')),
                                       60,
                                       {LessonPricingMode::fixed, 1500}}));
    shell->selectPage(2);
    auto *scroll = shell->currentPage()->findChild<QAbstractScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 600; }, 2000));
    // 400 lies below the awaited maximum of more than 600, so the value is not clamped.
    bar->setValue(400);

    controller->updateService(
        services.front(),
        {QStringLiteral("Предмет 00, группа"), 90, {LessonPricingMode::fixed, 2000}});
    // The 50 ms wait lets the page's deferred update run before the scroll area and its value are
    // compared.
    QTest::qWait(50);
    EXPECT_EQ(shell->currentPage()->findChild<QAbstractScrollArea *>(), scroll);
    EXPECT_EQ(bar->value(), 400);
}

// While a restore replaces the data the window takes no input (a curtain over it that Esc does
// not close); afterwards the visible page shows the restored data and the window is free again.
TEST_F(ShellTest, ARestoreCoversTheWindowUntilTheDataAreReplaced)
{
    // The backup holds only Анна, and Борис is added after it, so a correct restore removes Борис
    // from the students page (page 1).
    controller->addStudent(studentNamed("Анна"));
    const TutorWorkspace backup = *controller->workspace();
    controller->addStudent(studentNamed("Борис"));
    shell->selectPage(1);
    QCoreApplication::processEvents();

    QPointer<QWidget> curtain;
    bool stayedAfterEsc = false;
    // The handler runs when busy turns true during the replace. It pumps events so the curtain can
    // appear, presses Esc on it and records whether it is still visible; the QPointer becomes null
    // once the curtain is deleted.
    QObject::connect(controller.get(), &WorkspaceController::busyChanged, [&](bool busy) {
        if (!busy)
            return;
        QCoreApplication::processEvents();
        curtain = QApplication::activeModalWidget();
        if (curtain) {
            QTest::keyClick(curtain, Qt::Key_Escape);
            stayedAfterEsc = curtain->isVisible();
        }
    });
    // Flushing DeferredDelete destroys any widget deleted with deleteLater, so curtain.isNull()
    // reflects whether the curtain was removed.
    waitForTask(controller->replaceWorkspace(backup, {}));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(stayedAfterEsc) << "no curtain, or Esc took it away, while the data were replaced";
    EXPECT_TRUE(curtain.isNull()); // gone once the data are in
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(controller->workspace()->students().size(), 1);
    // Only visible labels are collected, so hidden leftovers cannot make the Анна or Борис checks
    // pass or fail.
    QStringList shown;
    for (const QLabel *label : shell->currentPage()->findChildren<QLabel *>())
        if (label->isVisible())
            shown.append(label->text());
    EXPECT_TRUE(shown.join(QLatin1Char('|')).contains(utf8("Анна")));
    EXPECT_FALSE(shown.join(QLatin1Char('|')).contains(utf8("Борис")));
}

} // namespace
} // namespace kalinor::test

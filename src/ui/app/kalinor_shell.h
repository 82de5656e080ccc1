#pragma once

#include "domain/clock.h"
#include "ui/kit/theme.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QStackedLayout;
class QToolButton;

namespace kalinor {

class BottomNavigationBar;
class BusyCurtain;
class ExchangeController;
class NavigationRail;
class WorkspaceController;

// The window's content once the data are open: six pages, reached through the side rail (wide),
// the bottom bar (narrow) or Ctrl+1...Ctrl+6. A page is built when it is chosen; afterwards it
// follows the controller's changes itself, in place, so that a change never moves the user.
// The shell owns the exchange operations (backups, restores, CSV, the cloud, whose password is
// kept in the desktop's credential store).
// Object names: "shell-rail", "shell-bottom-bar" (items "mobile-destination-N"), "shell-top-bar",
// "shell-top-title", "shell-settings-button", "shell-page-area"; pages "page-N".
class KalinorShell : public QWidget
{
    Q_OBJECT

public:
    enum class Layout { bottomBar, compactRail, extendedRail };

    KalinorShell(WorkspaceController &controller, std::function<void(ThemeMode)> onThemeModeChanged,
                 std::shared_ptr<const Clock> clock = systemClock(), QWidget *parent = nullptr);
    ~KalinorShell() override;

    int selectedPage() const { return m_selected; }
    void selectPage(int index);
    Layout currentLayout() const { return m_layout; }
    QWidget *currentPage() const { return m_page; }

    // Applies and stores a new theme mode.
    void changeThemeMode(ThemeMode mode);
    // Builds the visible page again, keeping the user's place on it (after a change of the theme).
    void rebuildPage();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildPage(int index);
    void updateLayout();
    void refreshNavigation();

    WorkspaceController &m_controller;
    // Backups, restores, CSV and the cloud for the settings page.
    std::unique_ptr<ExchangeController> m_exchange;
    std::function<void(ThemeMode)> m_onThemeModeChanged;
    std::shared_ptr<const Clock> m_clock;
    int m_selected = 0;
    Layout m_layout = Layout::compactRail;
    NavigationRail *m_rail;
    QWidget *m_divider;
    QWidget *m_topBar;
    QLabel *m_topTitle;
    QToolButton *m_settingsButton;
    BottomNavigationBar *m_bottomBar;
    QWidget *m_pageArea;
    QWidget *m_page = nullptr;
    QPointer<BusyCurtain> m_curtain;
};

} // namespace kalinor

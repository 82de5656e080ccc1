/*
 * Assembles the main window's content: a side rail, or on narrow widths a top bar and a bottom
 * bar, around a page area that holds one page at a time. Every way of navigating ends in
 * selectPage: the rail, the bottom bar, the settings button, Ctrl+1 to Ctrl+6, and the callbacks
 * handed to the pages. selectPage builds the new page, swaps it in, and lets a snapshot of the old
 * one fade over it. rebuildPage does the same swap in place while keeping the user's position.
 * m_selected decides which page and navigation item are marked, and refreshNavigation follows each
 * change to it.
 */
#include "kalinor_shell.h"

#include "busy_curtain.h"
#include "exchange/cloud_sync.h"
#include "exchange/exchange_controller.h"
#include "page_place.h"
#include "platform/documents_folder.h"
#include "platform/keychain_secret_store.h"
#include "platform/native_dialogs.h"
#include "restore_confirmation.h"
#include "store/background_work.h"
#include "store/workspace_controller.h"
#include "ui/dashboard/dashboard_page.h"
#include "ui/finance/finance_page.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fading_snapshot.h"
#include "ui/kit/icons.h"
#include "ui/kit/navigation.h"
#include "ui/schedule/schedule_page.h"
#include "ui/services/services_page.h"
#include "ui/settings/settings_page.h"
#include "ui/students/students_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

// The label is shown in the navigation and the top bar; icon is the name passed to the navigation
// widgets and materialIcon.
struct PageInfo
{
    const char *label;
    const char *icon;
};

// The six pages in their order.
const PageInfo pages[] = {
    {"Сегодня", "today"},    {"Ученики", "school"},
    {"Услуги", "menu_book"}, {"Расписание", "calendar_month"},
    {"Финансы", "payments"}, {"Настройки", "tune"},
};
// Must equal the length of pages. The bottom bar shows only the first five, so the last page
// (settings) is reached there through the top-bar button.
constexpr int pageCount = 6;
constexpr int bottomBarPages = 5;
constexpr int settingsPage = 5;
// Duration, in milliseconds, of the old page's fading snapshot.
constexpr int fadeMs = 200;

// Takes the first count entries of pages, so count must not exceed pageCount.
QList<NavigationDestination> destinations(int count)
{
    QList<NavigationDestination> list;
    for (int i = 0; i < count; ++i)
        list.append({QString::fromUtf8(pages[i].label), QString::fromUtf8(pages[i].icon)});
    return list;
}

} // namespace

KalinorShell::~KalinorShell() = default;

// m_exchange uses clock before m_clock moves it. This works because members are initialised in
// declaration order and m_exchange is declared before m_clock; reversing those declarations would
// hand the exchange objects an empty pointer.
KalinorShell::KalinorShell(WorkspaceController &controller,
                           std::function<void(ThemeMode)> onThemeModeChanged,
                           std::shared_ptr<const Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_exchange(std::make_unique<ExchangeController>(
          controller, TutorBackupService(documentsFolder(), clock),
          std::make_shared<CloudSync>(controller, std::make_shared<KeychainSecretStore>(), clock),
          openFolder, clock))
    , m_onThemeModeChanged(std::move(onThemeModeChanged))
    , m_clock(std::move(clock))
    , m_rail(new NavigationRail(destinations(pageCount), this))
    , m_divider(new QFrame(this))
    , m_topBar(new QWidget(this))
    , m_topTitle(new QLabel(m_topBar))
    , m_settingsButton(iconButton(QStringLiteral("tune"), QStringLiteral("Настройки"), m_topBar))
    , m_bottomBar(new BottomNavigationBar(destinations(bottomBarPages), this))
    , m_pageArea(new QWidget(this))
{
    setObjectName(QStringLiteral("shell"));
    // Lets the shell itself hold keyboard focus, which selectPage and showEvent rely on.
    setFocusPolicy(Qt::StrongFocus);
    m_rail->setObjectName(QStringLiteral("shell-rail"));
    m_bottomBar->setObjectName(QStringLiteral("shell-bottom-bar"));
    m_divider->setProperty("role", QStringLiteral("divider"));
    m_topBar->setObjectName(QStringLiteral("shell-top-bar"));
    // Without this attribute a plain QWidget does not paint its style-sheet background.
    m_topBar->setAttribute(Qt::WA_StyledBackground);
    m_topTitle->setObjectName(QStringLiteral("shell-top-title"));
    m_topTitle->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: 700;"));
    m_settingsButton->setObjectName(QStringLiteral("shell-settings-button"));
    m_pageArea->setObjectName(QStringLiteral("shell-page-area"));

    auto *topRow = new QHBoxLayout(m_topBar);
    topRow->setContentsMargins(16, 8, 8, 8);
    topRow->addWidget(m_topTitle, 1);
    topRow->addWidget(m_settingsButton);

    auto *pageLayout = new QVBoxLayout(m_pageArea);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    // The page area takes all spare height between the top and bottom bars; updateLayout shows
    // those bars only in the narrow layout.
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_topBar);
    column->addWidget(m_pageArea, 1);
    column->addWidget(m_bottomBar);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    row->addWidget(m_divider);
    row->addLayout(column, 1);

    connect(m_rail, &NavigationRail::destinationSelected, this, &KalinorShell::selectPage);
    connect(m_bottomBar, &BottomNavigationBar::destinationSelected, this,
            &KalinorShell::selectPage);
    connect(m_settingsButton, &QToolButton::clicked, this, [this] { selectPage(settingsPage); });
    for (int i = 0; i < pageCount; ++i) {
        // Ctrl+1 to Ctrl+6 map to indexes 0 to 5; Key_1 + i relies on the digit key codes being
        // consecutive.
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        // Window context, so the shortcuts fire whichever child of the window has focus.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, i] { selectPage(i); });
    }
    // While a restore or the wipe has the data, the window takes no input: every page would
    // only be refused.
    connect(&controller, &WorkspaceController::busyChanged, this, [this](bool busy) {
        // m_curtain is a QPointer, so it reads null once the finished curtain has been deleted,
        // and a later busy period opens a new one. Repeated signals with the same value do
        // nothing.
        if (busy && !m_curtain) {
            m_curtain = new BusyCurtain(this);
            m_curtain->open();
        } else if (!busy && m_curtain) {
            m_curtain->finish();
        }
    });
    // Sets which bars are visible for the starting width and builds page 0 before anything is
    // shown.
    updateLayout();
    rebuildPage();
}

// Maps an index to its page, and any index above 4 builds the settings page. Callbacks given to
// pages jump to the schedule (3) or services (2) through selectPage, so navigation marks follow.
QWidget *KalinorShell::buildPage(int index)
{
    // Built inside the page area: a page moved into it afterwards would have the style of every
    // one of its widgets taken off and put on again.
    QWidget *page = nullptr;
    if (index == 0) {
        page = new DashboardPage(m_controller, {[this] {
                                     selectPage(3);
                                 }},
                                 m_clock, m_pageArea);
    } else if (index == 1) {
        page = new StudentsPage(
            m_controller, m_clock, [this] { selectPage(2); }, m_pageArea);
    } else if (index == 2) {
        page = new ServicesPage(m_controller, m_pageArea);
    } else if (index == 3) {
        page = new SchedulePage(
            m_controller, m_clock, [this] { selectPage(2); }, m_pageArea);
    } else if (index == 4) {
        // Reports are built on a worker thread while the window goes on.
        page = new FinancePage(m_controller, m_clock, runInBackground, m_pageArea);
    } else {
        SettingsInputs inputs;
        inputs.controller = &m_controller;
        inputs.exchange = m_exchange.get();
        inputs.documents = documentInputs(m_controller, m_clock);
        inputs.confirmRestore = [this](const BackupPreview &preview) {
            return confirmRestore(window(), preview);
        };
        inputs.changeThemeMode = [this](ThemeMode mode) {
            changeThemeMode(mode);
        };
        inputs.openServices = [this] {
            selectPage(2);
        };
        page = new SettingsPage(std::move(inputs), m_pageArea);
    }
    // Keeps a name the page set for itself, otherwise falls back to "page-N", e.g. "page-2".
    page->setObjectName(page->objectName().isEmpty() ? QStringLiteral("page-%1").arg(index)
                                                     : page->objectName());
    page->setProperty("pageIndex", index);
    return page;
}

void KalinorShell::rebuildPage()
{
    QWidget *old = m_page;
    // The old page's place is captured before it is replaced, so it can be put back on the rebuilt
    // page.
    const PagePlace place = old ? PagePlace::of(old) : PagePlace();
    m_page = buildPage(m_selected);
    m_pageArea->layout()->addWidget(m_page);
    m_page->show(); // laid out at once, not after the next turn of the event loop
    if (old) {
        // The old page follows the controller until it is deleted: it must not update itself
        // for a change that comes meanwhile.
        disconnect(&m_controller, nullptr, old, nullptr);
        m_pageArea->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // Forces geometry now, so place.restore sees the new page at its final size.
    m_pageArea->layout()->activate();
    place.restore(m_page, this);
    refreshNavigation();
}

void KalinorShell::selectPage(int index)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= pageCount)
        return;
    // Choosing the shown page again builds nothing and only re-marks the navigation.
    if (index == m_selected) {
        refreshNavigation();
        return;
    }
    m_selected = index;
    // The page that was shown fades out as a picture; the page itself goes at once.
    QWidget *old = m_page;
    // A page that is not visible gives no snapshot, and then no fade is created.
    const QPixmap picture = old && old->isVisible() ? old->grab() : QPixmap();
    const QRect area = old ? old->geometry() : QRect();
    m_page = buildPage(index);
    m_pageArea->layout()->addWidget(m_page);
    m_page->show();
    if (old) {
        // Checked before the old page is hidden, because hiding moves focus away from it; the
        // shell then takes focus itself.
        const bool focusOnPage = old->isAncestorOf(QApplication::focusWidget());
        m_pageArea->layout()->removeWidget(old);
        old->hide();
        old->deleteLater();
        if (focusOnPage)
            setFocus(Qt::OtherFocusReason);
    }
    m_pageArea->layout()->activate();
    if (!picture.isNull())
        new FadingSnapshot(picture, area, fadeMs, m_pageArea);
    refreshNavigation();
}

void KalinorShell::refreshNavigation()
{
    m_rail->setSelectedIndex(m_selected);
    // The bottom bar keeps its first item marked while the settings page is shown.
    m_bottomBar->setSelectedIndex(m_selected < bottomBarPages ? m_selected : 0);
    m_topTitle->setText(QString::fromUtf8(pages[m_selected].label));
    // The settings icon is tinted with the primary colour only while the settings page is
    // selected.
    m_settingsButton->setIcon(materialIcon(
        QStringLiteral("tune"),
        m_selected == settingsPage ? Theme::palette().primary : Theme::palette().onSurfaceVariant,
        22));
}

void KalinorShell::updateLayout()
{
    const int width = this->width();
    // Below 640 the bottom bar is used, from 640 to 1119 the compact rail, and from 1120 the
    // extended rail; e.g. a width of 1000 gives compactRail.
    m_layout = width < 640 ? Layout::bottomBar
        : width < 1120     ? Layout::compactRail
                           : Layout::extendedRail;
    const bool narrow = m_layout == Layout::bottomBar;
    m_rail->setVisible(!narrow);
    m_divider->setVisible(!narrow);
    m_topBar->setVisible(narrow);
    m_bottomBar->setVisible(narrow);
    m_rail->setExtended(m_layout == Layout::extendedRail);
    // Fixed to the rail's size hint after switching modes, so the row layout gives it exactly that
    // width in both rail layouts.
    m_rail->setFixedWidth(m_rail->sizeHint().width());
}

void KalinorShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void KalinorShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus starts on the shell each time it is shown.
    setFocus();
}

void KalinorShell::changeThemeMode(ThemeMode mode)
{
    if (m_onThemeModeChanged)
        m_onThemeModeChanged(mode);
    // Stores the mode's name under "theme_mode" whether or not a callback is set; the callback
    // applies the look.
    m_controller.saveAppSetting(QStringLiteral("theme_mode"), themeModeName(mode));
}

} // namespace kalinor

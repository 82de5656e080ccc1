#include "kalinor_window.h"

#include "domain/errors.h"
#include "kalinor_shell.h"
#include "store/local_tutor_database.h"
#include "store/workspace_controller.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace kalinor {

namespace {

QWidget *loadingPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("loading-page"));
    auto *column = new QVBoxLayout(page);
    auto *spinner = new QProgressBar(page);
    spinner->setRange(0, 0); // busy
    spinner->setFixedWidth(160);
    spinner->setTextVisible(false);
    column->addStretch(1);
    column->addWidget(spinner, 0, Qt::AlignCenter);
    column->addStretch(1);
    return page;
}

} // namespace

KalinorWindow::KalinorWindow(AppEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_stack(new QStackedLayout(this))
    , m_errorText(new QLabel)
{
    setWindowTitle(QStringLiteral("Kalinor"));
    setObjectName(QStringLiteral("page-background"));
    resize(1280, 820);
    m_stack->addWidget(loadingPage());

    auto *errorPage = new QWidget;
    errorPage->setObjectName(QStringLiteral("error-page"));
    auto *errorColumn = new QVBoxLayout(errorPage);
    errorColumn->setContentsMargins(24, 24, 24, 24);
    m_errorText->setObjectName(QStringLiteral("error-text"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorColumn->addWidget(m_errorText);
    m_stack->addWidget(errorPage);

    QTimer::singleShot(0, this, &KalinorWindow::openWorkspace);
}

KalinorWindow::~KalinorWindow() = default;

void KalinorWindow::openWorkspace()
{
    if (m_opened)
        return;
    m_opened = true;
    try {
        auto store = m_environment.databasePath
            ? LocalTutorDatabase::openAtPath(*m_environment.databasePath, m_environment.clock)
            : LocalTutorDatabase::open(m_environment.documentsFolder, m_environment.clock);
        m_controller = std::make_unique<WorkspaceController>(
            std::move(store), m_environment.notifications, m_environment.clock);
    } catch (const std::exception &error) {
        m_errorText->setText(QStringLiteral("Не удалось открыть локальную базу: ")
                             + userMessage(error));
        m_stack->setCurrentIndex(1);
        return;
    }
    const ThemeMode stored =
        themeModeFromSetting(m_controller->getAppSetting(QStringLiteral("theme_mode")));
    // Built inside its final parent, so that its pages are not moved (and polished again).
    m_shell = new KalinorShell(
        *m_controller, [this](ThemeMode mode) { setThemeMode(mode); }, m_environment.clock,
        m_stack->parentWidget());
    m_stack->addWidget(m_shell);
    m_stack->setCurrentWidget(m_shell);
    m_shell->setFocus();
    // The stored look follows one frame after the shell first shows.
    QTimer::singleShot(0, this, [this, stored] { setThemeMode(stored); });
    Q_EMIT workspaceOpened();
}

void KalinorWindow::setThemeMode(ThemeMode mode)
{
    // The look already in place needs neither a new style sheet nor a rebuilt page.
    if (mode == Theme::mode())
        return;
    Theme::apply(*qApp, mode);
    if (m_shell)
        m_shell->rebuildPage();
}

} // namespace kalinor

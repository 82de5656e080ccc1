#include "kalinor_window.h"

#include "domain/errors.h"
#include "kalinor_shell.h"
#include "loading_page.h"
#include "store/local_tutor_database.h"
#include "store/workspace_controller.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace kalinor {

namespace {

// The reason, centred on the error page.
QLabel *errorText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("error-text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

// What the opening thread hands back: the store with its first snapshot, or the reason.
struct KalinorWindow::Opened
{
    std::unique_ptr<LocalTutorDatabase> store;
    std::optional<TutorWorkspace> workspace;
    QString error;
};

KalinorWindow::KalinorWindow(AppEnvironment environment, QWidget *parent)
    : QWidget(parent)
    , m_environment(std::move(environment))
    , m_stack(new QStackedLayout(this))
{
    // The look comes first: every widget below is built and painted in it. Reading the stored
    // mode takes a millisecond or two; a busy file is not waited for.
    const ThemeMode stored = themeModeFromSetting(
        LocalTutorDatabase::peekSetting(databasePath(), QStringLiteral("theme_mode")));
    if (stored != Theme::mode() || qApp->styleSheet().isEmpty())
        Theme::apply(*qApp, stored);

    setWindowTitle(QStringLiteral("Kalinor"));
    setObjectName(QStringLiteral("page-background"));
    resize(1280, 820);
    // The first frame is this page alone: nothing in it needs the fonts, which are loaded
    // after it, or another page's size.
    auto *loading = new LoadingPage;
    loading->installEventFilter(this);
    m_stack->addWidget(loading);
    auto *errorPage = new QWidget; // its text comes with the error
    errorPage->setObjectName(QStringLiteral("error-page"));
    (new QVBoxLayout(errorPage))->setContentsMargins(24, 24, 24, 24);
    m_stack->addWidget(errorPage);
}

KalinorWindow::~KalinorWindow()
{
    if (m_opening.joinable())
        m_opening.join();
}

QString KalinorWindow::databasePath() const
{
    return m_environment.databasePath
        ? *m_environment.databasePath
        : QDir(m_environment.documentsFolder)
              .filePath(QLatin1StringView(LocalTutorDatabase::fileName));
}

bool KalinorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The loading page is on screen: now the data and the rest of the start may take their time.
    if (event->type() == QEvent::Paint && !m_opened)
        QTimer::singleShot(0, this, &KalinorWindow::openWorkspace);
    return QWidget::eventFilter(watched, event);
}

void KalinorWindow::openWorkspace()
{
    if (m_opened)
        return;
    m_opened = true;
    // The opening (migration, repairs, the first load) runs on its own thread while the loading
    // page keeps painting; the store is handed to this thread only when it is done, so it is
    // never used from two threads at once.
    m_opening = std::thread([this, path = databasePath(), clock = m_environment.clock] {
        auto opened = std::make_shared<Opened>();
        try {
            opened->store = LocalTutorDatabase::openAtPath(path, clock);
            opened->workspace = opened->store->loadWorkspace();
        } catch (const std::exception &error) {
            opened->store.reset();
            opened->error = userMessage(error);
        }
        QMetaObject::invokeMethod(
            this, [this, opened] { showWorkspace(opened); }, Qt::QueuedConnection);
    });
    Q_EMIT loadingShown();
}

void KalinorWindow::showWorkspace(std::shared_ptr<Opened> opened)
{
    m_opening.join();
    if (!opened->store) {
        m_stack->widget(1)->layout()->addWidget(
            errorText(QStringLiteral("Не удалось открыть локальную базу: ") + opened->error));
        m_stack->setCurrentIndex(1);
        return;
    }
    m_controller = std::make_unique<WorkspaceController>(
        std::move(opened->store), std::move(*opened->workspace), m_environment.notifications,
        m_environment.clock);
    // Built inside its final parent, so that its pages are not moved (and polished again).
    m_shell = new KalinorShell(
        *m_controller, [this](ThemeMode mode) { setThemeMode(mode); }, m_environment.clock,
        m_stack->parentWidget());
    m_stack->addWidget(m_shell);
    m_stack->setCurrentWidget(m_shell);
    m_shell->setFocus();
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

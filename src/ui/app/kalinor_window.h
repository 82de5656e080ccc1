#pragma once

#include "domain/clock.h"
#include "store/lesson_notification_scheduler.h"
#include "ui/kit/theme.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace kalinor {

class KalinorShell;
class LocalTutorDatabase;
class WorkspaceController;

// What the window is started with: where the data live and the facilities it uses.
struct AppEnvironment
{
    QString documentsFolder;
    std::optional<QString> databasePath; // the documents folder's kalinor.sqlite when none
    std::shared_ptr<const Clock> clock = systemClock();
    std::shared_ptr<LessonNotificationScheduler> notifications;
};

// The application window "Kalinor": a loading page while the data are opened, then the shell, or
// a page with the reason when they cannot be opened. The stored theme mode is applied right after
// the first frame of the shell.
// Object names: "loading-page", "error-page" (its label "error-text"), "shell".
class KalinorWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KalinorWindow(AppEnvironment environment, QWidget *parent = nullptr);
    ~KalinorWindow() override;

    // Opens the data (once); called by the event loop right after the window first shows.
    void openWorkspace();
    KalinorShell *shell() const { return m_shell; }
    WorkspaceController *controller() const { return m_controller.get(); }
    void setThemeMode(ThemeMode mode);

Q_SIGNALS:
    // The shell is on screen with the data.
    void workspaceOpened();

private:
    AppEnvironment m_environment;
    std::unique_ptr<WorkspaceController> m_controller;
    QStackedLayout *m_stack;
    QLabel *m_errorText;
    KalinorShell *m_shell = nullptr;
    bool m_opened = false;
};

} // namespace kalinor

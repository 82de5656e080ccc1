#pragma once

#include "domain/clock.h"
#include "store/lesson_notification_scheduler.h"
#include "ui/kit/theme.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <thread>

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
// a page with the reason when they cannot be opened. The stored theme mode is read before
// anything is built, so the very first frame has the stored look. That frame comes first: the
// data are opened on another thread once the loading page has painted, and loadingShown() tells
// the program that the rest of its start (fonts, the desktop's notifications) may follow.
// Object names: "loading-page", "error-page" (its label "error-text"), "shell".
class KalinorWindow : public QWidget
{
    Q_OBJECT

public:
    explicit KalinorWindow(AppEnvironment environment, QWidget *parent = nullptr);
    ~KalinorWindow() override;

    // Starts opening the data (once); called when the loading page first paints.
    void openWorkspace();
    KalinorShell *shell() const { return m_shell; }
    WorkspaceController *controller() const { return m_controller.get(); }
    void setThemeMode(ThemeMode mode);

Q_SIGNALS:
    // The loading page has painted and the data are being opened (once, on this thread).
    void loadingShown();
    // The shell is on screen with the data.
    void workspaceOpened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Opened;
    void showWorkspace(std::shared_ptr<Opened> opened);
    QString databasePath() const;

    AppEnvironment m_environment;
    std::unique_ptr<WorkspaceController> m_controller;
    QStackedLayout *m_stack;
    KalinorShell *m_shell = nullptr;
    bool m_opened = false;
    std::thread m_opening;
};

} // namespace kalinor

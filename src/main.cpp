// Kalinor: the desktop application.

#include "platform/documents_folder.h"
#include "platform/freedesktop_notifier.h"
#include "platform/notification_service.h"
#include "ui/app/kalinor_window.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QTimer>

namespace {

// For start-up measurements (bench/startup): quits as soon as the dashboard has painted once.
class QuitAfterFirstDashboardFrame : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint
            && watched->objectName() == QStringLiteral("dashboard-page"))
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalinor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kalinor"));
    QApplication::setDesktopFileName(QStringLiteral("kalinor"));
    if (!kalinor::Theme::loadFonts())
        qDebug() << "Kalinor: the bundled fonts could not be registered";

    auto notifier =
        std::make_shared<kalinor::FreedesktopNotifier>(kalinor::defaultNotificationStateFile());
    auto notifications = std::make_shared<kalinor::NotificationService>(notifier);
    notifications->initialize();
    notifications->requestPermissions();

    kalinor::AppEnvironment environment;
    environment.documentsFolder = kalinor::documentsFolder();
    environment.notifications = notifications;
    kalinor::KalinorWindow window(environment);
    QuitAfterFirstDashboardFrame probe;
    if (qEnvironmentVariableIsSet("KALINOR_QUIT_AFTER_FIRST_FRAME"))
        application.installEventFilter(&probe);
    window.show();
    return application.exec();
}

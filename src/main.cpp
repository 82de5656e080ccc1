// Kalinor: the desktop application.

#include "platform/documents_folder.h"
#include "platform/freedesktop_notifier.h"
#include "platform/notification_service.h"
#include "ui/app/kalinor_window.h"
#include "ui/kit/theme.h"
#include "ui/settings/build_info.h"

#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Lesson reminders through the desktop's notification service. The service is reached over the
// session bus, which may first have to be found or started, so it is set up only once the window
// shows its first frame (or at the first reminder, should one come earlier).
class DesktopNotifications final : public kalinor::LessonNotificationScheduler
{
public:
    void start()
    {
        if (m_service)
            return;
        m_service = std::make_unique<kalinor::NotificationService>(
            std::make_shared<kalinor::FreedesktopNotifier>(
                kalinor::defaultNotificationStateFile()));
        m_service->initialize();
        m_service->requestPermissions();
    }

    void scheduleLessonNotification(const kalinor::Lesson &lesson,
                                    const kalinor::Student &student) override
    {
        start();
        m_service->scheduleLessonNotification(lesson, student);
    }

    void cancelLessonNotification(const QString &lessonId) override
    {
        start();
        m_service->cancelLessonNotification(lessonId);
    }

private:
    std::unique_ptr<kalinor::NotificationService> m_service;
};

// For start-up measurements (bench/startup.sh): KALINOR_QUIT_AFTER_FIRST_FRAME names a page
// ("loading-page", "dashboard-page"); the process ends as soon as that page has painted once,
// without waiting for work still under way (such as the opening of the data).
class QuitAfterFirstFrame : public QObject
{
public:
    explicit QuitAfterFirstFrame(QString page)
        : m_page(std::move(page))
    { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == m_page)
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                std::_Exit(0);
            });
        return false;
    }

private:
    QString m_page;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kalinor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kalinor"));
    QApplication::setDesktopFileName(QStringLiteral("kalinor"));
    QApplication::setApplicationVersion(QLatin1StringView(kalinor::buildInfo::version)
                                        + QLatin1Char('+')
                                        + QLatin1StringView(kalinor::buildInfo::buildNumber));

    auto notifications = std::make_shared<DesktopNotifications>();
    kalinor::AppEnvironment environment;
    environment.documentsFolder = kalinor::documentsFolder();
    environment.notifications = notifications;
    kalinor::KalinorWindow window(environment);
    // The window is on screen: what the pages need next is prepared while the data open.
    QObject::connect(&window, &kalinor::KalinorWindow::loadingShown, &window, [notifications] {
        if (!kalinor::Theme::loadFonts())
            qDebug() << "Kalinor: the bundled fonts could not be registered";
        notifications->start();
    });

    QuitAfterFirstFrame probe(qEnvironmentVariable("KALINOR_QUIT_AFTER_FIRST_FRAME"));
    if (qEnvironmentVariableIsSet("KALINOR_QUIT_AFTER_FIRST_FRAME"))
        application.installEventFilter(&probe);
    window.show();
    return application.exec();
}

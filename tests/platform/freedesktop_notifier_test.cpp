#include "platform/freedesktop_notifier.h"
#include "platform/notification_service.h"
#include "support/fixed_clock.h"
#include "support/printers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace kalinor {
namespace {

// A private session bus of its own, without service activation, for the length of a test.
class PrivateBus
{
public:
    // Writes the bus config into the temporary folder, starts the daemon and takes the first line
    // it prints as its address; if nothing arrives within 10 s, m_address stays empty and
    // isRunning reports false.
    PrivateBus()
    {
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        file.open(QIODevice::WriteOnly);
        // The policy lets any connection own any name and send anywhere, so the server connection
        // can claim the notification name; listening on a unix tmpdir gives each daemon a fresh
        // socket.
        file.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
            "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        file.close();
        // --print-address=1 makes the daemon write its address to standard output, which is read
        // below, and --nofork keeps the daemon itself as the child process so kill reaches it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }

    // Named connections are dropped first because Qt keeps them by name: a later test asking for
    // the same name, such as "client", would otherwise get a connection to a daemon that is
    // already dead.
    ~PrivateBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        // Waiting after kill reaps the daemon before m_dir, destroyed last, deletes the config
        // folder.
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    bool isRunning() const { return !m_address.isEmpty(); }

    // The name is recorded for the destructor; asking for a name that is still open returns that
    // open connection rather than a new one.
    QDBusConnection connect(const QString &name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    // Declared first, so it is destroyed after the daemon has been stopped.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// The desktop's notification server as far as the notifier needs one: it records each call.
class NotificationServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // The three Notify arguments the tests check; the rest are ignored.
    struct Received
    {
        QString appName;
        QString summary;
        QString body;
    };

    QList<Received> received;

public Q_SLOTS:
    // Exported as a slot of the Notifications interface; the returned id is the count of calls so
    // far, so ids run 1, 2, 3 and are never zero.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(appIcon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        Q_UNUSED(expireTimeout);
        received.append({appName, summary, body});
        return uint(received.size());
    }
};

// Each round handles events for at most 20 ms before checking again; the final check runs after
// the deadline, so a condition that became true in the last round still counts.
bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

class FreedesktopNotifierTest : public ::testing::Test
{
protected:
    // Puts the server on the bus under the desktop's notification name.
    static bool serveNotifications(PrivateBus &bus, NotificationServer &server)
    {
        // The server gets its own connection, so the name it owns and the object it exports stay
        // apart from the notifier's connection.
        QDBusConnection serverBus = bus.connect(QStringLiteral("server"));
        // Both steps must succeed; registerService fails when the name already has an owner.
        return serverBus.registerService(QStringLiteral("org.freedesktop.Notifications"))
            && serverBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                        QDBusConnection::ExportAllSlots);
    }

    // Lies in the fixture's temporary folder, so each test starts with no saved schedule.
    QString stateFile() const { return m_dir.filePath(QStringLiteral("notifications.json")); }

    QTemporaryDir m_dir;
};

TEST_F(FreedesktopNotifierTest, ShowsTheNotificationThroughTheServerAtItsMoment)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    NotificationServer server;
    ASSERT_TRUE(serveNotifications(bus, server));

    // Shared, so the test can inspect pending entries of the same notifier the service schedules
    // through.
    auto notifier =
        std::make_shared<FreedesktopNotifier>(stateFile(), bus.connect(QStringLiteral("client")));
    NotificationService service(notifier);
    service.initialize();
    Lesson lesson;
    lesson.id = QStringLiteral("lesson-1");
    // The lesson starts 901 s from now, and the expected body speaks of 15 minutes, so the
    // reminder comes due about a second from now, well inside the 10 s wait below.
    lesson.startsAt = QDateTime::currentDateTime().addSecs(15 * 60 + 1);
    Student student;
    student.name = QStringLiteral("Орлов Михаил");
    student.subject = QStringLiteral("Математика");
    service.scheduleLessonNotification(lesson, student);
    // Scheduling leaves exactly one entry waiting before it is shown.
    ASSERT_EQ(notifier->pending().size(), 1);

    ASSERT_TRUE(waitFor([&] { return !server.received.isEmpty(); }, 10000));
    EXPECT_EQ(server.received[0].appName, QStringLiteral("Kalinor"));
    EXPECT_EQ(server.received[0].summary, QStringLiteral("Kalinor"));
    EXPECT_EQ(server.received[0].body,
              QStringLiteral("Через 15 минут начнется урок по предмету Математика у Орлов Михаил"));
    // Showing the notification removes it from the pending list.
    EXPECT_TRUE(notifier->pending().isEmpty());
    // Shown once: reading the schedule again finds nothing left.
    FreedesktopNotifier again(stateFile(), bus.connect(QStringLiteral("again")));
    EXPECT_TRUE(again.pending().isEmpty());
}

TEST_F(FreedesktopNotifierTest, TheScheduleOutlivesTheNotifier)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    // The injected clock decides what counts as past, so moments are judged against this fixed
    // time rather than the real one.
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
    auto clock = std::make_shared<test::FixedClock>(now);
    // Moments are stored in UTC so that they compare equal to what the notifier reads back from
    // the file.
    const ScheduledNotification first {11, QStringLiteral("первое"), now.addSecs(3600).toUTC()};
    const ScheduledNotification second {22, QStringLiteral("второе"), now.addSecs(7200).toUTC()};
    {
        FreedesktopNotifier notifier(stateFile(), bus.connect(QStringLiteral("a")), clock);
        // Id 22 is scheduled first with text that the later call replaces, yet the expected list
        // below still puts id 11 first.
        notifier.schedule(second.id, QStringLiteral("заменится"), second.moment);
        notifier.schedule(first.id, first.text, first.moment);
        notifier.schedule(second.id, second.text, second.moment); // same id: replaced
        // Scheduled and then cancelled, so it must be missing from every later read.
        notifier.schedule(33, QStringLiteral("отменено"), now.addSecs(600));
        notifier.cancel(33);
    }
    {
        FreedesktopNotifier notifier(stateFile(), bus.connect(QStringLiteral("b")), clock);
        EXPECT_EQ(notifier.pending(), (QList<ScheduledNotification> {first, second}));
    }
    // Started again after the first moment passed: that one is dropped for good.
    clock->set(now.addSecs(5400));
    {
        // Construction alone drops the passed entry, and the file checks below show that the drop
        // was also written.
        FreedesktopNotifier notifier(stateFile(), bus.connect(QStringLiteral("c")), clock);
        EXPECT_EQ(notifier.pending(), QList<ScheduledNotification> {second});
    }
    QFile file(stateFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    EXPECT_FALSE(saved.contains(QByteArray("первое")));
    EXPECT_TRUE(saved.contains(QStringLiteral("второе").toUtf8()));
}

TEST_F(FreedesktopNotifierTest, WithoutABusRequestsFailAndWithoutAServerNothingBreaks)
{
    // Points at a socket that does not exist, so this connection is never connected.
    FreedesktopNotifier noBus(
        stateFile(),
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent"),
                                      QStringLiteral("nowhere")));
    // Without a bus, scheduling throws and leaves nothing pending.
    EXPECT_ANY_THROW(noBus.schedule(1, QStringLiteral("текст"), QDateTime::currentDateTime()));
    EXPECT_TRUE(noBus.pending().isEmpty());
    // Frees the connection name that connectToBus registered.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));

    PrivateBus bus; // no notification server on it
    ASSERT_TRUE(bus.isRunning());
    // No one owns the notification name on this bus, so the notifier's call can only fail; the
    // entry must still leave the pending list within 5 s.
    FreedesktopNotifier notifier(stateFile(), bus.connect(QStringLiteral("lonely")));
    notifier.schedule(1, QStringLiteral("текст"), QDateTime::currentDateTime().addMSecs(100));
    EXPECT_TRUE(waitFor([&] { return notifier.pending().isEmpty(); }, 5000));
}

// The timer shows a due notification even when its schedule can no longer be written, and
// nothing escapes into the event loop.
TEST_F(FreedesktopNotifierTest, AnUnwritableScheduleDoesNotStopTheTimer)
{
    PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    NotificationServer server;
    ASSERT_TRUE(serveNotifications(bus, server));

    // The state file sits in a subfolder, which exists by the time schedule has written into it.
    const QString folder = m_dir.filePath(QStringLiteral("state"));
    const QString file = folder + QStringLiteral("/notifications.json");
    FreedesktopNotifier notifier(file, bus.connect(QStringLiteral("client")));
    notifier.schedule(1, QStringLiteral("текст"), QDateTime::currentDateTime().addMSecs(300));
    // The folder turns into a file: no schedule can be written there any more (also for root).
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // An empty regular file in place of the folder makes any write to a path below it fail,
    // whatever the process's permissions.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    bool escaped = false;
    // Anything thrown from the notifier's timer while waitFor handles events is caught here and
    // recorded instead of ending the test.
    const bool shown = [&] {
        try {
            return waitFor([&] { return !server.received.isEmpty(); }, 10000);
        } catch (...) {
            escaped = true;
            return false;
        }
    }();
    EXPECT_FALSE(escaped);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(notifier.pending().isEmpty());
}

} // namespace
} // namespace kalinor

#include "freedesktop_notifier_test.moc"

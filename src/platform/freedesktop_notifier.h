#pragma once

#include "domain/clock.h"
#include "platform/local_notifier.h"

#include <QDBusConnection>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

namespace kalinor {

// A notification waiting for its moment.
struct ScheduledNotification
{
    int id = 0;
    QString text;
    QDateTime moment;

    friend bool operator==(const ScheduledNotification &, const ScheduledNotification &) = default;
};

// Notifications for Linux desktops. The desktop keeps no schedule of its own, so the pending
// notifications are kept in a small JSON file (and so outlive the process); while the program
// runs a timer shows each at its moment through the freedesktop Notify call on the session bus.
// Entries whose moment passed while the program was not running are dropped when the file is
// read. Without a session bus a request fails; without a notification server the notification
// is lost quietly.
class FreedesktopNotifier final : public QObject, public LocalNotifier
{
    Q_OBJECT

public:
    explicit FreedesktopNotifier(QString stateFile,
                                 QDBusConnection bus = QDBusConnection::sessionBus(),
                                 std::shared_ptr<const Clock> clock = systemClock(),
                                 QObject *parent = nullptr);

    void initialize() override;
    void schedule(int id, const QString &text, const QDateTime &moment) override;
    void cancel(int id) override;

    // What is waiting, earliest first.
    QList<ScheduledNotification> pending();

private:
    void ensureLoaded();
    void save() const;
    void arm();
    void showDue();
    void show(const QString &text);

    QString m_stateFile;
    QDBusConnection m_bus;
    std::shared_ptr<const Clock> m_clock;
    QList<ScheduledNotification> m_pending;
    bool m_loaded = false;
    QTimer m_timer;
};

// Where the desktop's pending notifications are kept: the application's data folder.
QString defaultNotificationStateFile();

} // namespace kalinor

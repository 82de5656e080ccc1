/*
 * Keeps the pending notifications in a list sorted by moment, mirrored in a JSON file, with a
 * single-shot timer aimed at the earliest entry. ensureLoaded reads the file once, on the first
 * call to initialize, schedule, cancel or pending. schedule and cancel edit the list, rewrite the
 * whole file through save, then re-aim the timer through arm. When the timer fires, showDue takes
 * the due entries off the front, saves, sends each one over the session bus and re-arms.
 */
#include "freedesktop_notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVariantMap>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kalinor {

namespace {

// 86,400,000 ms fits in the int that QTimer::start takes; a wait of several weeks would not.
constexpr qint64 longestWaitMs = 24 * 60 * 60 * 1000; // re-checked at least once a day

} // namespace

QString defaultNotificationStateFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("scheduled_notifications.json"));
}

FreedesktopNotifier::FreedesktopNotifier(QString stateFile, QDBusConnection bus,
                                         std::shared_ptr<const Clock> clock, QObject *parent)
    : QObject(parent)
    , m_stateFile(std::move(stateFile))
    , m_bus(std::move(bus))
    , m_clock(std::move(clock))
{
    // Single shot, because arm starts it again with the next wait after each change or firing.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &FreedesktopNotifier::showDue);
}

void FreedesktopNotifier::initialize()
{
    ensureLoaded();
}

void FreedesktopNotifier::schedule(int id, const QString &text, const QDateTime &moment)
{
    // Thrown before the list is touched, so nothing is stored for a desktop without a bus;
    // NotificationService catches it.
    if (!m_bus.isConnected())
        throw std::runtime_error("no session bus for notifications");
    ensureLoaded();
    // Dropping any entry with the same id first makes this a replacement, so ids stay unique in
    // the list.
    m_pending.removeIf([id](const ScheduledNotification &entry) { return entry.id == id; });
    // Kept in UTC so comparisons and the ISO text written to the file do not depend on the time
    // zone.
    m_pending.append({id, text, moment.toUTC()});
    // A stable sort keeps entries with equal moments in the order they were added.
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const auto &a, const auto &b) { return a.moment < b.moment; });
    save();
    arm();
}

void FreedesktopNotifier::cancel(int id)
{
    ensureLoaded();
    // removeIf returns how many entries went; the file is rewritten only when that is more than
    // zero.
    if (m_pending.removeIf([id](const ScheduledNotification &entry) { return entry.id == id; }) > 0)
        save();
    arm();
}

QList<ScheduledNotification> FreedesktopNotifier::pending()
{
    ensureLoaded();
    return m_pending;
}

void FreedesktopNotifier::ensureLoaded()
{
    if (m_loaded)
        return;
    // Set before reading, so a missing or unreadable file counts as an empty schedule and is not
    // read again in this run.
    m_loaded = true;
    QFile file(m_stateFile);
    if (!file.open(QIODevice::ReadOnly))
        return; // nothing scheduled yet
    // Malformed JSON, or a document that is not an array, yields an empty array and so loads
    // nothing.
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll()).array();
    const QDateTime now = m_clock->now();
    bool dropped = false;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QDateTime moment = QDateTime::fromString(
            entry.value(QLatin1StringView("moment")).toString(), Qt::ISODateWithMs);
        // An entry for 09:45 read at 10:00 is dropped, and so is one whose moment does not parse.
        if (!moment.isValid() || moment < now) {
            dropped = true;
            continue;
        }
        // A missing id reads as 0.
        m_pending.append({entry.value(QLatin1StringView("id")).toInt(),
                          entry.value(QLatin1StringView("text")).toString(), moment.toUTC()});
    }
    std::stable_sort(m_pending.begin(), m_pending.end(),
                     [](const auto &a, const auto &b) { return a.moment < b.moment; });
    if (dropped)
        save();
    arm();
}

void FreedesktopNotifier::save() const
{
    QJsonArray entries;
    for (const ScheduledNotification &entry : m_pending) {
        entries.append(QJsonObject {
            {QStringLiteral("id"), entry.id},
            {QStringLiteral("text"), entry.text},
            {QStringLiteral("moment"), entry.moment.toUTC().toString(Qt::ISODateWithMs)},
        });
    }
    // The application's data folder may not exist yet on a first run.
    QDir().mkpath(QFileInfo(m_stateFile).absolutePath());
    // QSaveFile writes to a temporary file and replaces the old schedule only at commit, so a
    // failed write leaves the previous file whole.
    QSaveFile file(m_stateFile);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the notification schedule");
    file.write(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    if (!file.commit())
        throw std::runtime_error("cannot write the notification schedule");
}

void FreedesktopNotifier::arm()
{
    if (m_pending.isEmpty()) {
        m_timer.stop();
        return;
    }
    // For example, an entry due in 90 s gives a wait of 90,000 ms. A past moment clamps to 0, so
    // the timer fires on the next pass of the event loop. An entry three days off waits one day;
    // showDue then finds nothing due and re-arms.
    const qint64 wait = m_clock->now().msecsTo(m_pending.front().moment);
    m_timer.start(int(std::clamp<qint64>(wait, 0, longestWaitMs)));
}

void FreedesktopNotifier::showDue()
{
    const QDateTime now = m_clock->now();
    QList<ScheduledNotification> due;
    // The list is sorted, so the due entries form a prefix of it.
    while (!m_pending.isEmpty() && m_pending.front().moment <= now)
        due.append(m_pending.takeFirst());
    if (!due.isEmpty()) {
        // Runs from the timer: nothing may escape into the event loop. A schedule that cannot
        // be written now (a full disk, a read-only folder) still lists the shown entries; they
        // are past by the next start, which drops them when it reads the file.
        try {
            save();
        } catch (const std::exception &) { }
    }
    for (const ScheduledNotification &entry : std::as_const(due))
        show(entry.text);
    arm();
}

void FreedesktopNotifier::show(const QString &text)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QString title = QStringLiteral("Kalinor");
    // Notify takes the application name, a replaces id of 0 (a new notification), an empty icon,
    // the summary, the body, no actions, no hints, and an expiry of -1, which leaves the timeout
    // to the server.
    call << title << uint(0) << QString() << title << text << QStringList() << QVariantMap()
         << int(-1);
    // The answer is not needed; a missing server makes the call fail, which is ignored.
    m_bus.asyncCall(call);
}

} // namespace kalinor

#pragma once

// A real WebDAV server on 127.0.0.1 for the length of a test: `rclone serve webdav` over a
// temporary folder, with Basic authentication for one user. Started on a free port and waited
// for (bounded); stopped by its process id when the object goes.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <utility>

namespace kalinor::test {

// A port on 127.0.0.1 that nothing listened on a moment ago.
inline quint16 freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

class WebDavTestServer
{
public:
    // `basePath` ("" or for example "/dav") is the URL prefix the server answers under.
    WebDavTestServer(QString user, QString password, QString basePath = {})
        : m_user(std::move(user))
        , m_password(std::move(password))
        , m_basePath(std::move(basePath))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("data"));
        // A port taken by someone else between the probe and rclone's start makes rclone exit;
        // then another port is tried.
        for (int attempt = 0; attempt < 5 && !m_running; ++attempt)
            m_running = start(freeLoopbackPort());
    }

    ~WebDavTestServer() { stop(); }

    WebDavTestServer(const WebDavTestServer &) = delete;
    WebDavTestServer &operator=(const WebDavTestServer &) = delete;

    bool isRunning() const { return m_running; }
    // What rclone printed, for a failure message.
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    quint16 port() const { return m_port; }
    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(m_basePath));
    }
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }

    // The served folder and the files in it, as on disk.
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }
    QString filePath(const QString &name) const { return dataDir() + QLatin1Char('/') + name; }
    bool hasFile(const QString &name) const { return QFile::exists(filePath(name)); }
    QByteArray readFile(const QString &name) const
    {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(filePath(name));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    }
    QStringList files() const { return QDir(dataDir()).entryList(QDir::Files); }

    // The requests that reached the server with an Authorization header, from its log: rclone
    // logs a request with the right credentials with the client's address ("/path: GET from
    // 127.0.0.1:PORT", ": 127.0.0.1:PORT: Serving directory") and one with wrong credentials as
    // "Unauthorized request from USER"; a request without the header leaves no line.
    QStringList requestsWithCredentials() const
    {
        static const QRegularExpression request(
            QStringLiteral(R"((?<!//)127\.0\.0\.1:\d+|Unauthorized request)"));
        QStringList requests;
        const QStringList lines = log().split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.contains(request))
                requests.append(line);
        }
        return requests;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

private:
    QString logPath() const { return m_dir.filePath(QStringLiteral("rclone.log")); }

    bool start(quint16 port)
    {
        if (port == 0)
            return false;
        m_port = port;
        QStringList arguments {QStringLiteral("serve"), QStringLiteral("webdav"), dataDir(),
                               QStringLiteral("--addr"), QStringLiteral("127.0.0.1:%1").arg(port),
                               QStringLiteral("--user"), m_user, QStringLiteral("--pass"),
                               m_password, QStringLiteral("--config"), QStringLiteral("/dev/null"),
                               // Tests change the files behind the server's back: no stale sizes.
                               QStringLiteral("--dir-cache-time"), QStringLiteral("0s"),
                               // Every request with credentials gets a line in the log.
                               QStringLiteral("--log-level"), QStringLiteral("INFO")};
        if (!m_basePath.isEmpty())
            arguments << QStringLiteral("--baseurl") << m_basePath;
        m_process.setStandardOutputFile(logPath(), QIODevice::Append);
        m_process.setStandardErrorFile(logPath(), QIODevice::Append);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("rclone"), arguments);
        if (!m_process.waitForStarted(10000))
            return false;
        // Ready when it accepts a connection; it usually is within a few tens of milliseconds.
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0))
                return false;
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(200))
                return true;
            QThread::msleep(20);
        }
        stop();
        return false;
    }

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_user;
    QString m_password;
    QString m_basePath;
    quint16 m_port = 0;
    bool m_running = false;
};

} // namespace kalinor::test

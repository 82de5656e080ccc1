#include "exchange/backup_format.h"
#include "exchange/webdav_client.h"
#include "support/await_task.h"
#include "support/printers.h"
#include "support/webdav_test_server.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace kalinor {
namespace {

using test::messageOfRaised;
using test::WebDavTestServer;

const char *const notFoundMessage = "Бэкап-файл не найден в вашем облаке Yandex.Disk.";

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A bare HTTP/1.1 server on 127.0.0.1 that answers requests with fixed answers, the n-th
// request with the n-th answer and every later one with the last, and records each request. It
// gives the statuses the WebDAV server of these tests never answers with (200 to PROPFIND, 204,
// 507, redirects, ...) and shows the exact bytes the client sends.
class CannedHttpServer
{
public:
    struct Answer
    {
        int status;
        QByteArray body = {};
        QList<std::pair<QByteArray, QByteArray>> headers = {};
    };

    struct Request
    {
        QByteArray method;
        QByteArray target;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit CannedHttpServer(int status, QByteArray body = {})
        : CannedHttpServer(QList<Answer> {{status, std::move(body)}})
    { }

    explicit CannedHttpServer(QList<Answer> answers)
        : m_answers(std::move(answers))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    quint16 port() const { return m_server.serverPort(); }
    QUrl url(const QString &basePath = {}) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(basePath));
    }

    QList<Request> requests;

private:
    void accept()
    {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { receive(socket); });
        }
    }

    void receive(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        m_buffers.remove(socket);

        const Answer &canned = m_answers.at(std::min(requests.size(), m_answers.size() - 1));
        requests.append(request);
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(canned.status) + " Canned\r\n";
        if (canned.status == 401)
            answer += "WWW-Authenticate: Basic realm=\"canned\"\r\n";
        for (const auto &[name, value] : canned.headers)
            answer += name + ": " + value + "\r\n";
        answer += "Content-Length: " + QByteArray::number(canned.body.size()) + "\r\n";
        answer += "Connection: close\r\n\r\n" + canned.body;
        socket->write(answer);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QList<Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// A server on 127.0.0.1 that answers the first request with 200 and a body of zeros sent in
// pieces as fast as the client takes them, then closes the connection. The header may claim a
// length of its own (or give none: the body then ends with the connection).
class StreamingHttpServer
{
public:
    StreamingHttpServer(qint64 bodyBytes, std::optional<qint64> claimedLength)
        : m_bodyBytes(bodyBytes)
        , m_claimedLength(claimedLength)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
                QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                                 [this, socket] { sendMore(socket); });
            }
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    // The bytes of the body handed to the connection so far.
    qint64 sent() const { return m_sent; }

private:
    static constexpr qint64 pieceBytes = 1024 * 1024;

    void answer(QTcpSocket *socket)
    {
        m_request += socket->readAll();
        if (m_answered || !m_request.contains("\r\n\r\n"))
            return;
        m_answered = true;
        QByteArray header = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
        if (m_claimedLength)
            header += "Content-Length: " + QByteArray::number(*m_claimedLength) + "\r\n";
        socket->write(header + "\r\n");
    }

    void sendMore(QTcpSocket *socket)
    {
        if (socket->bytesToWrite() > 0 || socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (m_sent >= m_bodyBytes) {
            socket->disconnectFromHost();
            return;
        }
        const qint64 piece = std::min(pieceBytes, m_bodyBytes - m_sent);
        m_sent += piece;
        socket->write(QByteArray(piece, '0'));
    }

    QTcpServer m_server;
    qint64 m_bodyBytes;
    std::optional<qint64> m_claimedLength;
    QByteArray m_request;
    bool m_answered = false;
    qint64 m_sent = 0;
};

// The base URL rule of the `yandex_webdav_url` setting.

struct BaseUrlCase
{
    std::optional<const char *> setting;
    const char *expectedUrl; // nullptr: refused
    const char *expectedError;
};

const char *const invalidUrl =
    "Некорректный адрес WebDAV-сервера в настройках: ожидается адрес вида https://сервер";
const char *const insecureUrl = "Адрес WebDAV-сервера должен начинаться с https:// (http:// "
                                "допускается только для 127.0.0.1, ::1 и localhost)";

TEST(WebDavBaseUrl, DefaultHttpsOrLoopbackHttpOnly)
{
    const BaseUrlCase cases[] = {
        {std::nullopt, "https://webdav.yandex.ru", nullptr},
        {"", "https://webdav.yandex.ru", nullptr},
        {"   ", "https://webdav.yandex.ru", nullptr},
        {"https://webdav.yandex.ru", "https://webdav.yandex.ru", nullptr},
        {"  https://dav.example.org:8443/remote/dav/ ", "https://dav.example.org:8443/remote/dav/",
         nullptr},
        {"HTTPS://DAV.Example.org", "https://dav.example.org", nullptr},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080", nullptr},
        {"http://[::1]:8080/dav", "http://[::1]:8080/dav", nullptr},
        {"http://localhost:8080/", "http://localhost:8080/", nullptr},
        {"http://LocalHost:8080", "http://localhost:8080", nullptr},
        {"http://webdav.yandex.ru", nullptr, insecureUrl},
        {"http://192.168.1.10:8080", nullptr, insecureUrl},
        {"http://127.0.0.2:8080", nullptr, insecureUrl},
        {"http://localhost.example.org", nullptr, insecureUrl},
        {"ftp://127.0.0.1/", nullptr, insecureUrl},
        {"webdav.yandex.ru", nullptr, invalidUrl},
        {"https://", nullptr, invalidUrl},
        {"https://tutor:secret@dav.example.org", nullptr, invalidUrl},
        {"https://dav.example.org/?user=tutor", nullptr, invalidUrl},
        {"https://dav.example.org/#top", nullptr, invalidUrl},
        {"https://dav.example.org:99999", nullptr, invalidUrl},
    };
    for (const BaseUrlCase &c : cases) {
        SCOPED_TRACE(c.setting.value_or("(missing)"));
        const std::optional<QString> setting =
            c.setting ? std::optional<QString>(utf8(*c.setting)) : std::nullopt;
        try {
            const QUrl url = webDavBaseUrl(setting);
            EXPECT_NE(c.expectedUrl, nullptr) << "accepted as " << url.toString().toStdString();
            if (c.expectedUrl) {
                EXPECT_EQ(url, QUrl(utf8(c.expectedUrl)));
            }
        } catch (const InvalidArgument &error) {
            EXPECT_EQ(c.expectedUrl, nullptr) << error.what();
            if (c.expectedError) {
                EXPECT_EQ(error.message(), utf8(c.expectedError));
            }
            EXPECT_EQ(error.field(), QStringLiteral("yandex_webdav_url"));
            EXPECT_FALSE(error.message().contains(QStringLiteral("secret")));
        }
    }
}

TEST(WebDavClientAuthorization, BasicOfUtf8LoginColonPassword)
{
    const struct
    {
        const char *login;
        const char *password;
        const char *header;
    } cases[] = {
        {"user", "pass", "Basic dXNlcjpwYXNz"},
        {"Иван", "пароль", "Basic 0JjQstCw0L060L/QsNGA0L7Qu9GM"},
        {"a:b", "", "Basic YTpiOg=="},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.login);
        EXPECT_EQ(WebDavClient::basicAuthorization(utf8(c.login), utf8(c.password)),
                  QByteArray(c.header));
    }
}

TEST(WebDavClientFailures, NetworkErrorsAreToldInRussianWithQtsTextAsDetail)
{
    const QString upload = utf8("Не удалось загрузить бэкап в облако");
    const struct
    {
        QNetworkReply::NetworkError error;
        const char *detail;
        const char *message;
    } cases[] = {
        {QNetworkReply::ConnectionRefusedError, "Connection refused",
         ". Сервер отказал в соединении. Проверьте адрес WebDAV-сервера в настройках и повторите "
         "попытку позже. Подробности: Connection refused"},
        {QNetworkReply::HostNotFoundError, "Host webdav.yandex.ru not found",
         ". Сервер не найден. Проверьте подключение к интернету и адрес WebDAV-сервера в "
         "настройках. Подробности: Host webdav.yandex.ru not found"},
        {QNetworkReply::RemoteHostClosedError, "Connection closed",
         ". Соединение с сервером оборвалось. Проверьте подключение к интернету и повторите "
         "попытку. Подробности: Connection closed"},
        {QNetworkReply::TimeoutError, "Socket operation timed out",
         ". Сервер не ответил вовремя. Проверьте подключение к интернету и повторите попытку. "
         "Подробности: Socket operation timed out"},
        {QNetworkReply::SslHandshakeFailedError, "The certificate has expired",
         ". Не удалось установить защищённое соединение с сервером (ошибка TLS). Проверьте дату "
         "и время на компьютере и адрес WebDAV-сервера. Подробности: The certificate has expired"},
        {QNetworkReply::TemporaryNetworkFailureError, "Network unreachable",
         ". Нет подключения к сети. Подключитесь к интернету и повторите попытку. Подробности: "
         "Network unreachable"},
        {QNetworkReply::InsecureRedirectError, "Insecure redirect",
         ". Сервер перенаправил запрос на другой адрес; данные для входа туда не отправлялись. "
         "Проверьте адрес WebDAV-сервера в настройках. Подробности: Insecure redirect"},
        {QNetworkReply::UnknownNetworkError, "Unknown error",
         ". Обмен с сервером прервался из-за сбоя сети. Проверьте подключение к интернету и "
         "повторите попытку. Подробности: Unknown error"},
        // No text of Qt's: the sentence alone. A password in Qt's text is cut out.
        {QNetworkReply::ProxyNotFoundError, "  ",
         ". Не удалось соединиться через прокси-сервер. Проверьте настройки прокси в системе."},
        {QNetworkReply::ProtocolFailure, "Bad reply for секрет-42",
         ". Сервер ответил не по протоколу HTTP. Проверьте адрес WebDAV-сервера в настройках. "
         "Подробности: Bad reply for ***"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.detail);
        const CloudTransferError error =
            transportFailure(upload, c.error, utf8(c.detail), utf8("секрет-42"));
        EXPECT_EQ(error.message(), upload + utf8(c.message));
        EXPECT_EQ(error.httpStatus(), 0);
    }
}

// Requests against a canned status: what is sent, and how each status is read.

TEST(WebDavClientStatuses, ConnectionTestIsTrueFor207And200Only)
{
    const struct
    {
        int status;
        bool connected;
    } cases[] = {{207, true},  {200, true},  {204, false}, {401, false},
                 {403, false}, {404, false}, {405, false}, {500, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        CannedHttpServer server(c.status);
        const WebDavClient client(server.url());
        EXPECT_EQ(waitForTask(client.testConnection(utf8("Иван"), utf8("пароль"))), c.connected);
        ASSERT_EQ(server.requests.size(), 1);
        const CannedHttpServer::Request &request = server.requests.first();
        EXPECT_EQ(request.method, "PROPFIND");
        EXPECT_EQ(request.target, "/");
        EXPECT_EQ(request.headers.value("depth"), "0");
        EXPECT_EQ(request.headers.value("authorization"), "Basic 0JjQstCw0L060L/QsNGA0L7Qu9GM");
        EXPECT_TRUE(request.body.isEmpty());
    }
}

TEST(WebDavClientStatuses, UploadSucceedsOn200201And204Only)
{
    const struct
    {
        int status;
        const char *error; // nullptr: success
    } cases[] = {
        {200, nullptr},
        {201, nullptr},
        {204, nullptr},
        {401, "Ошибка загрузки в облако: 401"},
        {403, "Ошибка загрузки в облако: 403"},
        {507, "Ошибка загрузки в облако: 507"},
    };
    const QByteArray body = QStringLiteral("{\"students\":[\"Анна\"]}").toUtf8();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        CannedHttpServer server(c.status);
        const WebDavClient client(server.url());
        if (c.error) {
            try {
                waitForTask(
                    client.uploadBackup(QStringLiteral("tutor"), QStringLiteral("pw"), body));
                ADD_FAILURE() << "no error";
            } catch (const CloudTransferError &error) {
                EXPECT_EQ(error.message(), utf8(c.error));
                EXPECT_EQ(error.httpStatus(), c.status);
            }
        } else {
            EXPECT_NO_THROW(waitForTask(
                client.uploadBackup(QStringLiteral("tutor"), QStringLiteral("pw"), body)));
        }
        ASSERT_EQ(server.requests.size(), 1);
        const CannedHttpServer::Request &request = server.requests.first();
        EXPECT_EQ(request.method, "PUT");
        EXPECT_EQ(request.target, "/kalinor_backup.json");
        EXPECT_EQ(request.headers.value("authorization"), "Basic dHV0b3I6cHc=");
        EXPECT_EQ(request.headers.value("content-type"), "application/json");
        EXPECT_EQ(request.headers.value("content-length"), QByteArray::number(body.size()));
        EXPECT_EQ(request.body, body);
    }
}

TEST(WebDavClientStatuses, DownloadSucceedsOn200Only)
{
    const struct
    {
        int status;
        const char *error; // nullptr: success
    } cases[] = {
        {200, nullptr},
        {404, notFoundMessage},
        {401, "Ошибка скачивания из облака: 401"},
        {204, "Ошибка скачивания из облака: 204"},
        {500, "Ошибка скачивания из облака: 500"},
    };
    const QByteArray body = QStringLiteral("{\"version\":3}").toUtf8();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        CannedHttpServer server(c.status, c.status == 204 ? QByteArray() : body);
        const WebDavClient client(server.url(QStringLiteral("/remote/dav/")));
        if (c.error) {
            try {
                waitForTask(client.downloadBackup(QStringLiteral("tutor"), QStringLiteral("pw")));
                ADD_FAILURE() << "no error";
            } catch (const CloudTransferError &error) {
                EXPECT_EQ(error.message(), utf8(c.error));
                EXPECT_EQ(error.httpStatus(), c.status);
            }
        } else {
            EXPECT_EQ(
                waitForTask(client.downloadBackup(QStringLiteral("tutor"), QStringLiteral("pw"))),
                body);
        }
        ASSERT_EQ(server.requests.size(), 1);
        EXPECT_EQ(server.requests.first().method, "GET");
        EXPECT_EQ(server.requests.first().target, "/remote/dav/kalinor_backup.json");
        EXPECT_EQ(server.requests.first().headers.value("authorization"), "Basic dHV0b3I6cHc=");
    }
}

TEST(WebDavClientStatuses, ARedirectedUploadFailsWithTheRedirectStatus)
{
    const QByteArray body = QByteArrayLiteral("{\"students\":[]}");
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        // Were the redirect followed, the repeated request would meet a 200.
        CannedHttpServer server(
            {{status, {}, {{"Location", "/moved/kalinor_backup.json"}}}, {200}});
        const WebDavClient client(server.url());
        try {
            waitForTask(client.uploadBackup(QStringLiteral("tutor"), QStringLiteral("pw"), body));
            ADD_FAILURE() << "reported as stored";
        } catch (const CloudTransferError &error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("Ошибка загрузки в облако: ") + QString::number(status));
            EXPECT_EQ(error.httpStatus(), status);
        }
        EXPECT_EQ(server.requests.size(), 1);
        EXPECT_EQ(server.requests.first().method, "PUT");
    }
}

// The connection test counts only an answer to its PROPFIND: a redirect that turns it into a
// GET proves nothing, one that keeps the method (307, 308) is followed on the same server.
TEST(WebDavClientStatuses, AConnectionTestRedirectedIntoAGetFails)
{
    const struct
    {
        int status;
        bool connected;
        const char *repeatedAs;
    } cases[] = {{301, false, "GET"},
                 {302, false, "GET"},
                 {303, false, "GET"},
                 {307, true, "PROPFIND"},
                 {308, true, "PROPFIND"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        CannedHttpServer server({{c.status, {}, {{"Location", "/moved/"}}},
                                 {c.connected ? 207 : 200, "<multistatus/>"}});
        const WebDavClient client(server.url());
        EXPECT_EQ(waitForTask(client.testConnection(QStringLiteral("tutor"), QStringLiteral("pw"))),
                  c.connected);
        ASSERT_EQ(server.requests.size(), 2);
        EXPECT_EQ(server.requests[1].method, c.repeatedAs);
    }
}

TEST(WebDavClientLimits, ADownloadLargerThanABackupIsStopped)
{
    const struct
    {
        const char *name;
        qint64 bodyBytes;
        std::optional<qint64> claimedLength;
    } cases[] = {
        // The header announces too much: nothing of the body is needed to refuse it.
        {"announced length", 64 * 1024, maxBackupBytes + 1},
        // No length announced: the body is cut off once it passes the limit.
        {"no length", maxBackupBytes + 64 * 1024 * 1024, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StreamingHttpServer server(c.bodyBytes, c.claimedLength);
        const WebDavClient client(server.url());
        try {
            waitForTask(client.downloadBackup(QStringLiteral("tutor"), QStringLiteral("pw")));
            ADD_FAILURE() << "no error";
        } catch (const CloudTransferError &error) {
            EXPECT_EQ(error.message(),
                      utf8("Файл бэкапа в облаке слишком большой: больше 200 МБ. Скачивание "
                           "остановлено; проверьте файл kalinor_backup.json в облаке."));
        }
        if (!c.claimedLength) {
            EXPECT_LT(server.sent(), c.bodyBytes); // the rest was never asked for
        }
    }
}

// Against a real WebDAV server.

class WebDavClientTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_server.isRunning()) << m_server.log().toStdString(); }

    WebDavTestServer m_server {QStringLiteral("tutor"), QStringLiteral("app-password-1")};
    const WebDavClient m_client {m_server.url()};
};

TEST_F(WebDavClientTest, ConnectionTestIsTrueOnlyForTheRightCredentials)
{
    const struct
    {
        const char *login;
        const char *password;
        bool connected;
    } cases[] = {
        {"tutor", "app-password-1", true},
        {"tutor", "app-password-2", false},
        {"Tutor", "app-password-1", false},
        {"", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.login) + ":" + c.password);
        EXPECT_EQ(waitForTask(m_client.testConnection(utf8(c.login), utf8(c.password))),
                  c.connected);
    }
}

TEST_F(WebDavClientTest, UploadCreatesThenReplacesTheOneCloudFile)
{
    const QByteArray first = QStringLiteral("{\"students\":[\"Анна\",\"Борис\"]}").toUtf8();
    const QByteArray second = QByteArrayLiteral("{\"students\":[]}");

    waitForTask(m_client.uploadBackup(m_server.user(), m_server.password(), first));
    EXPECT_EQ(m_server.readFile(QStringLiteral("kalinor_backup.json")), first);

    waitForTask(m_client.uploadBackup(m_server.user(), m_server.password(), second));
    EXPECT_EQ(m_server.readFile(QStringLiteral("kalinor_backup.json")), second);
    EXPECT_EQ(m_server.files(), QStringList {QStringLiteral("kalinor_backup.json")});
}

TEST_F(WebDavClientTest, DownloadReturnsTheCloudFileByteForByte)
{
    const QByteArray content = QStringLiteral("{\"note\":\"Ёжик — 100 ₽\"}\n").toUtf8();
    m_server.writeFile(QStringLiteral("kalinor_backup.json"), content);

    EXPECT_EQ(waitForTask(m_client.downloadBackup(m_server.user(), m_server.password())), content);
}

TEST_F(WebDavClientTest, MissingCloudFileIsReportedAsNotFound)
{
    try {
        waitForTask(m_client.downloadBackup(m_server.user(), m_server.password()));
        ADD_FAILURE() << "no error";
    } catch (const CloudTransferError &error) {
        EXPECT_EQ(error.message(), utf8(notFoundMessage));
        EXPECT_EQ(error.httpStatus(), 404);
    }
}

TEST_F(WebDavClientTest, RefusedCredentialsFailWithTheStatusAndKeepTheCloudFile)
{
    const QByteArray kept = QByteArrayLiteral("{\"kept\":true}");
    m_server.writeFile(QStringLiteral("kalinor_backup.json"), kept);
    const QString wrong = QStringLiteral("wrong-password");

    EXPECT_EQ(messageOfRaised<CloudTransferError>(
                  m_client.uploadBackup(m_server.user(), wrong, QByteArrayLiteral("{}"))),
              QStringLiteral("Ошибка загрузки в облако: 401"));
    EXPECT_EQ(messageOfRaised<CloudTransferError>(m_client.downloadBackup(m_server.user(), wrong)),
              QStringLiteral("Ошибка скачивания из облака: 401"));
    EXPECT_EQ(m_server.readFile(QStringLiteral("kalinor_backup.json")), kept);
}

TEST_F(WebDavClientTest, CredentialsNeverFollowARedirectToAnotherOrigin)
{
    const QByteArray kept = QByteArrayLiteral("{\"kept\":true}");
    m_server.writeFile(QStringLiteral("kalinor_backup.json"), kept);
    const QByteArray target = m_server.url().toString().toUtf8();
    const struct
    {
        const char *name;
        QByteArray location;
        std::function<QCoro::Task<bool>(const WebDavClient &, QString, QString)> succeeds;
    } operations[] = {
        {"connection test", target + '/',
         [](const WebDavClient &c, QString login, QString password) -> QCoro::Task<bool> {
             co_return co_await c.testConnection(login, password);
         }},
        {"upload", target + "/kalinor_backup.json",
         [](const WebDavClient &c, QString login, QString password) -> QCoro::Task<bool> {
             co_await c.uploadBackup(login, password, QByteArrayLiteral("{\"moved\":true}"));
             co_return true;
         }},
        {"download", target + "/kalinor_backup.json",
         [](const WebDavClient &c, QString login, QString password) -> QCoro::Task<bool> {
             co_await c.downloadBackup(login, password);
             co_return true;
         }},
    };
    // Another host, or the same host on another port: either is another origin.
    for (const char *host : {"localhost", "127.0.0.1"}) {
        for (const auto &operation : operations) {
            SCOPED_TRACE(std::string(host) + ", " + operation.name);
            CannedHttpServer redirector({{302, {}, {{"Location", operation.location}}}});
            const WebDavClient client(
                QUrl(QStringLiteral("http://%1:%2").arg(utf8(host)).arg(redirector.port())));
            bool succeeded = false;
            try {
                succeeded =
                    waitForTask(operation.succeeds(client, m_server.user(), m_server.password()));
            } catch (const CloudTransferError &) { }
            EXPECT_FALSE(succeeded);
            ASSERT_EQ(redirector.requests.size(), 1);
            EXPECT_EQ(redirector.requests.first().headers.value("authorization"),
                      WebDavClient::basicAuthorization(m_server.user(), m_server.password()));
        }
    }
    EXPECT_EQ(m_server.requestsWithCredentials(), QStringList()) << m_server.log().toStdString();
    EXPECT_EQ(m_server.readFile(QStringLiteral("kalinor_backup.json")), kept);

    // The log does show a request that reaches the server with credentials.
    EXPECT_TRUE(waitForTask(m_client.testConnection(m_server.user(), m_server.password())));
    EXPECT_EQ(m_server.requestsWithCredentials().size(), 1);
}

TEST(WebDavClientCyrillic, LoginAndPasswordTravelAsUtf8)
{
    WebDavTestServer server(utf8("Репетитор"), utf8("пароль-приложения"));
    ASSERT_TRUE(server.isRunning()) << server.log().toStdString();
    const WebDavClient client(server.url());

    EXPECT_TRUE(waitForTask(client.testConnection(server.user(), server.password())));
    EXPECT_FALSE(waitForTask(client.testConnection(server.user(), utf8("пароль-приложениё"))));

    const QByteArray body = QStringLiteral("{\"tutor\":\"Репетитор\"}").toUtf8();
    waitForTask(client.uploadBackup(server.user(), server.password(), body));
    EXPECT_EQ(server.readFile(QStringLiteral("kalinor_backup.json")), body);
    EXPECT_EQ(waitForTask(client.downloadBackup(server.user(), server.password())), body);
}

TEST(WebDavClientBasePath, RequestsStayUnderTheBasePath)
{
    WebDavTestServer server(QStringLiteral("tutor"), QStringLiteral("pw"), QStringLiteral("/dav"));
    ASSERT_TRUE(server.isRunning()) << server.log().toStdString();
    QUrl base = server.url();
    base.setPath(QStringLiteral("/dav/"));
    const WebDavClient client(base);

    EXPECT_TRUE(waitForTask(client.testConnection(server.user(), server.password())));
    waitForTask(client.uploadBackup(server.user(), server.password(), QByteArrayLiteral("{}")));
    EXPECT_EQ(server.readFile(QStringLiteral("kalinor_backup.json")), QByteArrayLiteral("{}"));
}

TEST(WebDavClientUnreachable, NoServerIsFalseOrAnErrorWithoutThePassword)
{
    const quint16 port = test::freeLoopbackPort();
    ASSERT_NE(port, 0);
    const WebDavClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));
    const QString password = QStringLiteral("Секрет-пароль-42");

    EXPECT_FALSE(waitForTask(client.testConnection(QStringLiteral("tutor"), password)));

    const struct
    {
        const char *action;
        QCoro::Task<> (*run)(const WebDavClient &, QString);
    } cases[] = {
        {"Не удалось загрузить бэкап в облако",
         [](const WebDavClient &c, QString secret) -> QCoro::Task<> {
             return c.uploadBackup(QStringLiteral("tutor"), secret, QByteArrayLiteral("{}"));
         }},
        {"Не удалось скачать бэкап из облака",
         [](const WebDavClient &c, QString secret) -> QCoro::Task<> {
             co_await c.downloadBackup(QStringLiteral("tutor"), secret);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        try {
            waitForTask(c.run(client, password));
            ADD_FAILURE() << "no error";
        } catch (const CloudTransferError &error) {
            EXPECT_TRUE(error.message().startsWith(
                utf8(c.action)
                + utf8(". Сервер отказал в соединении. Проверьте адрес WebDAV-сервера в "
                       "настройках и повторите попытку позже. Подробности: ")))
                << error.what();
            EXPECT_FALSE(error.message().contains(password)) << error.what();
            EXPECT_EQ(error.httpStatus(), 0);
        }
    }
}

} // namespace
} // namespace kalinor

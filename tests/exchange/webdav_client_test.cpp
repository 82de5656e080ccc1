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

namespace kalinor {
namespace {

using test::messageOfRaised;
using test::WebDavTestServer;

const char *const notFoundMessage = "Бэкап-файл не найден в вашем облаке Yandex.Disk.";

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// A bare HTTP/1.1 server on 127.0.0.1 that answers every request with one fixed status and
// records each request. It gives the statuses the WebDAV server of these tests never answers
// with (200 to PROPFIND, 204, 507, ...) and shows the exact bytes the client sends.
class CannedHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit CannedHttpServer(int status, QByteArray body = {})
        : m_status(status)
        , m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] { accept(); });
    }

    QUrl url(const QString &basePath = {}) const
    {
        return QUrl(
            QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(basePath));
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
        requests.append(request);
        m_buffers.remove(socket);

        QByteArray answer = "HTTP/1.1 " + QByteArray::number(m_status) + " Canned\r\n";
        if (m_status == 401)
            answer += "WWW-Authenticate: Basic realm=\"canned\"\r\n";
        answer += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
        answer += "Connection: close\r\n\r\n" + m_body;
        socket->write(answer);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    int m_status;
    QByteArray m_body;
    QHash<QTcpSocket *, QByteArray> m_buffers;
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
            EXPECT_TRUE(error.message().startsWith(utf8(c.action))) << error.what();
            EXPECT_FALSE(error.message().contains(password)) << error.what();
            EXPECT_EQ(error.httpStatus(), 0);
        }
    }
}

} // namespace
} // namespace kalinor

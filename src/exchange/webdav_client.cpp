#include "webdav_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <memory>
#include <utility>

namespace kalinor {

namespace {

bool isLoopbackHost(const QString &host)
{
    return host == QLatin1StringView("127.0.0.1") || host == QLatin1StringView("::1")
        || host == QLatin1StringView("localhost");
}

// A network access manager of its own for one request. It goes through deleteLater because the
// request's coroutine resumes inside the reply's finished() signal, where deleting the manager
// (and with it the reply) at once is not allowed.
struct LaterDeleter
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

using ManagerOwner = std::unique_ptr<QNetworkAccessManager, LaterDeleter>;

ManagerOwner newManager()
{
    return ManagerOwner(new QNetworkAccessManager);
}

QNetworkRequest authorizedRequest(const QUrl &url, const QString &login, const QString &password)
{
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Authorization"),
                         WebDavClient::basicAuthorization(login, password));
    // Redirects are followed only within the same server: the credentials never go elsewhere.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// The HTTP status of the answer, or 0 when no complete answer came (no connection, name
// resolution, TLS, a connection that broke off).
int statusOf(const QNetworkReply &reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return 0;
    const int code = status.toInt();
    const bool successful = code >= 200 && code < 300;
    if (successful && reply.error() != QNetworkReply::NoError)
        return 0;
    return code;
}

// The failure of a request that got no usable answer. Qt's own words are kept for the user to
// see, with the password cut out in case it ever appears there.
CloudTransferError transportError(const QString &action, const QNetworkReply &reply,
                                  const QString &password)
{
    QString detail = reply.errorString().trimmed();
    if (!password.isEmpty())
        detail.replace(password, QStringLiteral("***"));
    QString message = action;
    if (!detail.isEmpty())
        message += QStringLiteral(": ") + detail;
    return CloudTransferError(message, 0);
}

} // namespace

QUrl webDavBaseUrl(const std::optional<QString> &setting)
{
    const QString text = setting ? setting->trimmed() : QString();
    if (text.isEmpty())
        return QUrl(QString(defaultWebDavUrl));
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment()) {
        throw InvalidArgument(QStringLiteral("Некорректный адрес WebDAV-сервера в настройках: "
                                             "ожидается адрес вида https://сервер"),
                              QString(webDavUrlSettingKey));
    }
    const QString scheme = url.scheme();
    if (scheme == QLatin1StringView("https")
        || (scheme == QLatin1StringView("http") && isLoopbackHost(url.host())))
        return url;
    throw InvalidArgument(QStringLiteral("Адрес WebDAV-сервера должен начинаться с https:// "
                                         "(http:// допускается только для 127.0.0.1, ::1 и "
                                         "localhost)"),
                          QString(webDavUrlSettingKey));
}

CloudTransferError::CloudTransferError(QString message, int httpStatus)
    : Error(std::move(message))
    , m_httpStatus(httpStatus)
{ }

WebDavClient::WebDavClient(QUrl baseUrl)
    : m_baseUrl(std::move(baseUrl))
{ }

QByteArray WebDavClient::basicAuthorization(const QString &login, const QString &password)
{
    return QByteArrayLiteral("Basic ") + (login + QLatin1Char(':') + password).toUtf8().toBase64();
}

QUrl WebDavClient::urlOf(QLatin1StringView path) const
{
    QUrl url = m_baseUrl;
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path, QUrl::TolerantMode);
    return url;
}

QCoro::Task<bool> WebDavClient::testConnection(QString login, QString password) const
{
    const ManagerOwner manager = newManager();
    QNetworkRequest request = authorizedRequest(urlOf(QLatin1StringView("/")), login, password);
    request.setRawHeader(QByteArrayLiteral("Depth"), QByteArrayLiteral("0"));
    QNetworkReply *reply = manager->sendCustomRequest(request, QByteArrayLiteral("PROPFIND"));
    co_await reply;
    const int status = statusOf(*reply);
    co_return status == 207 || status == 200;
}

QCoro::Task<> WebDavClient::uploadBackup(QString login, QString password, QByteArray body) const
{
    const ManagerOwner manager = newManager();
    QNetworkRequest request = authorizedRequest(urlOf(cloudBackupPath), login, password);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(body.size()));
    QNetworkReply *reply = manager->put(request, body);
    co_await reply;
    const int status = statusOf(*reply);
    if (status == 0)
        throw transportError(QStringLiteral("Не удалось загрузить бэкап в облако"), *reply,
                             password);
    if (status != 200 && status != 201 && status != 204)
        throw CloudTransferError(
            QStringLiteral("Ошибка загрузки в облако: ") + QString::number(status), status);
}

QCoro::Task<QByteArray> WebDavClient::downloadBackup(QString login, QString password) const
{
    const ManagerOwner manager = newManager();
    QNetworkReply *reply = manager->get(authorizedRequest(urlOf(cloudBackupPath), login, password));
    co_await reply;
    const int status = statusOf(*reply);
    if (status == 0)
        throw transportError(QStringLiteral("Не удалось скачать бэкап из облака"), *reply,
                             password);
    if (status == 404)
        throw CloudTransferError(QStringLiteral("Бэкап-файл не найден в вашем облаке Yandex.Disk."),
                                 status);
    if (status != 200)
        throw CloudTransferError(
            QStringLiteral("Ошибка скачивания из облака: ") + QString::number(status), status);
    co_return reply->readAll();
}

} // namespace kalinor

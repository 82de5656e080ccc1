/*
 * Talks to a WebDAV server for the cloud backup: it checks the address setting, builds authorised
 * requests, and runs the connection test, the upload and the download as coroutines. Each request
 * gets its own QNetworkAccessManager, held by a ManagerOwner that releases it later, so the reply
 * stays alive while the coroutine reads it after co_await. statusOf reduces every answer to an
 * HTTP status, or 0 when none is usable. A 0 becomes a CloudTransferError built by
 * transportFailure, with a sentence for the user and Qt's text with the password removed. An
 * unexpected status becomes a CloudTransferError carrying that status.
 */
#include "webdav_client.h"

#include "exchange/backup_format.h"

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
    // Only these exact strings count, so another 127.x.x.x address is treated as a remote host.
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
    // The manager has no parent; the ManagerOwner alone decides when it goes.
    return ManagerOwner(new QNetworkAccessManager);
}

QNetworkRequest authorizedRequest(const QUrl &url, const QString &login, const QString &password)
{
    QNetworkRequest request(url);
    // The credentials go with the first request rather than waiting for a 401 challenge.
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
    // No status attribute means no HTTP answer arrived at all.
    if (!status.isValid())
        return 0;
    const int code = status.toInt();
    const bool successful = code >= 200 && code < 300;
    // A 2xx with an error set means the answer broke off partway, so it is treated as none. A 4xx
    // or 5xx is returned as its code even though Qt also flags an error for it, so a missing file
    // reports 404 rather than 0.
    if (successful && reply.error() != QNetworkReply::NoError)
        return 0;
    return code;
}

// What went wrong when no answer came, and what the user can do about it.
QString networkFailureSentence(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Сервер отказал в соединении. Проверьте адрес WebDAV-сервера в "
                              "настройках и повторите попытку позже.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Сервер не найден. Проверьте подключение к интернету и адрес "
                              "WebDAV-сервера в настройках.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Соединение с сервером оборвалось. Проверьте подключение к "
                              "интернету и повторите попытку.");
    case QNetworkReply::TimeoutError:
    // An aborted request is reported as a timeout.
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Сервер не ответил вовремя. Проверьте подключение к интернету и "
                              "повторите попытку.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Не удалось установить защищённое соединение с сервером (ошибка "
                              "TLS). Проверьте дату и время на компьютере и адрес WebDAV-сервера.");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("Нет подключения к сети. Подключитесь к интернету и повторите "
                              "попытку.");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("Не удалось соединиться через прокси-сервер. Проверьте настройки "
                              "прокси в системе.");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Сервер перенаправил запрос на другой адрес; данные для входа туда "
                              "не отправлялись. Проверьте адрес WebDAV-сервера в настройках.");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("Сервер ответил не по протоколу HTTP. Проверьте адрес "
                              "WebDAV-сервера в настройках.");
    // Any error not named above gets a general network sentence.
    default:
        return QStringLiteral("Обмен с сервером прервался из-за сбоя сети. Проверьте "
                              "подключение к интернету и повторите попытку.");
    }
}

CloudTransferError transportError(const QString &action, const QNetworkReply &reply,
                                  const QString &password)
{
    // The password is passed on so that transportFailure can strip it from Qt's text.
    return transportFailure(action, reply.error(), reply.errorString(), password);
}

} // namespace

QUrl webDavBaseUrl(const std::optional<QString> &setting)
{
    const QString text = setting ? setting->trimmed() : QString();
    // An absent, empty or whitespace-only setting all fall back to the default endpoint.
    if (text.isEmpty())
        return QUrl(QString(defaultWebDavUrl));
    // Strict parsing rejects malformed text. A bare "server.example" has no scheme and parses as
    // relative, so it is refused.
    const QUrl url(text, QUrl::StrictMode);
    // A user name in the URL is refused, so credentials travel only in the Authorization header.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty()
        || url.hasQuery() || url.hasFragment()) {
        throw InvalidArgument(QStringLiteral("Некорректный адрес WebDAV-сервера в настройках: "
                                             "ожидается адрес вида https://сервер"),
                              QString(webDavUrlSettingKey));
    }
    const QString scheme = url.scheme();
    // Plain http is let through only for the loopback host, where traffic does not leave the
    // machine.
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

CloudTransferError transportFailure(const QString &action, QNetworkReply::NetworkError error,
                                    QString detail, const QString &password)
{
    detail = detail.trimmed();
    // An empty password is not replaced: replacing the empty string would put "***" between every
    // character.
    if (!password.isEmpty())
        detail.replace(password, QStringLiteral("***"));
    QString message = action + QStringLiteral(". ") + networkFailureSentence(error);
    if (!detail.isEmpty())
        message += QStringLiteral(" Подробности: ") + detail;
    // Status 0 marks a failure without a usable answer.
    return CloudTransferError(message, 0);
}

WebDavClient::WebDavClient(QUrl baseUrl)
    : m_baseUrl(std::move(baseUrl))
{ }

QByteArray WebDavClient::basicAuthorization(const QString &login, const QString &password)
{
    // For login "a" and password "b", the bytes "a:b" encode to "YTpi", giving "Basic YTpi".
    return QByteArrayLiteral("Basic ") + (login + QLatin1Char(':') + password).toUtf8().toBase64();
}

QUrl WebDavClient::urlOf(QLatin1StringView path) const
{
    QUrl url = m_baseUrl;
    // The encoded path keeps percent escapes intact when it is set back in tolerant mode.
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
    // Depth 0 asks about the root itself, not its children.
    request.setRawHeader(QByteArrayLiteral("Depth"), QByteArrayLiteral("0"));
    QNetworkReply *reply = manager->sendCustomRequest(request, QByteArrayLiteral("PROPFIND"));
    // Resumes when the reply has finished, successfully or not.
    co_await reply;
    const int status = statusOf(*reply);
    // A redirect answered with 301, 302 or 303 is repeated as a GET, whose 200 says nothing
    // about WebDAV: only an answer to the PROPFIND itself counts.
    const bool askedWebDav = reply->operation() == QNetworkAccessManager::CustomOperation;
    // 207 Multi-Status is the usual WebDAV answer; a plain 200 is accepted too.
    co_return askedWebDav && (status == 207 || status == 200);
}

QCoro::Task<> WebDavClient::uploadBackup(QString login, QString password, QByteArray body) const
{
    const ManagerOwner manager = newManager();
    QNetworkRequest request = authorizedRequest(urlOf(cloudBackupPath), login, password);
    // Only the PUT's own answer tells whether the file was stored. Qt would repeat a PUT
    // redirected with 301-303 as a GET without the body, whose 200 would pass for success.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(body.size()));
    QNetworkReply *reply = manager->put(request, body);
    co_await reply;
    const int status = statusOf(*reply);
    // Status 0 means no usable answer arrived.
    if (status == 0)
        throw transportError(QStringLiteral("Не удалось загрузить бэкап в облако"), *reply,
                             password);
    // Redirects and every other code end up here, carrying their status.
    if (status != 200 && status != 201 && status != 204)
        throw CloudTransferError(
            QStringLiteral("Ошибка загрузки в облако: ") + QString::number(status), status);
}

QCoro::Task<QByteArray> WebDavClient::downloadBackup(QString login, QString password) const
{
    const ManagerOwner manager = newManager();
    // Unlike the upload, the GET follows same-origin redirects, since a repeated GET is still a
    // download.
    QNetworkReply *reply = manager->get(authorizedRequest(urlOf(cloudBackupPath), login, password));
    // A body larger than any backup is not taken in: refused by its announced length, or cut off
    // as soon as more than the limit has arrived.
    bool tooLarge = false;
    // The flag makes sure abort runs only once; after the abort, the reply finishes and the
    // coroutine resumes.
    const auto stopBeyondLimit = [reply, &tooLarge](qint64 bytes) {
        if (bytes > maxBackupBytes && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    };
    // The announced length arrives with the headers, so an oversized body can be refused before
    // any of it comes. The reply is the context object, so the connection ends with it.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, stopBeyondLimit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            stopBeyondLimit(length.toLongLong());
    });
    // Nothing reads the reply before it finishes, so bytesAvailable is the total received so far.
    QObject::connect(reply, &QNetworkReply::readyRead, reply,
                     [reply, stopBeyondLimit] { stopBeyondLimit(reply->bytesAvailable()); });
    co_await reply;
    // Checked before the status: an aborted reply carries a cancellation error and would otherwise
    // be reported as a timeout.
    if (tooLarge)
        throw CloudTransferError(
            QStringLiteral("Файл бэкапа в облаке слишком большой: больше %1 МБ. Скачивание "
                           "остановлено; проверьте файл kalinor_backup.json в облаке.")
                .arg(maxBackupMegabytes),
            0);
    const int status = statusOf(*reply);
    if (status == 0)
        throw transportError(QStringLiteral("Не удалось скачать бэкап из облака"), *reply,
                             password);
    // A missing cloud file gets its own message, separate from other failing statuses.
    if (status == 404)
        throw CloudTransferError(QStringLiteral("Бэкап-файл не найден в вашем облаке Yandex.Disk."),
                                 status);
    if (status != 200)
        throw CloudTransferError(
            QStringLiteral("Ошибка скачивания из облака: ") + QString::number(status), status);
    // The whole body, which the checks above keep within maxBackupBytes.
    co_return reply->readAll();
}

} // namespace kalinor

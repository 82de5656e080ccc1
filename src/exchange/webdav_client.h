#pragma once

#include "domain/errors.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

namespace kalinor {

// The settings key that may point the cloud transfer at another WebDAV server.
inline constexpr QLatin1StringView webDavUrlSettingKey {"yandex_webdav_url"};
// The WebDAV endpoint used when the setting is missing or empty.
inline constexpr QLatin1StringView defaultWebDavUrl {"https://webdav.yandex.ru"};
// The one cloud file, at the root of the user's disk.
inline constexpr QLatin1StringView cloudBackupPath {"/kalinor_backup.json"};

// The base URL of the WebDAV endpoint from the `yandex_webdav_url` setting: the default endpoint
// when the setting is missing or empty; otherwise an https URL, or a plain http URL only on the
// loopback host (127.0.0.1, ::1, localhost), without user name, query or fragment. Anything else
// raises InvalidArgument, so that credentials are never sent unencrypted over a network.
QUrl webDavBaseUrl(const std::optional<QString> &setting);

// A cloud request that failed: the server answered with an unexpected status (httpStatus), or
// no usable answer came (httpStatus 0).
class CloudTransferError : public Error
{
public:
    CloudTransferError(QString message, int httpStatus);

    int httpStatus() const noexcept { return m_httpStatus; }

private:
    int m_httpStatus;
};

// The failure of a request that got no answer: the action, then what happened and what to do in
// the user's words, chosen by Qt's error code; Qt's own text follows only as a detail, with the
// password cut out should it ever appear there.
CloudTransferError transportFailure(const QString &action, QNetworkReply::NetworkError error,
                                    QString detail, const QString &password);

// The three requests of the cloud transfer against one WebDAV endpoint, each authorised with
// HTTP Basic sent up front. Every request runs on its own network access manager, released when
// the request ends, also on failure. No error text ever contains the password.
class WebDavClient
{
public:
    explicit WebDavClient(QUrl baseUrl);

    const QUrl &baseUrl() const { return m_baseUrl; }

    // PROPFIND on the root with Depth: 0. True exactly when the server answers 207 or 200;
    // false for any other status and for any transport error. Never raises.
    QCoro::Task<bool> testConnection(QString login, QString password) const;
    // PUT of the body as application/json to the cloud file, replacing it. 200, 201 and 204
    // to the PUT itself are success; raises CloudTransferError otherwise, also for a redirect,
    // which is not followed.
    QCoro::Task<> uploadBackup(QString login, QString password, QByteArray body) const;
    // GET of the cloud file. Raises CloudTransferError unless the server answers 200, and when
    // the file is larger than any backup (maxBackupBytes): then the download stops there.
    QCoro::Task<QByteArray> downloadBackup(QString login, QString password) const;

    // The value of the Authorization header: "Basic " and the Base64 of the UTF-8 bytes of
    // login, ":" and password.
    static QByteArray basicAuthorization(const QString &login, const QString &password);

private:
    QUrl urlOf(QLatin1StringView path) const;

    QUrl m_baseUrl;
};

} // namespace kalinor

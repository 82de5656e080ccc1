#pragma once

#include "domain/clock.h"
#include "exchange/backup_format.h"
#include "platform/secret_store.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kalinor {

class WorkspaceController;

// Settings keys of the cloud connection.
inline constexpr QLatin1StringView cloudUsernameSettingKey {"yandex_username"};
inline constexpr QLatin1StringView cloudEnabledSettingKey {"yandex_sync_enabled"};
// Where older versions kept the application password, in clear text; moved out at first read.
inline constexpr QLatin1StringView legacyCloudPasswordSettingKey {"yandex_password"};
// The credential-store entry that holds the application password.
inline constexpr QLatin1StringView cloudPasswordSecretKey {"yandex_disk_app_password"};

// The cloud connection as stored; each entry is absent when nothing is stored.
struct CloudSettings
{
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> enabled;

    // Login and password are both there and the transfer is switched on.
    bool isReady() const;
};

// The one backup in the user's cloud storage, reached over WebDAV (webdav_client.h; the endpoint
// comes from the `yandex_webdav_url` setting). The login and the switch live in the settings
// table; the application password lives only in the credential store and never reaches the
// settings, a backup, an error text or a log line.
class CloudSync
{
public:
    CloudSync(WorkspaceController &controller, std::shared_ptr<SecretStore> secrets,
              std::shared_ptr<const Clock> clock = systemClock());

    // The login, the password from the credential store and the switch. A password still found
    // in the settings table is first moved into the credential store and its row deleted.
    QCoro::Task<CloudSettings> getCloudSettings();
    // Tests the connection; only when it succeeds stores the password (credential store), the
    // trimmed login and the switch, then reloads once. A failed test stores nothing.
    QCoro::Task<> connectCloud(QString login, QString password);
    // Forgets the password, the login and the switch, then reloads once.
    QCoro::Task<> disconnectCloud();
    // Uploads the backup of the current snapshot with the current document settings, replacing
    // the cloud file.
    QCoro::Task<> uploadToCloud();
    // Downloads the cloud file and reads it into a preview; changes nothing.
    QCoro::Task<BackupPreview> downloadCloudBackup();
    // Removes the stored password alone (used when all data is wiped).
    QCoro::Task<> forgetPassword();

private:
    // The cloud settings, refusing unless the transfer is set up and switched on.
    QCoro::Task<CloudSettings> readySettings();

    WorkspaceController &m_controller;
    std::shared_ptr<SecretStore> m_secrets;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace kalinor

/*
 * Connects the program to one backup file in cloud storage over WebDAV. The login and the on/off
 * switch are kept in the application settings and the password in the credential store. It uploads
 * a compact backup built from the current snapshot and downloads the cloud file into a checked
 * preview. Each transfer starts with readySettings, which goes through getCloudSettings, so a
 * password left in the settings table is moved into the credential store before any transfer uses
 * it. The WebDAV endpoint is read from the settings anew for each client.
 */
#include "cloud_sync.h"

#include "domain/errors.h"
#include "exchange/tutor_backup_service.h"
#include "exchange/webdav_client.h"
#include "store/background_work.h"
#include "store/stored_time.h"
#include "store/workspace_controller.h"

#include <QStringDecoder>

#include <memory>
#include <string_view>
#include <utility>

namespace kalinor {

namespace {

bool isFilled(const std::optional<QString> &value)
{
    // A login of only spaces counts as missing; the password, checked in isReady, counts as
    // present even when it is only spaces.
    return value && !value->trimmed().isEmpty();
}

QString key(QLatin1StringView name)
{
    return QString(name);
}

// The parsed JSON of a downloaded file. It must be UTF-8 text holding one JSON object.
nlohmann::json backupDocument(const QByteArray &bytes)
{
    // The decoded text is thrown away: decoding the whole buffer in one call only lets hasError
    // refuse bytes that are not valid UTF-8 before the JSON parser sees them.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = utf8(bytes);
    if (utf8.hasError())
        throw FormatError(QStringLiteral("Файл бэкапа в облаке не является текстом UTF-8"));
    const nlohmann::json document =
        parseBackupText(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                        QStringLiteral("Файл бэкапа в облаке не является корректным JSON"));
    // Parsed JSON that is an array, a number or a string is refused here, so later reading can
    // assume an object.
    if (!document.is_object())
        throw FormatError(QStringLiteral("Некорректный формат файла бэкапа"));
    return document;
}

} // namespace

bool CloudSettings::isReady() const
{
    // Enabled must be exactly the text true, as connectCloud stores it; any other stored value, or
    // none, leaves the transfer off.
    return isFilled(username) && password && !password->isEmpty()
        && enabled == QLatin1StringView("true");
}

CloudSync::CloudSync(WorkspaceController &controller, std::shared_ptr<SecretStore> secrets,
                     std::shared_ptr<const Clock> clock)
    : m_controller(controller)
    , m_secrets(std::move(secrets))
    , m_clock(std::move(clock))
{ }

QCoro::Task<CloudSettings> CloudSync::getCloudSettings()
{
    const std::optional<QString> legacyPassword =
        m_controller.getAppSetting(key(legacyCloudPasswordSettingKey));
    // An empty legacy password is deleted without being written, so it never overwrites a password
    // already in the credential store.
    if (legacyPassword) {
        // The row goes only once the credential store holds the password.
        if (!legacyPassword->isEmpty())
            co_await m_secrets->writeSecret(key(cloudPasswordSecretKey), *legacyPassword);
        m_controller.updateAppSettings({{key(legacyCloudPasswordSettingKey), std::nullopt}});
    }
    CloudSettings settings;
    settings.username = m_controller.getAppSetting(key(cloudUsernameSettingKey));
    settings.enabled = m_controller.getAppSetting(key(cloudEnabledSettingKey));
    settings.password = co_await m_secrets->readSecret(key(cloudPasswordSecretKey));
    co_return settings;
}

QCoro::Task<> CloudSync::connectCloud(QString login, QString password)
{
    const QString username = login.trimmed();
    const WebDavClient client(webDavBaseUrl(m_controller.getAppSetting(key(webDavUrlSettingKey))));
    if (!co_await client.testConnection(username, password)) {
        throw Error(QStringLiteral("Не удалось подключиться к Яндекс.Диску. Проверьте имя "
                                   "пользователя и пароль приложения."));
    }
    // The secret is written before the settings: if the credential store fails, the settings rows
    // are left as they were.
    co_await m_secrets->writeSecret(key(cloudPasswordSecretKey), password);
    m_controller.updateAppSettings({{key(cloudUsernameSettingKey), username},
                                    {key(cloudEnabledSettingKey), QStringLiteral("true")},
                                    {key(legacyCloudPasswordSettingKey), std::nullopt}});
}

QCoro::Task<> CloudSync::disconnectCloud()
{
    // The password goes first: should the credential store refuse, the connection stays as it
    // was and the user can try again.
    co_await m_secrets->deleteSecret(key(cloudPasswordSecretKey));
    m_controller.updateAppSettings({{key(cloudUsernameSettingKey), std::nullopt},
                                    {key(cloudEnabledSettingKey), std::nullopt},
                                    {key(legacyCloudPasswordSettingKey), std::nullopt}});
}

QCoro::Task<> CloudSync::forgetPassword()
{
    co_await m_secrets->deleteSecret(key(cloudPasswordSecretKey));
}

QCoro::Task<CloudSettings> CloudSync::readySettings()
{
    CloudSettings settings = co_await getCloudSettings();
    if (!settings.isReady())
        throw Error(QStringLiteral("Синхронизация с облаком не настроена или отключена."));
    co_return settings;
}

QCoro::Task<> CloudSync::uploadToCloud()
{
    const CloudSettings settings = co_await readySettings();
    const WebDavClient client(webDavBaseUrl(m_controller.getAppSetting(key(webDavUrlSettingKey))));
    // The document is made from the snapshot on a worker thread: a large practice takes a while.
    // (Named locals: g++ 12 destroys a temporary inside a co_await expression twice.)
    std::function<QByteArray()> work =
        [workspace = m_controller.workspace(), moment = m_clock->now(),
         documentSettings = documentTemplateBackupSettings(m_controller)] {
            // The snapshot, the export moment and the document settings are taken when the lambda
            // is made, on the calling thread; the worker touches only what the lambda holds, not
            // the controller.
            return QByteArray::fromStdString(compactBackup(*workspace, moment, documentSettings));
        };
    QCoro::Task<QByteArray> writing = computeInBackground(std::move(work));
    const QByteArray document = co_await std::move(writing);
    co_await client.uploadBackup(*settings.username, *settings.password, document);
    // The last-backup time is saved only after the upload returns without throwing. It is a second
    // clock reading, so it can be slightly later than the moment written inside the backup.
    m_controller.saveAppSetting(QString(backupLastCreatedAtSettingKey),
                                instantText(m_clock->now()));
}

QCoro::Task<BackupPreview> CloudSync::downloadCloudBackup()
{
    const CloudSettings settings = co_await readySettings();
    const WebDavClient client(webDavBaseUrl(m_controller.getAppSetting(key(webDavUrlSettingKey))));
    const QByteArray bytes = co_await client.downloadBackup(*settings.username, *settings.password);
    // Any check in backupDocument or previewJson fails by throwing, so the caller gets either a
    // full preview or an error.
    co_return previewJson(backupDocument(bytes));
}

} // namespace kalinor

/*
 * Tests CloudSync against a real store, a WorkspaceController opened on the same database file,
 * and a local WebDAV test server, with the password held in an in-memory secret store.
 * connectCloud checks the credentials with the server before it stores the trimmed login, the sync
 * switch and the password. disconnectCloud and forgetPassword remove them again. uploadToCloud and
 * downloadCloudBackup refuse to run unless login, password and an enabled switch are all present.
 * An upload writes the compact backup of the current data to one fixed file, and a download turns
 * that file into a BackupPreview without touching the database. Dumps of every table, taken before
 * and after, show that refused calls leave nothing behind.
 */
#include "exchange/cloud_sync.h"
#include "exchange/tutor_backup_service.h"
#include "exchange/webdav_client.h"
#include "store/stored_time.h"
#include "store/workspace_controller.h"
#include "support/await_task.h"
#include "support/memory_secret_store.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "support/webdav_test_server.h"

#include <gtest/gtest.h>

#include <memory>

namespace kalinor::test {
namespace {

// Exact texts the tests expect, shared by several cases.
const char *const connectionMessage =
    "Не удалось подключиться к Яндекс.Диску. Проверьте имя пользователя и пароль приложения.";
const char *const notReadyMessage = "Синхронизация с облаком не настроена или отключена.";
const char *const notObjectMessage = "Некорректный формат файла бэкапа";

// A real store and controller, a real WebDAV server, and the credential store kept in memory
// (the real one has its own tests in the platform layer).
class CloudSyncTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // Without the server no test means anything, so its log is printed when it failed to
        // start.
        ASSERT_TRUE(m_server.isRunning()) << m_server.log().toStdString();
        fillSmallPractice(store());
        // The controller opens the fixture's database file with the fixture's clock, so backup
        // moments can be predicted with m_clock->now().
        m_controller =
            std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), m_clock),
                                                  std::make_shared<NoNotifications>(), m_clock);
        // Points the sync at the test server. The contract template setting gives uploads document
        // settings to carry.
        m_controller->saveAppSetting(QStringLiteral("yandex_webdav_url"),
                                     m_server.url().toString());
        m_controller->saveAppSetting(QStringLiteral("document_contract_template"),
                                     utf8("Договор с {{student}}"));
        // Counts workspaceChanged signals, so tests can check how many reloads a call caused.
        QObject::connect(m_controller.get(), &WorkspaceController::workspaceChanged,
                         m_controller.get(), [this] { ++m_reloads; });
        m_sync = std::make_unique<CloudSync>(*m_controller, m_secrets, m_clock);
    }

    std::optional<QString> setting(const char *key) const
    {
        return m_controller->getAppSetting(QString::fromUtf8(key));
    }

    // Connects with the right credentials and waits; most tests need this before they can
    // transfer.
    void connect() { waitForTask(m_sync->connectCloud(m_server.user(), m_server.password())); }

    // The backup the current data make at the current moment, as the cloud should hold it.
    QByteArray expectedUpload() const
    {
        // Rebuilds what an upload should send: the current workspace at the clock's moment, with
        // the template settings, dumped without indentation.
        return QByteArray::fromStdString(
            workspaceToJson(*m_controller->workspace(), m_clock->now(),
                            documentTemplateBackupSettings(*m_controller))
                .dump());
    }

    QByteArray cloudFile() const
    {
        return m_server.readFile(QStringLiteral("kalinor_backup.json"));
    }
    void putCloudFile(const QByteArray &bytes)
    {
        m_server.writeFile(QStringLiteral("kalinor_backup.json"), bytes);
    }

    // The app password contains Cyrillic, so it must survive the trip to the server and to the
    // secret store intact.
    WebDavTestServer m_server {QStringLiteral("tutor"), utf8("секрет-приложения-7f3k")};
    std::shared_ptr<MemorySecretStore> m_secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<WorkspaceController> m_controller;
    std::unique_ptr<CloudSync> m_sync;
    int m_reloads = 0;
};

TEST_F(CloudSyncTest, ConnectStoresTrimmedLoginSwitchAndPasswordThenReloadsOnce)
{
    m_reloads = 0;
    // Spaces and a tab around the login are trimmed before it is stored.
    waitForTask(m_sync->connectCloud(QStringLiteral("  tutor\t"), m_server.password()));

    EXPECT_EQ(setting("yandex_username"), QStringLiteral("tutor"));
    EXPECT_EQ(setting("yandex_sync_enabled"), QStringLiteral("true"));
    EXPECT_EQ(m_secrets->entries.value(QString(cloudPasswordSecretKey)), m_server.password());
    EXPECT_EQ(m_reloads, 1);

    // getCloudSettings reads the password back from the secret store, not from the settings table.
    const CloudSettings settings = waitForTask(m_sync->getCloudSettings());
    EXPECT_EQ(settings.username, QStringLiteral("tutor"));
    EXPECT_EQ(settings.password, m_server.password());
    EXPECT_EQ(settings.enabled, QStringLiteral("true"));
}

TEST_F(CloudSyncTest, FailedConnectionTestStoresNothing)
{
    // freeLoopbackPort gives a port nothing listens on; the third case points the URL there.
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1").arg(freeLoopbackPort());
    const struct
    {
        const char *login;
        const char *password;
        bool serverReachable;
    } cases[] = {
        {"tutor", "wrong-password", true},
        {"stranger", "секрет-приложения-7f3k", true},
        {"tutor", "секрет-приложения-7f3k", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.login) + (c.serverReachable ? "" : " (no server)"));
        if (!c.serverReachable)
            m_controller->saveAppSetting(QStringLiteral("yandex_webdav_url"), unreachable);
        const QString before = dumpAllTables();
        m_reloads = 0;

        // A wrong password, an unknown user and an unreachable server all give the same connection
        // message.
        EXPECT_EQ(messageOfRaised<Error>(m_sync->connectCloud(utf8(c.login), utf8(c.password))),
                  utf8(connectionMessage));

        // A failed test connection stores nothing, writes no secret and causes no reload.
        EXPECT_EQ(dumpAllTables(), before);
        EXPECT_TRUE(m_secrets->entries.isEmpty());
        EXPECT_EQ(m_reloads, 0);
    }
}

TEST_F(CloudSyncTest, DisconnectForgetsLoginPasswordAndSwitchThenReloadsOnce)
{
    connect();
    m_reloads = 0;

    waitForTask(m_sync->disconnectCloud());

    EXPECT_EQ(setting("yandex_username"), std::nullopt);
    EXPECT_EQ(setting("yandex_sync_enabled"), std::nullopt);
    EXPECT_TRUE(m_secrets->entries.isEmpty());
    EXPECT_EQ(m_reloads, 1);
    const CloudSettings settings = waitForTask(m_sync->getCloudSettings());
    EXPECT_EQ(settings.username, std::nullopt);
    EXPECT_EQ(settings.password, std::nullopt);
    EXPECT_EQ(settings.enabled, std::nullopt);
}

TEST_F(CloudSyncTest, ForgetPasswordKeepsTheLoginButStopsTheTransfer)
{
    connect();

    // forgetPassword removes only the secret. The login stays, but without a password transfers
    // are refused.
    waitForTask(m_sync->forgetPassword());

    EXPECT_TRUE(m_secrets->entries.isEmpty());
    EXPECT_EQ(setting("yandex_username"), QStringLiteral("tutor"));
    EXPECT_EQ(messageOfRaised<Error>(m_sync->uploadToCloud()), utf8(notReadyMessage));
}

TEST_F(CloudSyncTest, PasswordFromTheSettingsTableMovesIntoTheSecretStoreAtFirstRead)
{
    // A password left in the settings table is moved into the secret store by the first read.
    m_controller->updateAppSettings(
        {{QStringLiteral("yandex_password"), m_server.password()},
         {QStringLiteral("yandex_username"), QStringLiteral("tutor")},
         {QStringLiteral("yandex_sync_enabled"), QStringLiteral("true")}});

    const CloudSettings settings = waitForTask(m_sync->getCloudSettings());

    EXPECT_EQ(settings.password, m_server.password());
    EXPECT_EQ(setting("yandex_password"), std::nullopt);
    EXPECT_EQ(m_secrets->entries.value(QString(cloudPasswordSecretKey)), m_server.password());
    EXPECT_FALSE(dumpAllTables().contains(m_server.password()));

    // A second read finds the table empty and writes no secret again, so the write count stays at
    // 1.
    waitForTask(m_sync->getCloudSettings());
    EXPECT_EQ(m_secrets->writeCount, 1);
    // The moved password is the one the transfer uses.
    waitForTask(m_sync->uploadToCloud());
    EXPECT_EQ(cloudFile(), expectedUpload());
}

TEST_F(CloudSyncTest, PasswordStaysInTheSettingsTableWhileTheSecretStoreRefuses)
{
    m_controller->saveAppSetting(QStringLiteral("yandex_password"), QStringLiteral("old"));
    // While the secret store refuses, the read fails and the password stays in the table rather
    // than being lost.
    m_secrets->refusing = true;

    EXPECT_EQ(messageOfRaised<Error>(m_sync->getCloudSettings()),
              utf8("Хранилище паролей недоступно"));

    EXPECT_EQ(setting("yandex_password"), QStringLiteral("old"));
}

TEST_F(CloudSyncTest, UploadAndDownloadAreRefusedUnlessSetUpAndSwitchedOn)
{
    const struct
    {
        const char *name;
        const char *username;
        const char *password;
        const char *enabled;
    } cases[] = {
        {"switch missing", "tutor", "секрет-приложения-7f3k", nullptr},
        {"switched off", "tutor", "секрет-приложения-7f3k", "false"},
        {"no login", nullptr, "секрет-приложения-7f3k", "true"},
        {"no password", "tutor", nullptr, "true"},
        {"nothing", nullptr, nullptr, nullptr},
    };
    const QByteArray cloudBefore = QByteArrayLiteral("{\"untouched\":true}");
    putCloudFile(cloudBefore);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto optional = [](const char *value) {
            return value ? std::optional<QString>(utf8(value)) : std::nullopt;
        };
        // Each case sets the login and switch to that combination and then rebuilds the secret
        // store, so no case depends on the one before.
        m_controller->updateAppSettings(
            {{QStringLiteral("yandex_username"), optional(c.username)},
             {QStringLiteral("yandex_sync_enabled"), optional(c.enabled)}});
        m_secrets->entries.clear();
        if (c.password)
            m_secrets->entries.insert(QString(cloudPasswordSecretKey), utf8(c.password));

        EXPECT_EQ(messageOfRaised<Error>(m_sync->uploadToCloud()), utf8(notReadyMessage));
        EXPECT_EQ(messageOfRaised<Error>(m_sync->downloadCloudBackup()), utf8(notReadyMessage));
        // A refused transfer must not touch the cloud file.
        EXPECT_EQ(cloudFile(), cloudBefore);
    }
}

TEST_F(CloudSyncTest, UploadWritesTheCompactBackupOfTheCurrentData)
{
    connect();

    waitForTask(m_sync->uploadToCloud());

    const QByteArray uploaded = cloudFile();
    EXPECT_EQ(uploaded, expectedUpload());
    // The upload is compact, with no line breaks, and carries both the template settings and the
    // practice's data.
    EXPECT_FALSE(uploaded.contains('\n'));
    EXPECT_TRUE(uploaded.contains(utf8("Договор с {{student}}").toUtf8()));
    EXPECT_TRUE(uploaded.contains(utf8("Смирнова").toUtf8()));
    // An upload counts as a backup made now.
    EXPECT_EQ(m_controller->getAppSetting(QString(backupLastCreatedAtSettingKey)),
              instantText(m_clock->now()));
}

TEST_F(CloudSyncTest, UploadingTwiceLeavesOneCloudFileHoldingTheSecondUpload)
{
    connect();
    waitForTask(m_sync->uploadToCloud());
    const QByteArray first = cloudFile();

    m_controller->addStudent(studentNamed("Вера"));
    // The clock moves and a student is added, so the second upload must differ from the first; the
    // server still holds just one file.
    m_clock->set(QDateTime(QDate(2026, 12, 17), QTime(8, 0), Qt::UTC));
    waitForTask(m_sync->uploadToCloud());

    EXPECT_EQ(cloudFile(), expectedUpload());
    EXPECT_NE(cloudFile(), first);
    EXPECT_EQ(m_server.files(), QStringList {QStringLiteral("kalinor_backup.json")});
}

TEST_F(CloudSyncTest, DownloadReadsTheCloudBackupIntoAPreviewAndChangesNothing)
{
    connect();
    waitForTask(m_sync->uploadToCloud());
    const QDateTime uploadedAt = m_clock->now();
    const TutorWorkspace uploaded = *m_controller->workspace();
    m_controller->addStudent(studentNamed("Вера"));
    // Vera is added after the upload, so the preview must show only the uploaded counts, and the
    // tables must not change.
    const QString before = dumpAllTables();

    const BackupPreview preview = waitForTask(m_sync->downloadCloudBackup());

    EXPECT_EQ(preview.workspace.students().size(), uploaded.students().size());
    EXPECT_EQ(preview.workspace.lessons().size(), uploaded.lessons().size());
    EXPECT_EQ(preview.workspace.payments().size(), uploaded.payments().size());
    ASSERT_TRUE(preview.exportedAt.has_value());
    // exportedAt is compared in milliseconds, the precision kept by the written text.
    EXPECT_EQ(preview.exportedAt->toMSecsSinceEpoch(), uploadedAt.toMSecsSinceEpoch());
    EXPECT_TRUE(preview.documentTemplateSettings.contains(
        {QStringLiteral("document_contract_template"), utf8("Договор с {{student}}")}));
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(CloudSyncTest, DownloadRefusesACloudFileThatIsNotABackupObject)
{
    connect();
    const struct
    {
        const char *name;
        QByteArray content;
        const char *message;
    } cases[] = {
        {"array", QByteArrayLiteral("[{\"students\":[]}]"), notObjectMessage},
        {"string", QByteArrayLiteral("\"backup\""), notObjectMessage},
        {"number", QByteArrayLiteral("42"), notObjectMessage},
        {"null", QByteArrayLiteral("null"), notObjectMessage},
        {"broken JSON", QByteArrayLiteral("{\"students\": ["),
         "Файл бэкапа в облаке не является корректным JSON"},
        {"empty file", QByteArray(), "Файл бэкапа в облаке не является корректным JSON"},
        {"malformed UTF-8", QByteArrayLiteral("{\"name\":\"\xD0\"}"),
         "Файл бэкапа в облаке не является текстом UTF-8"},
        {"nested deeper than a backup",
         "{\"app\":\"Kalinor\",\"taxSettings\":{},\"exportedAt\":" + QByteArray(200000, '[')
             + QByteArray(200000, ']') + '}',
         "Некорректный формат бэкапа: вложенность данных глубже 64 уровней. Выберите другой файл "
         "резервной копии."},
    };
    const QString before = dumpAllTables();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        putCloudFile(c.content);
        EXPECT_EQ(messageOfRaised<FormatError>(m_sync->downloadCloudBackup()), utf8(c.message));
    }
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(CloudSyncTest, DownloadPassesTheMissingFileAndValidationErrorsThrough)
{
    connect();
    // A missing cloud file is a transfer error, not a format error.
    EXPECT_EQ(messageOfRaised<CloudTransferError>(m_sync->downloadCloudBackup()),
              utf8("Бэкап-файл не найден в вашем облаке Yandex.Disk."));

    const QByteArray withoutLists = QByteArrayLiteral("{\"version\":3}");
    QString validationMessage;
    // The expected text is taken from validateBackup itself, so the download must pass the
    // validation message through unchanged.
    try {
        validateBackup(nlohmann::json::parse(withoutLists.toStdString()));
    } catch (const FormatError &error) {
        validationMessage = error.message();
    }
    ASSERT_FALSE(validationMessage.isEmpty());
    putCloudFile(withoutLists);
    EXPECT_EQ(messageOfRaised<FormatError>(m_sync->downloadCloudBackup()), validationMessage);
}

TEST_F(CloudSyncTest, RefusedUploadChangesNothingHereOrInTheCloud)
{
    connect();
    waitForTask(m_sync->uploadToCloud());
    const QByteArray cloudBefore = cloudFile();
    // Replacing the password makes the server answer 401. The text carries only the status code.
    m_secrets->entries.insert(QString(cloudPasswordSecretKey), QStringLiteral("revoked"));
    const QString before = dumpAllTables();

    EXPECT_EQ(messageOfRaised<CloudTransferError>(m_sync->uploadToCloud()),
              QStringLiteral("Ошибка загрузки в облако: 401"));

    // A refused upload leaves both the cloud file and the tables as they were.
    EXPECT_EQ(cloudFile(), cloudBefore);
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(CloudSyncTest, PasswordNeverReachesTheDatabaseTheBackupOrAnErrorText)
{
    const QString password = m_server.password();
    const QString wrong = utf8("неверный-секрет-19");
    // Collects a refused connect, a refused upload and a refused download, then checks that
    // neither the right nor the wrong password shows in any table, in the raw database file, in
    // the cloud file or in any of these messages.
    const std::optional<QString> refused =
        messageOfRaised<Error>(m_sync->connectCloud(m_server.user(), wrong));
    connect();
    waitForTask(m_sync->uploadToCloud());
    m_secrets->entries.insert(QString(cloudPasswordSecretKey), wrong);
    const std::optional<QString> uploadRefused = messageOfRaised<Error>(m_sync->uploadToCloud());
    const std::optional<QString> downloadRefused =
        messageOfRaised<Error>(m_sync->downloadCloudBackup());

    for (const QString &secret : {password, wrong}) {
        SCOPED_TRACE(secret.toStdString());
        EXPECT_FALSE(dumpAllTables().contains(secret));
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains(secret.toUtf8()));
        EXPECT_FALSE(cloudFile().contains(secret.toUtf8()));
        for (const std::optional<QString> &message : {refused, uploadRefused, downloadRefused}) {
            ASSERT_TRUE(message.has_value());
            EXPECT_FALSE(message->contains(secret));
        }
    }
}

} // namespace
} // namespace kalinor::test

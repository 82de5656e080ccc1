/*
 * Exercises ExchangeController over a real store: JSON backup export and restore, document
 * settings taken from a backup, CSV export, and wiping. SetUp writes a small practice into the
 * test database and opens a WorkspaceController on it. It then builds the exchange controller from
 * that controller, a backup service rooted at the docs folder, a cloud sync sharing an in-memory
 * secret store, and a callback that records folders asked to be opened, all on one test clock.
 * Restores ask a confirmation coroutine; accept and decline answer it without looking at the
 * preview.
 */
#include "exchange/cloud_sync.h"
#include "exchange/exchange_controller.h"
#include "store/blocking_wait.h"
#include "store/stored_time.h"
#include "store/workspace_controller.h"
#include "support/memory_secret_store.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "support/webdav_test_server.h"

#include <QDir>
#include <QFile>

#include <QCoro/QCoroTask>

#include <functional>

namespace kalinor::test {
namespace {

QCoro::Task<bool> accept(const BackupPreview &)
{
    co_return true;
}

QCoro::Task<bool> decline(const BackupPreview &)
{
    co_return false;
}

class ExchangeControllerTest : public StoreTest
{
protected:
    void SetUp() override
    {
        // The data is written through the store before the controller opens the same database
        // path, so the controller loads it.
        fillSmallPractice(store());
        controller =
            std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), m_clock),
                                                  std::make_shared<NoNotifications>(), m_clock);
        secrets = std::make_shared<MemorySecretStore>();
        exchange = std::make_unique<ExchangeController>(
            *controller, TutorBackupService(documents(), m_clock),
            std::make_shared<CloudSync>(*controller, secrets, m_clock),
            [this](const QString &folder) { opened.append(folder); }, m_clock);
    }

    QString documents() const { return m_dir.filePath(QStringLiteral("docs")); }
    // Restores put their safety copies in the backups folder under the docs folder; this lists
    // them by name.
    QStringList backupFiles() const
    {
        return QDir(QDir(documents()).filePath(QStringLiteral("backups")))
            .entryList(QDir::Files, QDir::Name);
    }
    // Drives the coroutine to completion; an exception thrown inside it surfaces here.
    void run(QCoro::Task<> task) { waitForTask(std::move(task)); }
    // Every setting but the document settings and the safety path a restore writes, as text.
    QString otherSettings()
    {
        // Joins key=value pairs sorted by key into one text, so a single comparison catches any
        // added, removed or changed setting outside the four a restore may write.
        return scalar("SELECT group_concat(key || '=' || value, ';') FROM (SELECT key, value "
                      "FROM app_settings WHERE key NOT IN ('document_template_metadata_v1', "
                      "'document_default_template_path', 'document_contract_template', "
                      "'backup_safety_path') ORDER BY key);");
    }

    std::unique_ptr<WorkspaceController> controller;
    std::shared_ptr<MemorySecretStore> secrets;
    std::unique_ptr<ExchangeController> exchange;
    // Folders the exchange asked to open, in call order.
    QStringList opened;
};

TEST_F(ExchangeControllerTest, DeclinedRestoreWritesNothing)
{
    const QString backup =
        waitForTask(exchange->exportBackup(m_dir.filePath(QStringLiteral("copy.json"))));
    const QString before = dumpAllTables();
    // Declining stops the restore with this message before anything is written: there is no safety
    // copy and every table is unchanged.
    expectError<Error>([&] { run(exchange->restoreSelectedBackup(backup, decline)); },
                       "Восстановление отменено");
    EXPECT_TRUE(backupFiles().isEmpty());
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(ExchangeControllerTest, RestoreWritesASafetyCopyFirst)
{
    controller->saveAppSetting(QStringLiteral("document_contract_template"), utf8("Старый"));
    controller->saveAppSetting(QStringLiteral("document_default_template_path"), utf8("/a.docx"));
    const QString original =
        waitForTask(exchange->exportBackup(m_dir.filePath(QStringLiteral("full.json"))));
    const auto fullPractice = controller->workspace();

    // A second state: one more student and another contract text.
    controller->addStudent(studentNamed("Новый"));
    controller->saveAppSetting(QStringLiteral("document_contract_template"), utf8("Новый текст"));
    int reloads = 0;
    // Counts reloads to check that the restore refreshes the workspace exactly once.
    QObject::connect(controller.get(), &WorkspaceController::workspaceChanged, [&] { ++reloads; });

    // The second restore below runs five minutes later on the clock; both safety copies remain as
    // separate files.
    m_clock->set(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));
    run(exchange->restoreSelectedBackup(original, accept));
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(backupFiles().size(), 1);
    const QString safety =
        QDir(exchange->backups().backupsFolder()).filePath(backupFiles().front());
    // The restore records the safety copy's path under backup_safety_path.
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("backup_safety_path")), safety);
    EXPECT_EQ(controller->workspace()->students(), fullPractice->students());
    // The contract template comes back from the backup together with the students.
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("document_contract_template")),
              utf8("Старый"));

    // Restoring the latest backup now brings back the state before the first restore.
    m_clock->set(QDateTime(QDate(2026, 12, 16), QTime(15, 5)));
    // The newest backup is the safety copy made by the first restore, so the extra student and the
    // new text return. This restore writes a safety copy of its own, making two files.
    run(exchange->restoreLatestBackup(accept));
    EXPECT_EQ(backupFiles().size(), 2);
    EXPECT_EQ(controller->workspace()->students().size(), fullPractice->students().size() + 1);
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("document_contract_template")),
              utf8("Новый текст"));
}

TEST_F(ExchangeControllerTest, RestoreTakesOnlyTheDocumentSettingsFromABackup)
{
    // A local WebDAV server with a user and password for the cloud case; its log is shown if it
    // fails to start.
    WebDavTestServer server(QStringLiteral("tutor"), QStringLiteral("app-password"));
    ASSERT_TRUE(server.isRunning()) << server.log().toStdString();
    // The settings before each restore: the cloud connection, the look, the tutor's details, and
    // the document settings in another state than in the backup.
    const QList<std::pair<QString, std::optional<QString>>> current {
        {QStringLiteral("yandex_webdav_url"), server.url().toString()},
        {QStringLiteral("yandex_username"), server.user()},
        {QStringLiteral("yandex_sync_enabled"), QStringLiteral("true")},
        {QStringLiteral("yandex_user_name"), std::nullopt},
        {QStringLiteral("yandex_password"), std::nullopt},
        {QStringLiteral("theme_mode"), QStringLiteral("dark")},
        {QStringLiteral("tutor_inn"), QStringLiteral("770000000001")},
        {QStringLiteral("backup_last_created_at"), std::nullopt},
        {QStringLiteral("document_template_metadata_v1"), std::nullopt},
        {QStringLiteral("document_default_template_path"), std::nullopt},
        {QStringLiteral("document_contract_template"), utf8("Текущий договор")}};
    // Puts the server's password in the secret store under the cloud password key, so the cloud
    // case can log in.
    secrets->entries.insert(QString(cloudPasswordSecretKey), server.password());

    // A backup of the current data whose document settings also hold keys of other settings.
    const QString path =
        waitForTask(exchange->exportBackup(m_dir.filePath(QStringLiteral("crafted.json"))));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    nlohmann::json document = nlohmann::json::parse(file.readAll().toStdString());
    file.close();
    // Replaces the backup's document settings with the three document keys plus keys for the cloud
    // connection, theme, tutor details and backup time.
    document["documentTemplateSettings"] = {
        {"yandex_webdav_url", "https://dav.example.org"},
        {"yandex_username", "stranger"},
        {"yandex_user_name", "stranger"},
        {"yandex_password", "planted-password"},
        {"tutor_inn", "000000000000"},
        {"theme_mode", "light"},
        {"backup_last_created_at", "2000-01-01T00:00:00.000Z"},
        {"document_template_metadata_v1", "{\"templates\":[]}"},
        {"document_default_template_path", "/шаблоны/договор.docx"},
        {"document_contract_template", "Договор из копии"}};
    // The same bytes go to the file and to the server, so both cases restore an identical backup.
    const QByteArray crafted = QByteArray::fromStdString(document.dump());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(crafted);
    file.close();
    server.writeFile(QStringLiteral("kalinor_backup.json"), crafted);

    const struct
    {
        const char *source;
        std::function<QCoro::Task<>()> restore;
    } cases[] = {
        {"file",
         [&] {
             return exchange->restoreSelectedBackup(path, accept);
         }},
        {"cloud",
         [&] {
             return exchange->restoreFromCloud(accept);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        // Resets the settings before each case, so values restored by the first case do not carry
        // into the second.
        controller->updateAppSettings(current);
        const QString before = otherSettings();

        run(c.restore());

        // Only the three document keys change; the cloud connection, theme, tutor details and
        // backup time stay as they were.
        EXPECT_EQ(otherSettings(), before);
        EXPECT_EQ(controller->getAppSetting(QStringLiteral("document_template_metadata_v1")),
                  QStringLiteral("{\"templates\":[]}"));
        EXPECT_EQ(controller->getAppSetting(QStringLiteral("document_default_template_path")),
                  utf8("/шаблоны/договор.docx"));
        EXPECT_EQ(controller->getAppSetting(QStringLiteral("document_contract_template")),
                  utf8("Договор из копии"));
    }
}

TEST_F(ExchangeControllerTest, AFailedReplacementKeepsDataAndSafetyPathButTheSafetyFileStays)
{
    const QString backup =
        waitForTask(exchange->exportBackup(m_dir.filePath(QStringLiteral("copy.json"))));
    controller->saveAppSetting(QStringLiteral("backup_safety_path"),
                               QStringLiteral("/earlier.json"));
    const QString before = dumpAllTables();
    // Inserting into lessons fails, which happens after the safety copy has been written.
    failWrites("INSERT ON lessons");
    EXPECT_THROW(run(exchange->restoreSelectedBackup(backup, accept)), StorageError);
    // The replacement is undone as a whole: the tables and the earlier safety path are unchanged,
    // while the new safety file stays on disk.
    EXPECT_EQ(dumpAllTables(), before);
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("backup_safety_path")),
              QStringLiteral("/earlier.json"));
    EXPECT_EQ(backupFiles().size(), 1);
}

TEST_F(ExchangeControllerTest, NothingToRestoreAndExportsFolder)
{
    // With an empty backups folder, restoring the latest backup fails with this message.
    expectError<StateError>([&] { run(exchange->restoreLatestBackup(accept)); },
                            "JSON-бэкапы не найдены");
    // Returns the exports folder inside the docs folder and hands it to the open callback once.
    const QString folder = exchange->openExportsFolder();
    EXPECT_EQ(opened, QStringList {folder});
    EXPECT_EQ(folder, QDir(documents()).filePath(QStringLiteral("exports")));
    // The CSV export writes one file per table, eight in all.
    EXPECT_EQ(waitForTask(exchange->exportCsv()).size(), 8);
}

TEST_F(ExchangeControllerTest, WipingForgetsTheCloudPassword)
{
    secrets->entries.insert(QString(cloudPasswordSecretKey), QStringLiteral("секрет"));
    // Wiping also removes the cloud password, leaving the secret store empty.
    run(exchange->deleteAllData());
    EXPECT_TRUE(secrets->entries.isEmpty());
    EXPECT_TRUE(controller->workspace()->students().isEmpty());
}

// A backup the user asks for is remembered as the latest; a plain export (the safety copy of a
// restore) is not. The wipe waits for no backup: it is refused while one is written.
TEST_F(ExchangeControllerTest, UserBackupIsRememberedAndTheWipeIsRefusedWhileOneIsWritten)
{
    const QString key = QString(backupLastCreatedAtSettingKey);
    // A plain export does not record a backup time.
    waitForTask(exchange->exportBackup(m_dir.filePath(QStringLiteral("plain.json"))));
    EXPECT_FALSE(controller->getAppSetting(key).has_value());

    const QString path = m_dir.filePath(QStringLiteral("chosen.json"));
    // The task is started but not yet awaited; the controller reports busy while the backup is
    // being written.
    QCoro::Task<QString> writing = exchange->createBackup(path);
    EXPECT_TRUE(exchange->isBusy());
    // The wipe is refused at once rather than waiting for the backup.
    expectError<StateError>([&] { run(exchange->deleteAllData()); },
                            "Дождитесь окончания резервного копирования или восстановления, "
                            "затем удалите данные.");
    EXPECT_EQ(waitForTask(std::move(writing)), path);
    EXPECT_TRUE(QFile::exists(path));
    // The user's backup stores the clock's current moment in the stored time format.
    EXPECT_EQ(controller->getAppSetting(key), instantText(m_clock->now()));
    EXPECT_FALSE(controller->workspace()->students().isEmpty());

    EXPECT_FALSE(exchange->isBusy());
    // Once the backup has finished, the wipe goes through.
    run(exchange->deleteAllData());
    EXPECT_TRUE(controller->workspace()->students().isEmpty());
}

} // namespace
} // namespace kalinor::test

#include "exchange/cloud_sync.h"
#include "exchange/exchange_controller.h"
#include "platform/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/memory_secret_store.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"

#include <QDir>

#include <QCoro/QCoroTask>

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
        fillSmallPractice(store());
        controller =
            std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), m_clock),
                                                  std::make_shared<NoNotifications>(), m_clock);
        secrets = std::make_shared<MemorySecretStore>();
        exchange = std::make_unique<ExchangeController>(
            *controller, TutorBackupService(documents(), m_clock),
            std::make_shared<CloudSync>(*controller, secrets, m_clock),
            [this](const QString &folder) { opened.append(folder); });
    }

    QString documents() const { return m_dir.filePath(QStringLiteral("docs")); }
    QStringList backupFiles() const
    {
        return QDir(QDir(documents()).filePath(QStringLiteral("backups")))
            .entryList(QDir::Files, QDir::Name);
    }
    void run(QCoro::Task<> task) { waitForTask(std::move(task)); }

    std::unique_ptr<WorkspaceController> controller;
    std::shared_ptr<MemorySecretStore> secrets;
    std::unique_ptr<ExchangeController> exchange;
    QStringList opened;
};

TEST_F(ExchangeControllerTest, DeclinedRestoreWritesNothing)
{
    const QString backup = exchange->exportBackup(m_dir.filePath(QStringLiteral("copy.json")));
    const QString before = dumpAllTables();
    expectError<Error>([&] { run(exchange->restoreSelectedBackup(backup, decline)); },
                       "Восстановление отменено");
    EXPECT_TRUE(backupFiles().isEmpty());
    EXPECT_EQ(dumpAllTables(), before);
}

TEST_F(ExchangeControllerTest, RestoreWritesASafetyCopyFirst)
{
    controller->saveAppSetting(QStringLiteral("document_contract_template"), utf8("Старый"));
    controller->saveAppSetting(QStringLiteral("document_default_template_path"), utf8("/a.docx"));
    const QString original = exchange->exportBackup(m_dir.filePath(QStringLiteral("full.json")));
    const auto fullPractice = controller->workspace();

    // A second state: one more student and another contract text.
    controller->addStudent(studentNamed("Новый"));
    controller->saveAppSetting(QStringLiteral("document_contract_template"), utf8("Новый текст"));
    int reloads = 0;
    QObject::connect(controller.get(), &WorkspaceController::workspaceChanged, [&] { ++reloads; });

    m_clock->set(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));
    run(exchange->restoreSelectedBackup(original, accept));
    EXPECT_EQ(reloads, 1);
    ASSERT_EQ(backupFiles().size(), 1);
    const QString safety =
        QDir(exchange->backups().backupsFolder()).filePath(backupFiles().front());
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("backup_safety_path")), safety);
    EXPECT_EQ(controller->workspace()->students(), fullPractice->students());
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("document_contract_template")),
              utf8("Старый"));

    // Restoring the latest backup now brings back the state before the first restore.
    m_clock->set(QDateTime(QDate(2026, 12, 16), QTime(15, 5)));
    run(exchange->restoreLatestBackup(accept));
    EXPECT_EQ(backupFiles().size(), 2);
    EXPECT_EQ(controller->workspace()->students().size(), fullPractice->students().size() + 1);
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("document_contract_template")),
              utf8("Новый текст"));
}

TEST_F(ExchangeControllerTest, AFailedReplacementKeepsDataAndSafetyPathButTheSafetyFileStays)
{
    const QString backup = exchange->exportBackup(m_dir.filePath(QStringLiteral("copy.json")));
    controller->saveAppSetting(QStringLiteral("backup_safety_path"),
                               QStringLiteral("/earlier.json"));
    const QString before = dumpAllTables();
    failWrites("INSERT ON lessons");
    EXPECT_THROW(run(exchange->restoreSelectedBackup(backup, accept)), StorageError);
    EXPECT_EQ(dumpAllTables(), before);
    EXPECT_EQ(controller->getAppSetting(QStringLiteral("backup_safety_path")),
              QStringLiteral("/earlier.json"));
    EXPECT_EQ(backupFiles().size(), 1);
}

TEST_F(ExchangeControllerTest, NothingToRestoreAndExportsFolder)
{
    expectError<StateError>([&] { run(exchange->restoreLatestBackup(accept)); },
                            "JSON-бэкапы не найдены");
    const QString folder = exchange->openExportsFolder();
    EXPECT_EQ(opened, QStringList {folder});
    EXPECT_EQ(folder, QDir(documents()).filePath(QStringLiteral("exports")));
    EXPECT_EQ(exchange->exportCsv().size(), 8);
}

TEST_F(ExchangeControllerTest, WipingForgetsTheCloudPassword)
{
    secrets->entries.insert(QString(cloudPasswordSecretKey), QStringLiteral("секрет"));
    run(exchange->deleteAllData());
    EXPECT_TRUE(secrets->entries.isEmpty());
    EXPECT_TRUE(controller->workspace()->students().isEmpty());
}

} // namespace
} // namespace kalinor::test

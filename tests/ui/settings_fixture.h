#pragma once

#include "exchange/cloud_sync.h"
#include "exchange/exchange_controller.h"
#include "platform/documents_folder.h"
#include "screen_fixture.h"
#include "support/memory_secret_store.h"
#include "ui/documents/document_inputs.h"
#include "ui/settings/settings_inputs.h"

#include <QList>

#include <memory>

namespace kalinor::test {

// A settings screen over the test's database with the real exchange operations: backups and
// exports go to the test's home (the documents folder of the run), the cloud keeps its password
// in `secrets` (a memory store unless a test sets another before openExchange). The restore
// confirmation answers `confirmAnswer` and remembers what it was shown; theme changes and the
// way to the services page are counted.
class SettingsScreenTest : public DialogScreenTest
{
protected:
    void SetUp() override
    {
        DialogScreenTest::SetUp();
        openExchange();
    }

    void TearDown() override
    {
        DialogScreenTest::TearDown();
        exchange.reset();
    }

    void openExchange()
    {
        exchange = std::make_unique<ExchangeController>(
            *controller, TutorBackupService(documentsFolder(), m_clock),
            std::make_shared<CloudSync>(*controller, secrets, m_clock),
            [this](const QString &folder) { openedFolders.append(folder); }, m_clock);
    }

    SettingsInputs inputs()
    {
        SettingsInputs given;
        given.controller = controller.get();
        given.exchange = exchange.get();
        given.documents = documentInputs(*controller, m_clock);
        given.confirmRestore = [this](const BackupPreview &preview) -> QCoro::Task<bool> {
            shownPreviews.append(preview.description());
            co_return confirmAnswer;
        };
        given.changeThemeMode = [this](ThemeMode mode) {
            themeChanges.append(mode);
        };
        given.openServices = [this] {
            ++servicesOpened;
        };
        return given;
    }

    std::shared_ptr<SecretStore> secrets = std::make_shared<MemorySecretStore>();
    std::unique_ptr<ExchangeController> exchange;
    bool confirmAnswer = true;
    QStringList shownPreviews;
    QList<ThemeMode> themeChanges;
    QStringList openedFolders;
    int servicesOpened = 0;
};

} // namespace kalinor::test

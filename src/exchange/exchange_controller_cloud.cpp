// The exchange operations that reach the cloud.

#include "exchange_controller.h"

#include "domain/errors.h"
#include "exchange/cloud_sync.h"
#include "store/workspace_controller.h"

#include <utility>

namespace kalinor {

QCoro::Task<> ExchangeController::restoreFromCloud(RestoreConfirmation confirm)
{
    // Checked before the guard is raised, so a missing cloud throws without ever counting as
    // running.
    if (!m_cloud)
        throw StateError(QStringLiteral("Синхронизация с облаком не настроена или отключена."));
    const Running running(*this);
    QCoro::Task<BackupPreview> downloading = m_cloud->downloadCloudBackup();
    BackupPreview preview = co_await std::move(downloading);
    QCoro::Task<> restoring = restorePreview(std::move(preview), std::move(confirm));
    co_await std::move(restoring);
}

QCoro::Task<> ExchangeController::deleteAllData()
{
    // Checked before this call's own guard exists; with the guard raised first, isBusy would
    // always be true and every wipe would be refused.
    if (isBusy())
        throw StateError(QStringLiteral("Дождитесь окончания резервного копирования или "
                                        "восстановления, затем удалите данные."));
    const Running running(*this);
    QCoro::Task<> deleting = m_workspace.deleteAllData();
    co_await std::move(deleting);
    // The password is forgotten only after the wipe finished; a wipe that throws leaves it stored.
    if (m_cloud)
        co_await m_cloud->forgetPassword();
}

} // namespace kalinor

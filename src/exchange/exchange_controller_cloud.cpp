// The exchange operations that reach the cloud.

#include "exchange_controller.h"

#include "exchange/cloud_sync.h"
#include "store/workspace_controller.h"

#include <utility>

namespace kalinor {

QCoro::Task<> ExchangeController::restoreFromCloud(RestoreConfirmation confirm)
{
    BackupPreview preview = co_await m_cloud->downloadCloudBackup();
    co_await restorePreview(std::move(preview), std::move(confirm));
}

QCoro::Task<> ExchangeController::deleteAllData()
{
    m_workspace.deleteAllData();
    if (m_cloud)
        co_await m_cloud->forgetPassword();
}

} // namespace kalinor

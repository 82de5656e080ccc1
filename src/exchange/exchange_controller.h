#pragma once

#include "exchange/backup_format.h"
#include "exchange/tutor_backup_service.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kalinor {

class CloudSync;
class WorkspaceController;

// Asks the user to confirm a restore after showing what the backup holds; yields true to go on.
using RestoreConfirmation = std::function<QCoro::Task<bool>(const BackupPreview &)>;

// The workspace operations that leave the database: backups and restores (local and from the
// cloud), CSV export and the exports folder. They change data only through the workspace
// controller, which reloads and notifies as for every other change.
class ExchangeController
{
public:
    ExchangeController(WorkspaceController &workspace, TutorBackupService backups,
                       std::shared_ptr<CloudSync> cloud,
                       std::function<void(const QString &)> openFolder = {});

    const TutorBackupService &backups() const { return m_backups; }

    // Writes a backup of the current data; returns its path. No reload.
    QString exportBackup(const std::optional<QString> &customPath = std::nullopt);
    QCoro::Task<> restoreSelectedBackup(QString path, RestoreConfirmation confirm);
    QCoro::Task<> restoreLatestBackup(RestoreConfirmation confirm);
    QCoro::Task<> restoreFromCloud(RestoreConfirmation confirm);
    // Writes the CSV files; returns their paths. No reload.
    QStringList exportCsv(const std::optional<QString> &customFolder = std::nullopt);
    // Shows the exports folder on the desktop; returns its path.
    QString openExportsFolder();
    // Wipes the data and forgets the cloud password.
    QCoro::Task<> deleteAllData();

    // The common restore: confirm, write a safety copy, replace the data, keep the document
    // settings that came with the backup, remember the safety copy.
    QCoro::Task<> restorePreview(BackupPreview preview, RestoreConfirmation confirm);

private:
    WorkspaceController &m_workspace;
    TutorBackupService m_backups;
    std::shared_ptr<CloudSync> m_cloud;
    std::function<void(const QString &)> m_openFolder;
};

} // namespace kalinor

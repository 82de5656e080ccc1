#pragma once

#include "domain/clock.h"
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
// controller, which reloads and notifies as for every other change. Files are written and read
// on a worker thread (from the immutable snapshot); the UI thread goes on meanwhile.
class ExchangeController
{
public:
    ExchangeController(WorkspaceController &workspace, TutorBackupService backups,
                       std::shared_ptr<CloudSync> cloud,
                       std::function<void(const QString &)> openFolder = {},
                       std::shared_ptr<const Clock> clock = systemClock());

    const TutorBackupService &backups() const { return m_backups; }
    CloudSync *cloud() const { return m_cloud.get(); }

    // Writes a backup of the current data; returns its path. No reload.
    QCoro::Task<QString> exportBackup(std::optional<QString> customPath = std::nullopt);
    // The backup the user asked for: exportBackup, then the moment is stored under
    // backup_last_created_at (one reload). Returns the path.
    QCoro::Task<QString> createBackup(std::optional<QString> customPath = std::nullopt);
    // The backup files of "backups", newest first (listBackups), read off the UI thread.
    QCoro::Task<QStringList> listBackups();
    QCoro::Task<> restoreSelectedBackup(QString path, RestoreConfirmation confirm);
    QCoro::Task<> restoreLatestBackup(RestoreConfirmation confirm);
    QCoro::Task<> restoreFromCloud(RestoreConfirmation confirm);
    // Writes the CSV files; returns their paths. No reload.
    QCoro::Task<QStringList> exportCsv(std::optional<QString> customFolder = std::nullopt);
    // Shows the exports folder on the desktop; returns its path.
    QString openExportsFolder();
    // Wipes the data and forgets the cloud password. Refused (StateError, nothing changed) while
    // a backup, a CSV export or a restore runs.
    QCoro::Task<> deleteAllData();
    // A backup, a CSV export, a restore or a wipe is under way.
    bool isBusy() const;

    // The common restore: confirm, write a safety copy, replace the data, keep the document
    // settings that came with the backup, remember the safety copy.
    QCoro::Task<> restorePreview(BackupPreview preview, RestoreConfirmation confirm);

private:
    // Counts an operation as running for as long as it lives.
    class Running
    {
    public:
        explicit Running(ExchangeController &owner)
            : m_owner(owner)
        {
            ++m_owner.m_running;
        }
        ~Running() { --m_owner.m_running; }
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;

    private:
        ExchangeController &m_owner;
    };

    WorkspaceController &m_workspace;
    TutorBackupService m_backups;
    std::shared_ptr<CloudSync> m_cloud;
    std::function<void(const QString &)> m_openFolder;
    std::shared_ptr<const Clock> m_clock;
    int m_running = 0;
};

} // namespace kalinor

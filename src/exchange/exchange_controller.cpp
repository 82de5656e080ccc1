// The exchange operations on local files. Those that reach the cloud are in
// exchange_controller_cloud.cpp, so that a program without them (the command line) does not load
// the network libraries.

#include "exchange_controller.h"

#include "domain/errors.h"
#include "store/background_work.h"
#include "store/stored_time.h"
#include "store/workspace_controller.h"

#include <utility>

namespace kalinor {

// The workspace controller is held by reference, so it must outlive this controller; the backup
// service is held by value and copied into each background job.
ExchangeController::ExchangeController(WorkspaceController &workspace, TutorBackupService backups,
                                       std::shared_ptr<CloudSync> cloud,
                                       std::function<void(const QString &)> openFolder,
                                       std::shared_ptr<const Clock> clock)
    : m_workspace(workspace)
    , m_backups(std::move(backups))
    , m_cloud(std::move(cloud))
    , m_openFolder(std::move(openFolder))
    , m_clock(std::move(clock))
{ }

bool ExchangeController::isBusy() const
{
    // Both this controller's own operations (counted by Running) and the workspace controller's
    // work make it busy, so deleteAllData refuses while either side is working.
    return m_running > 0 || m_workspace.isBusy();
}

// The coroutines below keep every task and function in a named local: g++ 12 destroys a
// temporary inside a co_await expression twice.

QCoro::Task<QString> ExchangeController::exportBackup(std::optional<QString> customPath)
{
    // The guard lives in the coroutine frame, so m_running stays raised across the suspension
    // until the path is returned or an exception leaves.
    const Running running(*this);
    // The captures are evaluated here on the calling thread: a copy of the service, the pointer
    // workspace() returns and the template settings as they are now, so the worker reads neither
    // controller.
    std::function<QString()> work = [backups = m_backups, workspace = m_workspace.workspace(),
                                     settings = documentTemplateBackupSettings(m_workspace),
                                     customPath] {
        return backups.exportWorkspace(*workspace, settings, customPath);
    };
    QCoro::Task<QString> writing = runInBackground(std::move(work));
    const QString path = co_await std::move(writing);
    co_return path;
}

QCoro::Task<QString> ExchangeController::createBackup(std::optional<QString> customPath)
{
    // No guard of its own: exportBackup counts the write, and the setting saved after it is not
    // counted as running.
    QCoro::Task<QString> writing = exportBackup(std::move(customPath));
    const QString path = co_await std::move(writing);
    // Stored only after the write succeeded; when exportBackup throws, backup_last_created_at
    // keeps its old value.
    m_workspace.saveAppSetting(QString(backupLastCreatedAtSettingKey), instantText(m_clock->now()));
    co_return path;
}

QCoro::Task<QStringList> ExchangeController::listBackups()
{
    // Listing raises no Running guard, so it never makes isBusy true by itself.
    std::function<QStringList()> work = [backups = m_backups] {
        return backups.listBackups();
    };
    QCoro::Task<QStringList> listing = computeInBackground(std::move(work));
    co_return co_await std::move(listing);
}

QCoro::Task<> ExchangeController::restoreSelectedBackup(QString path, RestoreConfirmation confirm)
{
    const Running running(*this);
    std::function<BackupPreview()> work = [backups = m_backups, path] {
        return backups.previewFile(path);
    };
    QCoro::Task<BackupPreview> reading = computeInBackground(std::move(work));
    // The file is read before anything is asked; a file that cannot be read throws here and the
    // data are left as they are.
    BackupPreview preview = co_await std::move(reading);
    QCoro::Task<> restoring = restorePreview(std::move(preview), std::move(confirm));
    co_await std::move(restoring);
}

QCoro::Task<> ExchangeController::restoreLatestBackup(RestoreConfirmation confirm)
{
    const Running running(*this);
    QCoro::Task<QStringList> listing = listBackups();
    const QStringList backups = co_await std::move(listing);
    // front() is taken as the latest because listBackups gives the files newest first.
    if (backups.isEmpty())
        throw StateError(QStringLiteral("JSON-бэкапы не найдены"));
    // restoreSelectedBackup raises its own guard, so m_running is 2 or more during this restore;
    // isBusy only compares it with zero.
    QCoro::Task<> restoring = restoreSelectedBackup(backups.front(), std::move(confirm));
    co_await std::move(restoring);
}

QCoro::Task<QStringList> ExchangeController::exportCsv(std::optional<QString> customFolder)
{
    const Running running(*this);
    std::function<QStringList()> work = [backups = m_backups, workspace = m_workspace.workspace(),
                                         customFolder] {
        return backups.exportCsv(*workspace, customFolder);
    };
    QCoro::Task<QStringList> writing = computeInBackground(std::move(work));
    co_return co_await std::move(writing);
}

QString ExchangeController::openExportsFolder()
{
    const QString folder = m_backups.exportsFolder();
    // m_openFolder defaults to empty, in which case the path is only returned.
    if (m_openFolder)
        m_openFolder(folder);
    return folder;
}

QCoro::Task<> ExchangeController::restorePreview(BackupPreview preview, RestoreConfirmation confirm)
{
    const Running running(*this);
    // A false answer throws Error, so the caller sees the cancellation as a failure and no safety
    // copy is written.
    QCoro::Task<bool> asking = confirm(preview);
    if (!(co_await std::move(asking)))
        throw Error(QStringLiteral("Восстановление отменено"));
    // The safety copy of the current data goes to the default path before anything is replaced; if
    // it fails, the restore stops with the data untouched.
    QCoro::Task<QString> writing = exportBackup();
    const QString safetyCopy = co_await std::move(writing);
    DocumentSettings settings = preview.documentTemplateSettings;
    // The safety copy's path joins the settings that came with the backup, so both are handed over
    // in the same replaceWorkspace call.
    settings.append({QStringLiteral("backup_safety_path"), safetyCopy});
    QCoro::Task<> replacing =
        m_workspace.replaceWorkspace(std::move(preview.workspace), std::move(settings));
    co_await std::move(replacing);
}

} // namespace kalinor

// The exchange operations on local files. Those that reach the cloud are in
// exchange_controller_cloud.cpp, so that a program without them (the command line) does not load
// the network libraries.

#include "exchange_controller.h"

#include "domain/errors.h"
#include "store/workspace_controller.h"

#include <utility>

namespace kalinor {

ExchangeController::ExchangeController(WorkspaceController &workspace, TutorBackupService backups,
                                       std::shared_ptr<CloudSync> cloud,
                                       std::function<void(const QString &)> openFolder)
    : m_workspace(workspace)
    , m_backups(std::move(backups))
    , m_cloud(std::move(cloud))
    , m_openFolder(std::move(openFolder))
{ }

QString ExchangeController::exportBackup(const std::optional<QString> &customPath)
{
    return m_backups.exportWorkspace(*m_workspace.workspace(),
                                     documentTemplateBackupSettings(m_workspace), customPath);
}

QCoro::Task<> ExchangeController::restoreSelectedBackup(QString path, RestoreConfirmation confirm)
{
    co_await restorePreview(m_backups.previewFile(path), std::move(confirm));
}

QCoro::Task<> ExchangeController::restoreLatestBackup(RestoreConfirmation confirm)
{
    const QStringList backups = m_backups.listBackups();
    if (backups.isEmpty())
        throw StateError(QStringLiteral("JSON-бэкапы не найдены"));
    co_await restorePreview(m_backups.previewFile(backups.front()), std::move(confirm));
}

QStringList ExchangeController::exportCsv(const std::optional<QString> &customFolder)
{
    return m_backups.exportCsv(*m_workspace.workspace(), customFolder);
}

QString ExchangeController::openExportsFolder()
{
    const QString folder = m_backups.exportsFolder();
    if (m_openFolder)
        m_openFolder(folder);
    return folder;
}

QCoro::Task<> ExchangeController::restorePreview(BackupPreview preview, RestoreConfirmation confirm)
{
    if (!(co_await confirm(preview)))
        throw Error(QStringLiteral("Восстановление отменено"));
    const QString safetyCopy = exportBackup();
    DocumentSettings settings = preview.documentTemplateSettings;
    settings.append({QStringLiteral("backup_safety_path"), safetyCopy});
    m_workspace.replaceWorkspace(preview.workspace, settings);
}

} // namespace kalinor

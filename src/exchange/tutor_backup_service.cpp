#include "tutor_backup_service.h"

#include "domain/errors.h"
#include "exchange/csv_export.h"
#include "exchange/export_folders.h"
#include "store/workspace_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace kalinor {

TutorBackupService::TutorBackupService(QString documentsFolder, std::shared_ptr<const Clock> clock)
    : m_documentsFolder(std::move(documentsFolder))
    , m_clock(std::move(clock))
{ }

QString TutorBackupService::backupsFolder() const
{
    return ensureExportDirectory(m_documentsFolder, QStringLiteral("backups"));
}

QString TutorBackupService::exportsFolder() const
{
    return ensureExportDirectory(m_documentsFolder, QStringLiteral("exports"));
}

QString TutorBackupService::exportWorkspace(const TutorWorkspace &workspace,
                                            const DocumentSettings &settings,
                                            const std::optional<QString> &customPath) const
{
    const QDateTime now = m_clock->now();
    const QString target = customPath
        ? *customPath
        : QDir(backupsFolder())
              .filePath(QStringLiteral("kalinor-backup-") + fileTimestamp(now) + QLatin1Char('-')
                        + QString::number(m_clock->nowMicroseconds()) + QStringLiteral(".json"));
    const std::string text = workspaceToJson(workspace, now, settings).dump(2);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
        throw Error(QStringLiteral("Не удалось записать резервную копию %1").arg(target));
    return target;
}

QStringList TutorBackupService::listBackups() const
{
    QFileInfoList files = QDir(backupsFolder()).entryInfoList(QDir::Files);
    files.removeIf([](const QFileInfo &file) {
        return file.suffix().compare(QLatin1StringView("json"), Qt::CaseInsensitive) != 0;
    });
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() > b.lastModified();
    });
    QStringList paths;
    for (const QFileInfo &file : std::as_const(files))
        paths.append(file.absoluteFilePath());
    return paths;
}

BackupPreview TutorBackupService::previewFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл %1").arg(path));
    const QByteArray bytes = file.readAll();
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::parse_error &) {
        throw FormatError(QStringLiteral("Файл %1 не является JSON-документом").arg(path));
    }
    if (!document.is_object())
        throw FormatError(QStringLiteral("Некорректный формат бэкапа"));
    return previewJson(document);
}

QStringList TutorBackupService::exportCsv(const TutorWorkspace &workspace,
                                          const std::optional<QString> &customFolder) const
{
    return writeCsvExport(workspace, customFolder ? *customFolder : exportsFolder(),
                          m_clock->now());
}

DocumentSettings documentTemplateBackupSettings(WorkspaceController &controller)
{
    DocumentSettings settings;
    for (const char *key : {"document_template_metadata_v1", "document_default_template_path",
                            "document_contract_template"}) {
        const QString name = QLatin1StringView(key);
        if (const auto value = controller.getAppSetting(name))
            settings.append({name, *value});
    }
    return settings;
}

} // namespace kalinor

/*
 * Writes, lists and reads the backup and CSV files of the user's documents folder. Each public
 * export takes either an in-memory workspace (wrapped in SnapshotRows) or the database (wrapped in
 * StoredTables) and passes the rows to one private overload, so both sources share one writing
 * path. A backup is streamed through JsonWriter into an AtomicFileOutput and committed only after
 * the whole document is written. previewFile checks the file's existence, size and kind before
 * opening it, and reads no more than the checked size. The document settings for a backup come
 * from one key loop, fed by either the controller or the database.
 */
#include "tutor_backup_service.h"

#include "domain/errors.h"
#include "exchange/atomic_file_output.h"
#include "exchange/csv_export.h"
#include "exchange/export_folders.h"
#include "store/local_tutor_database.h"
#include "store/table_streaming.h"
#include "store/workspace_controller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string_view>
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

QString TutorBackupService::exportWorkspace(WorkspaceRows &rows, const DocumentSettings &settings,
                                            const std::optional<QString> &customPath) const
{
    // The clock is read once, so the file name and the document written below carry the same
    // moment.
    const QDateTime now = m_clock->now();
    // A custom path is used as given, and its folder is not created; only the default path goes
    // through backupsFolder(), which creates "backups" when missing. The microsecond reading is
    // appended so that two backups whose timestamps format alike still get distinct names.
    const QString target = customPath
        ? *customPath
        : QDir(backupsFolder())
              .filePath(QStringLiteral("kalinor-backup-") + fileTimestamp(now) + QLatin1Char('-')
                        + QString::number(m_clock->nowMicroseconds()) + QStringLiteral(".json"));
    AtomicFileOutput file(target);
    JsonWriter json(file, JsonLayout::indented);
    writeBackupDocument(rows, now, settings, json);
    // Commit comes last: if writeBackupDocument throws, it is skipped and no file appears at the
    // target.
    file.commit();
    return target;
}

QString TutorBackupService::exportWorkspace(const TutorWorkspace &workspace,
                                            const DocumentSettings &settings,
                                            const std::optional<QString> &customPath) const
{
    // Adapts the snapshot to WorkspaceRows, so it goes through the same writer as rows read from
    // the database.
    SnapshotRows rows(workspace);
    return exportWorkspace(rows, settings, customPath);
}

QString TutorBackupService::exportWorkspace(LocalTutorDatabase &store,
                                            const std::optional<QString> &customPath) const
{
    StoredTables rows(store);
    // The settings come from the same store as the rows, so a process without a controller still
    // has them.
    return exportWorkspace(rows, documentTemplateBackupSettings(store), customPath);
}

QStringList TutorBackupService::listBackups() const
{
    QFileInfoList files = QDir(backupsFolder()).entryInfoList(QDir::Files);
    // The suffix is compared without case, so "copy.JSON" is listed and "copy.json.tmp" is not.
    files.removeIf([](const QFileInfo &file) {
        return file.suffix().compare(QLatin1StringView("json"), Qt::CaseInsensitive) != 0;
    });
    // Newest modification time first; the stable sort keeps the directory's order for files with
    // equal times.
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
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path); // about the file a symbolic link points to
    if (!info.exists())
        throw Error(
            QStringLiteral("Файл %1 не найден. Проверьте путь к резервной копии.").arg(shown));
    // The size limit is checked before anything is read, so an oversized file is never loaded into
    // memory.
    if (info.size() > maxBackupBytes)
        throw Error(QStringLiteral("Файл %1 слишком большой для резервной копии: больше %2 МБ. "
                                   "Выберите другой файл.")
                        .arg(shown)
                        .arg(maxBackupMegabytes));
    // Looked at before opening: a device has no end, and opening a pipe waits for a writer.
    if (!info.isFile())
        throw Error(QStringLiteral("%1 — не обычный файл (папка, устройство или канал), резервная "
                                   "копия из него не читается. Выберите файл резервной копии "
                                   ".json.")
                        .arg(shown));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Не удалось открыть файл %1. Проверьте, что он доступен для "
                                   "чтения. Подробности: %2")
                        .arg(shown, file.errorString()));
    // No more than the size checked above, even if the file has grown since.
    const QByteArray bytes = file.read(info.size());
    // A file that shrank since the check only gives fewer bytes here, not an error.
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Не удалось прочитать файл %1. Проверьте диск и повторите "
                                   "попытку. Подробности: %2")
                        .arg(shown, file.errorString()));
    // The second argument names the file for the message used when the text does not parse.
    const nlohmann::json document =
        parseBackupText(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                        QStringLiteral("Файл %1 не является JSON-документом").arg(shown));
    // Valid JSON that is not an object, such as an array or a number, is rejected as well.
    if (!document.is_object())
        throw FormatError(QStringLiteral("Некорректный формат бэкапа"));
    return previewJson(document);
}

QStringList TutorBackupService::exportCsv(WorkspaceRows &rows,
                                          const std::optional<QString> &customFolder) const
{
    // The clock is read once for the whole export.
    return writeCsvExport(rows, customFolder ? *customFolder : exportsFolder(), m_clock->now());
}

QStringList TutorBackupService::exportCsv(const TutorWorkspace &workspace,
                                          const std::optional<QString> &customFolder) const
{
    SnapshotRows rows(workspace);
    return exportCsv(rows, customFolder);
}

QStringList TutorBackupService::exportCsv(LocalTutorDatabase &store,
                                          const std::optional<QString> &customFolder) const
{
    StoredTables rows(store);
    return exportCsv(rows, customFolder);
}

namespace {

// `read(key)` is the stored value of a setting, or none.
template<typename Read> DocumentSettings documentSettingsFrom(const Read &read)
{
    DocumentSettings settings;
    for (const QLatin1StringView key : documentTemplateSettingKeys) {
        const QString name(key);
        // A stored empty value is kept; only a key with no value at all is skipped.
        if (const auto value = read(name))
            settings.append({name, *value});
    }
    return settings;
}

} // namespace

DocumentSettings documentTemplateBackupSettings(WorkspaceController &controller)
{
    // The same key loop as the database overload, with values read through the controller.
    return documentSettingsFrom(
        [&controller](const QString &key) { return controller.getAppSetting(key); });
}

DocumentSettings documentTemplateBackupSettings(LocalTutorDatabase &store)
{
    return documentSettingsFrom([&store](const QString &key) { return store.getSetting(key); });
}

} // namespace kalinor

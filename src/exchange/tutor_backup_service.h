#pragma once

#include "domain/clock.h"
#include "exchange/backup_format.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kalinor {

class LocalTutorDatabase;
class WorkspaceController;

// The setting that remembers when the user last made a backup (an instant as UTC text), written
// by every backup the user asks for: to a file, to the cloud, from the command line.
inline constexpr QLatin1StringView backupLastCreatedAtSettingKey {"backup_last_created_at"};

// Backup files and exports in the user's documents folder: writing and listing backups, reading
// one for a restore, and the CSV export.
class TutorBackupService
{
public:
    explicit TutorBackupService(QString documentsFolder,
                                std::shared_ptr<const Clock> clock = systemClock());

    // The "backups" and "exports" folders, created when missing.
    QString backupsFolder() const;
    QString exportsFolder() const;

    // Writes the backup of the snapshot to `customPath`, or to a new file in "backups"; the file
    // is complete or not there at all. Returns its full path.
    QString exportWorkspace(const TutorWorkspace &workspace, const DocumentSettings &settings,
                            const std::optional<QString> &customPath = std::nullopt) const;
    // The same written straight from the database file, with its document settings, for a
    // process that holds no snapshot (the command line): each row goes to the file as it is
    // read, and the reading sees one state of the file from start to end.
    QString exportWorkspace(LocalTutorDatabase &store,
                            const std::optional<QString> &customPath = std::nullopt) const;
    // The backup files of "backups", newest first.
    QStringList listBackups() const;
    // Reads and checks a backup file. Throws FormatError.
    BackupPreview previewFile(const QString &path) const;
    // Writes the eight CSV files into `customFolder` or "exports"; returns their paths in order.
    QStringList exportCsv(const TutorWorkspace &workspace,
                          const std::optional<QString> &customFolder = std::nullopt) const;
    // The same written straight from the database file, as exportWorkspace above.
    QStringList exportCsv(LocalTutorDatabase &store,
                          const std::optional<QString> &customFolder = std::nullopt) const;

private:
    QString exportWorkspace(WorkspaceRows &rows, const DocumentSettings &settings,
                            const std::optional<QString> &customPath) const;
    QStringList exportCsv(WorkspaceRows &rows, const std::optional<QString> &customFolder) const;

    QString m_documentsFolder;
    std::shared_ptr<const Clock> m_clock;
};

// The document settings that travel with a backup, read from the settings table in their order;
// keys without a row are left out.
DocumentSettings documentTemplateBackupSettings(WorkspaceController &controller);
DocumentSettings documentTemplateBackupSettings(LocalTutorDatabase &store);

} // namespace kalinor

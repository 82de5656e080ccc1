#pragma once

#include "domain/tutor_workspace.h"
#include "exchange/json_writer.h"
#include "store/workspace_rows.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kalinor {

// The document settings a backup carries as opaque texts, in their fixed order.
using DocumentSettings = QList<std::pair<QString, QString>>;

// Their keys, in writing order. A restore takes these keys from a backup and no others: the rest
// of the settings table is not a backup's to change.
inline constexpr std::array<QLatin1StringView, 3> documentTemplateSettingKeys {
    QLatin1StringView("document_template_metadata_v1"),
    QLatin1StringView("document_default_template_path"),
    QLatin1StringView("document_contract_template")};

// The largest backup the program reads, from a file or from the cloud: eight times the backup of
// a busy practice after ten years (about 25 MB). Anything larger is refused before it is read.
inline constexpr qint64 maxBackupMegabytes = 200;
inline constexpr qint64 maxBackupBytes = maxBackupMegabytes * 1024 * 1024;

// What a backup holds, read and checked, ready to replace the data.
struct BackupPreview
{
    TutorWorkspace workspace;
    std::optional<QDateTime> exportedAt;
    DocumentSettings documentTemplateSettings;

    // The text shown before a restore is confirmed.
    QString description() const;
};

// Writes the backup document of the records, keys in their writing order and each list in the
// order the source hands it out. A lesson's service, series and slot, and a payment's lesson, are
// written only when that record was written before (so null for one that is not in the backup).
void writeBackupDocument(WorkspaceRows &rows, const QDateTime &time,
                         const DocumentSettings &documentSettings, JsonWriter &json);

// The backup document of a snapshot as a JSON value, keys in their writing order.
nlohmann::ordered_json workspaceToJson(const TutorWorkspace &workspace, const QDateTime &time,
                                       const DocumentSettings &documentSettings);

// The backup document of a snapshot without indentation, as the cloud keeps it.
std::string compactBackup(const TutorWorkspace &workspace, const QDateTime &time,
                          const DocumentSettings &documentSettings);

// The JSON of a backup's text (a file or a download), read without letting its nesting decide how
// deep the program recurses. Throws FormatError: `notJsonMessage` when the text is not JSON, a
// message of its own when it nests deeper than any backup.
nlohmann::json parseBackupText(std::string_view text, const QString &notJsonMessage);

// Checks a decoded backup document; throws FormatError with the first problem found.
void validateBackup(const nlohmann::json &document);

// Validates, then reads the document into a snapshot (older versions converted). Throws
// FormatError.
TutorWorkspace workspaceFromJson(const nlohmann::json &document);

// The snapshot, the export moment and the document settings of a decoded document.
BackupPreview previewJson(const nlohmann::json &document);

} // namespace kalinor

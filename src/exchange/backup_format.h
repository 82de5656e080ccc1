#pragma once

#include "domain/tutor_workspace.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>

namespace kalinor {

// The document settings a backup carries as opaque texts, in their fixed order.
using DocumentSettings = QList<std::pair<QString, QString>>;

// What a backup holds, read and checked, ready to replace the data.
struct BackupPreview
{
    TutorWorkspace workspace;
    std::optional<QDateTime> exportedAt;
    DocumentSettings documentTemplateSettings;

    // The text shown before a restore is confirmed.
    QString description() const;
};

// The backup document of a snapshot, keys in their writing order.
nlohmann::ordered_json workspaceToJson(const TutorWorkspace &workspace, const QDateTime &time,
                                       const DocumentSettings &documentSettings);

// Checks a decoded backup document; throws FormatError with the first problem found.
void validateBackup(const nlohmann::json &document);

// Validates, then reads the document into a snapshot (older versions converted). Throws
// FormatError.
TutorWorkspace workspaceFromJson(const nlohmann::json &document);

// The snapshot, the export moment and the document settings of a decoded document.
BackupPreview previewJson(const nlohmann::json &document);

} // namespace kalinor

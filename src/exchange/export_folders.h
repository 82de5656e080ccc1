#pragma once

#include <QDateTime>
#include <QString>

namespace kalinor {

// The folder `name` ("backups", "exports") inside the documents folder, created with its parents
// when missing. Throws Error when it cannot be created.
QString ensureExportDirectory(const QString &documentsFolder, const QString &name);

// The local date and time as 14 digits without separators: 20260305143000.
QString fileTimestamp(const QDateTime &moment);

} // namespace kalinor

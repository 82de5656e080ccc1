#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace kalinor {

// The folder, created with its parents when missing. Throws Error when it cannot be created.
void ensureFolder(const QString &folder);

// The folder `name` ("backups", "exports") inside the documents folder, created with its parents
// when missing. Throws Error when it cannot be created.
QString ensureExportDirectory(const QString &documentsFolder, const QString &name);

// Writes the bytes to `path` through a temporary file that replaces it only when complete: the
// file is whole or as it was. Throws Error.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

// The local date and time as 14 digits without separators: 20260305143000.
QString fileTimestamp(const QDateTime &moment);

} // namespace kalinor

#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kalinor {

// One entry of a ZIP archive (a DOCX package is one): a file with its uncompressed bytes, or a
// directory (its name ends with "/").
struct ZipEntry
{
    QString name;
    QByteArray data;
    bool isDirectory = false;
    QDateTime modified; // invalid: the moment of writing
    quint32 externalAttributes = 0; // 0: an ordinary readable file or folder
};

// The entries of the archive in `bytes`, in archive order; none when the bytes are not a
// readable ZIP archive or any entry is damaged.
std::optional<QList<ZipEntry>> readZipArchive(const QByteArray &bytes);

// A ZIP archive with the entries in the given order, files deflated. Throws Error.
QByteArray zipArchiveBytes(const QList<ZipEntry> &entries);

// The whole content of the file at `path`, or none when it cannot be read.
std::optional<QByteArray> readFileBytes(const QString &path);

// Writes `bytes` to `path` through a temporary file that replaces the target only once it is
// complete. Throws Error naming the file.
void writeFileAtomically(const QString &path, const QByteArray &bytes);

} // namespace kalinor

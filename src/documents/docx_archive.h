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

// What an archive read by readZipArchive may hold. Word's own files stay far below: a large one
// has a few hundred parts, the main document of a long book takes a few megabytes and an
// inserted photo rarely passes 20 MB; a crafted archive can unpack a few hundred kilobytes into
// gigabytes.
inline constexpr int maxZipEntries = 4096;
inline constexpr qint64 maxZipEntryBytes = 50 * 1024 * 1024; // one entry, unpacked
inline constexpr qint64 maxZipTotalBytes = 200 * 1024 * 1024; // all entries together, unpacked

// The entries of the archive in `bytes`, in archive order; none when the bytes are not a
// readable ZIP archive or any entry is damaged. Throws DocumentTemplateException when the
// archive passes one of the limits above; no entry is unpacked beyond them.
std::optional<QList<ZipEntry>> readZipArchive(const QByteArray &bytes);

// A ZIP archive with the entries in the given order, files deflated. Throws Error.
QByteArray zipArchiveBytes(const QList<ZipEntry> &entries);

// The whole content of the file at `path`, or none when it cannot be read.
std::optional<QByteArray> readFileBytes(const QString &path);

} // namespace kalinor

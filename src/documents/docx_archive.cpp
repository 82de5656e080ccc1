#include "docx_archive.h"

#include "documents/document_errors.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace kalinor {

namespace {

constexpr const char *fileNameCodec = "UTF-8";

QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

// Refuses an entry of `size` bytes (declared or inflated so far) that passes a limit, the
// entry's own when it passes that, else the archive's total.
[[noreturn]] void refuseSize(const QString &name, quint64 size)
{
    if (size > quint64(maxZipEntryBytes)) {
        throw DocumentTemplateException(
            QStringLiteral("Файл «%1» внутри DOCX после распаковки занимает больше %2 МБ — "
                           "такой документ программа не открывает. Выберите файл Word поменьше.")
                .arg(name, megabytes(maxZipEntryBytes)));
    }
    throw DocumentTemplateException(
        QStringLiteral("Содержимое DOCX после распаковки занимает больше %1 МБ — такой документ "
                       "программа не открывает. Выберите файл Word поменьше.")
            .arg(megabytes(maxZipTotalBytes)));
}

// The bytes of the current entry, or none when it is damaged; `unpacked` is what the entries
// before it took. The size the directory declares is checked before inflating, and the
// inflated bytes are counted again as they come, so that a directory that understates a size
// cannot make more than the limit reach memory. QuaZip reports a wrong checksum only when the
// entry is closed, and only after the whole entry was inflated: a stream that breaks off early
// is caught by its length.
std::optional<QByteArray> currentEntryBytes(QuaZip &zip, const QuaZipFileInfo64 &info,
                                            qint64 unpacked)
{
    const qint64 limit = std::min(maxZipEntryBytes, maxZipTotalBytes - unpacked);
    if (info.uncompressedSize > quint64(limit))
        refuseSize(info.name, info.uncompressedSize);
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data;
    char chunk[64 * 1024];
    qint64 read = 0;
    while ((read = file.read(chunk, sizeof chunk)) > 0) {
        if (data.size() + read > limit)
            refuseSize(info.name, quint64(data.size() + read));
        data.append(chunk, read);
    }
    file.close();
    if (read < 0 || file.getZipError() != UNZ_OK || quint64(data.size()) != info.uncompressedSize)
        return std::nullopt;
    return data;
}

} // namespace

std::optional<QList<ZipEntry>> readZipArchive(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QuaZip zip(&buffer);
    zip.setFileNameCodec(fileNameCodec);
    if (!zip.open(QuaZip::mdUnzip))
        return std::nullopt;
    if (zip.getEntriesCount() > maxZipEntries) {
        throw DocumentTemplateException(
            QStringLiteral("В DOCX больше %1 файлов — это не документ Word. Выберите исправный "
                           "файл Word.")
                .arg(maxZipEntries));
    }
    QList<ZipEntry> entries;
    qint64 unpacked = 0;
    bool readable = true;
    for (bool more = zip.goToFirstFile(); more && readable; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            readable = false;
            break;
        }
        ZipEntry entry;
        entry.name = info.name;
        entry.isDirectory = info.name.endsWith(QLatin1Char('/'));
        entry.modified = info.dateTime;
        entry.externalAttributes = info.externalAttr;
        if (!entry.isDirectory) {
            std::optional<QByteArray> data = currentEntryBytes(zip, info, unpacked);
            if (!data) {
                readable = false;
            } else {
                unpacked += data->size();
                entry.data = std::move(*data);
            }
        }
        entries.append(std::move(entry));
    }
    if (zip.getZipError() != UNZ_OK)
        readable = false;
    zip.close();
    if (!readable || zip.getZipError() != UNZ_OK)
        return std::nullopt;
    return entries;
}

QByteArray zipArchiveBytes(const QList<ZipEntry> &entries)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.setFileNameCodec(fileNameCodec);
    zip.setDataDescriptorWritingEnabled(false);
    const auto fail = [](const QString &what) {
        throw Error(QStringLiteral("Не удалось собрать архив DOCX: ") + what);
    };
    if (!zip.open(QuaZip::mdCreate))
        fail(QStringLiteral("ошибка %1").arg(zip.getZipError()));
    for (const ZipEntry &entry : entries) {
        QuaZipNewInfo info(entry.name);
        if (entry.modified.isValid())
            info.dateTime = entry.modified;
        if (entry.externalAttributes != 0) {
            info.externalAttr = entry.externalAttributes;
        } else {
            const QFile::Permissions readable =
                QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
            info.setPermissions(entry.isDirectory
                                    ? readable | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                    : readable);
        }
        QuaZipFile file(&zip);
        const int method = entry.isDirectory ? 0 : Z_DEFLATED;
        const int level = entry.isDirectory ? 0 : Z_DEFAULT_COMPRESSION;
        if (!file.open(QIODevice::WriteOnly, info, nullptr, 0, method, level))
            fail(entry.name);
        if (!entry.isDirectory && file.write(entry.data) != entry.data.size())
            fail(entry.name);
        file.close();
        if (file.getZipError() != ZIP_OK)
            fail(entry.name);
    }
    zip.close();
    if (zip.getZipError() != ZIP_OK)
        fail(QStringLiteral("ошибка %1").arg(zip.getZipError()));
    return bytes;
}

std::optional<QByteArray> readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return data;
}

} // namespace kalinor

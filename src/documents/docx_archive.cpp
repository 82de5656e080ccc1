#include "docx_archive.h"

#include "domain/errors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace kalinor {

namespace {

constexpr const char *fileNameCodec = "UTF-8";

// The bytes of the current entry, or none when it is damaged. QuaZip reports a wrong checksum
// only when the entry is closed, and only after the whole entry was inflated: a stream that
// breaks off early is caught by its length.
std::optional<QByteArray> currentEntryBytes(QuaZip &zip, const QuaZipFileInfo64 &info)
{
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray data = file.readAll();
    file.close();
    if (file.getZipError() != UNZ_OK || quint64(data.size()) != info.uncompressedSize)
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
    QList<ZipEntry> entries;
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
            std::optional<QByteArray> data = currentEntryBytes(zip, info);
            if (!data)
                readable = false;
            else
                entry.data = std::move(*data);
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

void writeFileAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        throw Error(QStringLiteral("Не удалось записать файл %1: %2")
                        .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

} // namespace kalinor

// DOCX archives that unpack to more than a Word document ever holds are refused before they
// are unpacked.

#include "documents/document_template_service.h"
#include "documents/docx_archive.h"

#include "document_fixtures.h"
#include "docx_test_support.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <zlib.h>

#include <gtest/gtest.h>

namespace kalinor::test {
namespace {

// `size` zero bytes deflated in raw form (no zlib header, as a ZIP entry holds them) with their
// CRC-32: a few kilobytes per ten megabytes.
struct Deflated
{
    qint64 size = 0;
    QByteArray data;
    quint32 crc = 0;
};

Deflated deflatedZeros(qint64 size)
{
    Deflated result;
    result.size = size;
    z_stream stream {};
    EXPECT_EQ(
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY),
        Z_OK);
    const QByteArray zeros(1024 * 1024, '\0');
    char out[64 * 1024];
    uLong crc = crc32(0, nullptr, 0);
    for (qint64 left = size; left >= 0;) {
        const qint64 take = std::min<qint64>(left, zeros.size());
        crc = crc32(crc, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(take));
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(take);
        left -= take;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof out;
            deflate(&stream, flush);
            result.data.append(out, qsizetype(sizeof out - stream.avail_out));
        } while (stream.avail_out == 0);
        if (flush == Z_FINISH)
            break;
    }
    deflateEnd(&stream);
    result.crc = quint32(crc);
    return result;
}

// A ZIP entry written from already deflated bytes; the directory states `declaredSize` as its
// unpacked size, true or not.
struct RawEntry
{
    QString name;
    const Deflated *content;
    qint64 declaredSize;
};

void writeRawZip(const QString &path, const QList<ZipPart> &plain, const QList<RawEntry> &raw)
{
    writeZip(path, plain);
    QuaZip zip(path);
    ASSERT_TRUE(zip.open(QuaZip::mdAdd));
    for (const RawEntry &entry : raw) {
        QuaZipNewInfo info(entry.name);
        info.uncompressedSize = ulong(entry.declaredSize);
        QuaZipFile file(&zip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, info, nullptr, entry.content->crc, Z_DEFLATED,
                              Z_BEST_COMPRESSION, true));
        ASSERT_EQ(file.write(entry.content->data), entry.content->data.size());
        file.close();
        ASSERT_EQ(file.getZipError(), ZIP_OK);
    }
    zip.close();
    ASSERT_EQ(zip.getZipError(), ZIP_OK);
}

class DocxLimitsTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    DocumentTemplateService service {dir.path(), fixtureClock()};
};

TEST_F(DocxLimitsTest, ArchivesUnpackingPastTheLimitsAreRefused)
{
    constexpr qint64 megabyte = 1024 * 1024;
    const Deflated bomb = deflatedZeros(maxZipEntryBytes + megabyte);
    const Deflated large = deflatedZeros(45 * megabyte);
    const char *const tooLarge = "Файл «word/media/image1.png» внутри DOCX после распаковки "
                                 "занимает больше 50 МБ — такой документ программа не открывает. "
                                 "Выберите файл Word поменьше.";
    const struct
    {
        const char *name;
        QList<RawEntry> entries;
        const char *message;
    } cases[] = {
        {"one entry past its limit", {{u("word/media/image1.png"), &bomb, bomb.size}}, tooLarge},
        // The directory understates the size: the entry is not trusted to stop there, and a
        // length that differs from the stated one marks the archive as damaged.
        {"a bomb that states a small size",
         {{u("word/media/image1.png"), &bomb, 1000}},
         "Не удалось прочитать DOCX. Выберите исправный файл Word."},
        {"entries past the total",
         {{u("word/media/1.bin"), &large, large.size},
          {u("word/media/2.bin"), &large, large.size},
          {u("word/media/3.bin"), &large, large.size},
          {u("word/media/4.bin"), &large, large.size},
          {u("word/media/5.bin"), &large, large.size}},
         "Содержимое DOCX после распаковки занимает больше 200 МБ — такой документ программа "
         "не открывает. Выберите файл Word поменьше."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(u("bomb.docx"));
        writeRawZip(path, minimalPackage("<w:p/>"), c.entries);
        ASSERT_LT(QFileInfo(path).size(), 1024 * 1024);
        expectError<DocumentTemplateException>([&] { service.importTemplate(path); }, c.message);
    }
}

TEST_F(DocxLimitsTest, ArchiveWithTooManyEntriesIsRefused)
{
    QList<ZipPart> parts = minimalPackage("<w:p/>");
    while (parts.size() <= maxZipEntries)
        parts.append({u("customXml/item%1.xml").arg(parts.size()), "<a/>"});
    const QString path = dir.filePath(u("many.docx"));
    writeZip(path, parts);

    expectError<DocumentTemplateException>(
        [&] { service.importTemplate(path); },
        "В DOCX больше 4096 файлов — это не документ Word. Выберите исправный файл Word.");

    // One entry fewer is an ordinary, if odd, package.
    parts.removeLast();
    writeZip(path, parts);
    EXPECT_TRUE(service.findUnknownVariablesInTemplate(path, {}).isEmpty());
}

} // namespace
} // namespace kalinor::test

/*
 * Builds ZIP archives shaped like DOCX packages for the tests and reads their entries and
 * paragraph text back. writeZip and readZip go through QuaZip, and partData picks one entry out of
 * what readZip returned. minimalPackage wraps wordDocument's main part with the content types and
 * package relationships it needs. paragraphLines and textElements share parsed, which keeps
 * whitespace-only text so that a w:t holding only spaces is not lost. Problems are reported
 * through gtest assertions, not exceptions, so a bad archive fails the running test while the
 * helper still returns what it managed to read.
 */
#include "docx_test_support.h"

#include <QBuffer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace kalinor::test {

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

void writeZip(const QString &path, const QList<ZipPart> &parts)
{
    QuaZip zip(path);
    // ASSERT_TRUE returns from this void function, so a failure stops writing at the first bad
    // entry and leaves a partial archive on disk.
    ASSERT_TRUE(zip.open(QuaZip::mdCreate)) << path.toStdString();
    for (const ZipPart &part : parts) {
        QuaZipFile file(&zip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(part.name)));
        ASSERT_EQ(file.write(part.data), part.data.size());
        file.close();
        // The entry's error is read only after close, so any error that close reports is caught
        // too.
        ASSERT_EQ(file.getZipError(), ZIP_OK);
    }
    zip.close();
    ASSERT_EQ(zip.getZipError(), ZIP_OK);
}

QList<ZipPart> readZip(const QString &path)
{
    QList<ZipPart> parts;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        ADD_FAILURE() << "not a ZIP archive: " << path.toStdString();
        return parts;
    }
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        QByteArray data;
        // Directory entries have nothing to open; they are kept with empty data so that the result
        // still lists every entry in archive order.
        if (!name.endsWith(QLatin1Char('/'))) {
            QuaZipFile file(&zip);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
            data = file.readAll();
            file.close();
            EXPECT_EQ(file.getZipError(), UNZ_OK) << name.toStdString();
        }
        parts.append({name, data});
    }
    zip.close();
    // A failed read is only an EXPECT: the entries read so far are still returned.
    EXPECT_EQ(zip.getZipError(), UNZ_OK);
    return parts;
}

QByteArray partData(const QList<ZipPart> &parts, const QString &name)
{
    for (const ZipPart &part : parts) {
        if (part.name == name)
            return part.data;
    }
    // A missing entry fails the test but returns an empty array, so the caller goes on with empty
    // data.
    ADD_FAILURE() << "no entry " << name.toStdString();
    return {};
}

QByteArray wordDocument(const char *bodyXml)
{
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                      "<w:document "
                      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                      "<w:body>")
        + bodyXml + "</w:body></w:document>";
}

QList<ZipPart> minimalPackage(const char *bodyXml)
{
    return {
        {u("[Content_Types].xml"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" "
         "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
         "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
         "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>"},
        {u("_rels/.rels"),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
         "<Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
         "2006/relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
        {u("word/document.xml"), wordDocument(bodyXml)},
    };
}

namespace {

pugi::xml_document parsed(const QByteArray &partXml)
{
    pugi::xml_document document;
    // parse_ws_pcdata keeps text nodes made only of whitespace; without it a run such as <w:t>
    // </w:t> would give no text and paragraphLines would drop the space.
    const pugi::xml_parse_result result =
        document.load_buffer(partXml.constData(), size_t(partXml.size()),
                             pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    // A parse error is only an EXPECT, so the document that pugixml built up to the error offset
    // is still returned and searched.
    EXPECT_TRUE(result) << result.description() << " at " << result.offset;
    return document;
}

} // namespace

QString paragraphLines(const QByteArray &partXml)
{
    const pugi::xml_document document = parsed(partXml);
    QStringList lines;
    // pugixml's XPath matches the prefixed name as written, so only parts that use the prefix w
    // are found.
    for (const pugi::xpath_node &paragraph : document.select_nodes("//w:p")) {
        QString line;
        // The relative path takes w:t at any depth, so a paragraph nested inside another
        // paragraph's content adds its text to both lines.
        for (const pugi::xpath_node &text : paragraph.node().select_nodes(".//w:t"))
            line += QString::fromUtf8(text.node().text().get());
        lines.append(line);
    }
    // Lines are joined without a trailing newline: a part with no paragraphs gives an empty
    // string, and a paragraph with no w:t gives an empty line.
    return lines.join(QLatin1Char('\n'));
}

QStringList textElements(const QByteArray &partXml)
{
    const pugi::xml_document document = parsed(partXml);
    QStringList texts;
    for (const pugi::xpath_node &text : document.select_nodes("//w:t"))
        texts.append(QString::fromUtf8(text.node().text().get()));
    return texts;
}

} // namespace kalinor::test

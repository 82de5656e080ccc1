/*
 * Checks DocumentTemplateService::buildDocxFromTemplate and findUnknownVariablesInTemplate on DOCX
 * packages written into a temporary folder. Each request carries the fixture student and profile
 * and writes to out.docx; with a null output name, the service picks a file under the documents
 * folder instead. The tests read results back with readZip and compare text elements, paragraph
 * lines or raw entries. Failures must throw DocumentTemplateException or WordXmlException with
 * their messages and leave no output. The shared fixed clock sets both {today} and the default
 * file name.
 */
#include "documents/document_template_service.h"
#include "documents/document_variable_samples.h"

#include "document_fixtures.h"
#include "docx_test_support.h"
#include "support/printers.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace kalinor::test {
namespace {

class DocxFillingTest : public ::testing::Test
{
protected:
    // Writes a template into the temporary folder and returns its path.
    QString writeTemplate(const QList<ZipPart> &parts, const char *name = "template.docx")
    {
        const QString path = dir.filePath(u(name));
        writeZip(path, parts);
        return path;
    }

    QString templateWithBody(const char *bodyXml) { return writeTemplate(minimalPackage(bodyXml)); }

    DocxGenerationRequest request(const QString &templatePath, const char *output = "out.docx")
    {
        DocxGenerationRequest r;
        // A null output leaves outputPath unset, so the service chooses the default path.
        if (output)
            r.outputPath = dir.filePath(u(output));
        r.templatePath = templatePath;
        r.student = fixtureStudent();
        r.profile = fixtureProfile();
        return r;
    }

    // The main document of a generated file.
    QByteArray mainPart(const QString &path)
    {
        return partData(readZip(path), u("word/document.xml"));
    }

    QTemporaryDir dir;
    // It is kept as a member so a test can read nowMicroseconds to build the expected file name.
    std::shared_ptr<FixedClock> clock = fixtureClock();
    DocumentTemplateService service {dir.path(), clock};
};

TEST_F(DocxFillingTest, VariableSplitOverRunsTakesTheFormattingOfTheFirstRun)
{
    // The body covers three cases: a token split over two runs, a token split over three runs with
    // different formatting, and two tokens in one run, where xml:space keeps the trailing space.
    const QString templatePath = templateWithBody(
        "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Ученик: {student_</w:t></w:r>"
        "<w:r><w:t>full_name}.</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>{lesson</w:t></w:r>"
        "<w:r><w:rPr><w:b/></w:rPr><w:t>_date</w:t></w:r>"
        "<w:r><w:t xml:space=\"preserve\">} в {lesson_time}</w:t></w:r></w:p>"
        "<w:p><w:r><w:t xml:space=\"preserve\">{student_full_name} и {student_full_name} </w:t>"
        "</w:r></w:p>");
    DocxGenerationRequest r = request(templatePath);
    r.lesson = fixtureLesson();

    const QByteArray xml = mainPart(service.buildDocxFromTemplate(r));

    // The whole value goes into the run where the token starts, and later runs keep only the text
    // that follows the token: "." in the second run, an empty bold run, and " в 16:00" in the
    // third.
    EXPECT_EQ(textElements(xml),
              QStringList({u("Ученик: Смирнова Анна Игоревна"), u("."), u("21.09.2026"), QString(),
                           u(" в 16:00"), u("Смирнова Анна Игоревна и Смирнова Анна Игоревна ")}));
    // The runs keep their properties: the name sits in the bold run, the emptied bold run of the
    // three-run split stays in place, and the date is in the italic run.
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(xml.constData(), size_t(xml.size())));
    QStringList boldTexts;
    // The XPath selects the text of runs that have bold in their properties.
    for (const pugi::xpath_node &text : document.select_nodes("//w:r[w:rPr/w:b]/w:t"))
        boldTexts.append(QString::fromUtf8(text.node().text().get()));
    EXPECT_EQ(boldTexts, QStringList({u("Ученик: Смирнова Анна Игоревна"), QString()}));
    EXPECT_EQ(QString::fromUtf8(document.select_node("//w:r[w:rPr/w:i]/w:t").node().text().get()),
              u("21.09.2026"));
}

TEST_F(DocxFillingTest, HeadersAndFootersAreFilledAndOtherEntriesCopiedUnchanged)
{
    // The explicit length of 29 keeps the embedded zero bytes, which a plain C string would cut
    // off; the token inside the bytes must come back unreplaced.
    const QByteArray media("\x89PNG\r\n\x1a\n\0\0{student_full_name}\xff\xfe", 29);
    const QByteArray relationships(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n  "
        "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/image\" Target=\"media/image1.png\"/>\n</Relationships>\n");
    // The core properties contain a token as well, and they must come back unchanged, because only
    // the main document, headers and footers are filled.
    const QByteArray properties("<?xml version=\"1.0\"?><core>{student_full_name}</core>");
    QList<ZipPart> parts = minimalPackage("<w:p><w:r><w:t>Договор</w:t></w:r></w:p>");
    // A directory entry inserted at index 2 checks that directory entries and the order of entries
    // survive the copy.
    parts.insert(2, {u("word/"), {}});
    parts.append({
        {u("word/_rels/document.xml.rels"), relationships},
        {u("word/header1.xml"),
         "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:p><w:r><w:t>Исполнитель: {tutor_full_name}</w:t></w:r></w:p></w:hdr>"},
        {u("word/media/image1.png"), media},
        {u("word/footer1.xml"),
         "<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
         "<w:p><w:r><w:t>Дата: {to</w:t></w:r><w:r><w:t>day}</w:t></w:r></w:p></w:ftr>"},
        {u("docProps/core.xml"), properties},
    });

    const QList<ZipPart> written =
        readZip(service.buildDocxFromTemplate(request(writeTemplate(parts))));

    QStringList names;
    for (const ZipPart &part : written)
        names.append(part.name);
    EXPECT_EQ(
        names,
        QStringList({u("[Content_Types].xml"), u("_rels/.rels"), u("word/"), u("word/document.xml"),
                     u("word/_rels/document.xml.rels"), u("word/header1.xml"),
                     u("word/media/image1.png"), u("word/footer1.xml"), u("docProps/core.xml")}));
    for (const char *unchanged :
         {"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
          "word/media/image1.png", "docProps/core.xml"}) {
        EXPECT_EQ(partData(written, u(unchanged)), partData(parts, u(unchanged))) << unchanged;
    }
    EXPECT_EQ(paragraphLines(partData(written, u("word/header1.xml"))),
              u("Исполнитель: Петрова Анна Викторовна"));
    // The footer's token is split over two runs, yet it still resolves to the fixed date.
    EXPECT_EQ(paragraphLines(partData(written, u("word/footer1.xml"))), u("Дата: 18.09.2026"));
}

TEST_F(DocxFillingTest, UnknownVariablesStopGenerationAndWriteNothing)
{
    // {unknown_thing} appears once whole and once split over runs, but it is reported only once.
    // {Имя} is not a token and {student_full_name} is known, so neither is reported.
    const QString templatePath =
        templateWithBody("<w:p><w:r><w:t>{unknown_thing} {another} {unkno</w:t></w:r>"
                         "<w:r><w:t>wn_thing} {student_full_name} {Имя}</w:t></w:r></w:p>");

    expectError<DocumentTemplateException>(
        [&] { service.buildDocxFromTemplate(request(templatePath)); },
        "В шаблоне есть неизвестные переменные: {another}, {unknown_thing}.");
    // With a null output, the same check fails before any default folder is made.
    expectError<DocumentTemplateException>(
        [&] { service.buildDocxFromTemplate(request(templatePath, nullptr)); },
        "В шаблоне есть неизвестные переменные: {another}, {unknown_thing}.");

    // Neither the explicit output file nor the documents folder is created.
    EXPECT_FALSE(QFile::exists(dir.filePath(u("out.docx"))));
    EXPECT_FALSE(QDir(dir.filePath(u("documents"))).exists());
}

TEST_F(DocxFillingTest, MappedForeignTokenIsFilled)
{
    const QString templatePath =
        templateWithBody("<w:p><w:r><w:t>Клиент: {client_</w:t></w:r><w:r><w:t>name}</w:t></w:r>"
                         "</w:p>");
    const DocumentVariableMappings mappings {{u("{client_name}"), u("{student_full_name}")}};

    // Without mappings the split token is reported, and mapping it to a catalogued variable
    // empties the list. Generation, however, also needs the mapping in the request itself.
    EXPECT_EQ(service.findUnknownVariablesInTemplate(templatePath, {}),
              QStringList {u("{client_name}")});
    EXPECT_TRUE(service.findUnknownVariablesInTemplate(templatePath, mappings).isEmpty());
    expectError<DocumentTemplateException>(
        [&] { service.buildDocxFromTemplate(request(templatePath)); },
        "В шаблоне есть неизвестные переменные: {client_name}.");

    DocxGenerationRequest r = request(templatePath);
    r.mappings = mappings;
    EXPECT_EQ(paragraphLines(mainPart(service.buildDocxFromTemplate(r))),
              u("Клиент: Смирнова Анна Игоревна"));
}

TEST_F(DocxFillingTest, ReplacementHoldingItsOwnNeedleIsInsertedOnce)
{
    const QString templatePath = templateWithBody(
        "<w:p><w:r><w:t>{student_full_name} / {student_full_name}</w:t></w:r></w:p>");
    DocxGenerationRequest r = request(templatePath);
    // The last name holds the very token being filled, so the full-name value contains its own
    // needle. Replacing occurrences must not rescan text that was just inserted.
    r.student.lastName = u("{student_full_name}");
    r.mappings = {{u("{student_full_name}"), u("{student_full_name}")}};

    // Each of the two occurrences receives the value exactly once.
    EXPECT_EQ(paragraphLines(mainPart(service.buildDocxFromTemplate(r))),
              u("{student_full_name} Анна Игоревна / {student_full_name} Анна Игоревна"));
}

TEST_F(DocxFillingTest, DefaultFileCarriesTheCleanedNameTheDateAndTheMoment)
{
    const QString templatePath =
        templateWithBody("<w:p><w:r><w:t>{student_full_name}</w:t></w:r></w:p>");
    DocxGenerationRequest r = request(templatePath, nullptr);
    r.student.lastName = u("Ёлкина");
    r.student.firstName = u("Анна-Мария");
    r.student.middleName.clear();

    const QString written = service.buildDocxFromTemplate(r);

    // The name is made of the prefix, the cleaned last and first names (with Ё and the hyphen each
    // turned into an underscore), the date 20260918 from the clock, and the clock's microseconds.
    const QString expected =
        QDir(dir.filePath(u("documents")))
            .filePath(u("kalinor_document__лкина_Анна_Мария_20260918_")
                      + QString::number(clock->nowMicroseconds()) + u(".docx"));
    EXPECT_EQ(QDir::cleanPath(written), QDir::cleanPath(expected));
    // The cleaning affects only the file name; the document text keeps Ёлкина Анна-Мария.
    EXPECT_EQ(paragraphLines(mainPart(written)), u("Ёлкина Анна-Мария"));
}

TEST_F(DocxFillingTest, BrokenFilesAreRefusedWithTheirMessages)
{
    const QString notZip = dir.filePath(u("plain.docx"));
    {
        QFile file(notZip);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Plain text bytes, not a ZIP archive.
        file.write("это не архив");
    }
    const QString withoutMain =
        writeTemplate({{u("[Content_Types].xml"), "<Types/>"}, {u("word/styles.xml"), "<styles/>"}},
                      "no-main.docx");

    // A damaged entry: a byte inside the compressed main document is flipped, which QuaZip
    // notices only when the entry is closed.
    QList<ZipPart> longDocument =
        minimalPackage("<w:p><w:r><w:t>Длинный текст договора, который сжимается в архиве, "
                       "чтобы внутри данных было куда внести ошибку.</w:t></w:r></w:p>");
    const QString damaged = writeTemplate(longDocument, "damaged.docx");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The local header of the entry: its signature, 26 bytes of fields, then the name and
        // the extra field; the compressed data follows.
        qsizetype header = bytes.indexOf("PK\x03\x04");
        // The entry name begins 30 bytes after the signature; 17 is the length of
        // word/document.xml, and the loop skips the headers of other entries.
        while (header >= 0 && bytes.mid(header + 30, 17) != "word/document.xml")
            header = bytes.indexOf("PK\x03\x04", header + 4);
        ASSERT_GE(header, 0);
        // The extra field length is a little-endian 16-bit value at offsets 28 and 29 of the local
        // header.
        const int extraLength = uchar(bytes[header + 28]) | (uchar(bytes[header + 29]) << 8);
        const qsizetype data = header + 30 + 17 + extraLength;
        // XOR with a nonzero mask changes the 21st byte of the compressed data.
        bytes[data + 20] = char(bytes[data + 20] ^ 0x5A);
        file.seek(0);
        file.write(bytes);
    }

    struct Case
    {
        const char *name;
        QString path;
        const char *message;
    };
    // A missing file, a non-ZIP file and a damaged entry share one message; only a missing main
    // document is told apart.
    const Case cases[] = {
        {"missing file", dir.filePath(u("missing.docx")),
         "Не удалось прочитать DOCX. Выберите исправный файл Word."},
        {"not a ZIP archive", notZip, "Не удалось прочитать DOCX. Выберите исправный файл Word."},
        {"damaged entry", damaged, "Не удалось прочитать DOCX. Выберите исправный файл Word."},
        {"no main document", withoutMain, "В DOCX отсутствует основной документ Word."},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE labels failures from both calls with the case name.
        SCOPED_TRACE(c.name);
        expectError<DocumentTemplateException>(
            [&] { service.findUnknownVariablesInTemplate(c.path, {}); }, c.message);
        expectError<DocumentTemplateException>(
            [&] { service.buildDocxFromTemplate(request(c.path)); }, c.message);
    }
    // No case leaves out.docx behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(u("out.docx"))));
}

TEST_F(DocxFillingTest, CharactersXmlForbidsAreMappedOrDropped)
{
    // Word copies a manual line break as a vertical tab and a page break as a form feed; they
    // become line feeds. The other characters XML 1.0 forbids are dropped, so that Word can open
    // the file; a pair of surrogates (an emoji) stays.
    const QString templatePath =
        templateWithBody("<w:p><w:r><w:t xml:space=\"preserve\">{tutor_address}</w:t></w:r></w:p>");
    DocxGenerationRequest r = request(templatePath);
    // Traced through: \v and \f become \n, and \x01, \x08, \x0e and \x1f are dropped. The lone
    // 0xD800 and 0xDC00 do not form a pair, so they are dropped, as are 0xFFFE and 0xFFFF. The
    // emoji's surrogate pair and the tab stay.
    r.profile.tutorAddress = u("г. Москва\vул. Ленина,\x01\x08\x0e\x1f д. 1\f") + QChar(0xD800)
        + u("кв. ") + QChar(0xDC00) + QChar(0xFFFE) + QChar(0xFFFF) + u("2 \U0001F3E0\tвход");

    const QByteArray xml = mainPart(service.buildDocxFromTemplate(r));

    QXmlStreamReader reader(xml);
    QString text;
    // Reading every t element with QXmlStreamReader also proves that the output is well-formed
    // XML.
    while (reader.readNext() != QXmlStreamReader::EndDocument && !reader.hasError()) {
        if (reader.isStartElement() && reader.name() == QLatin1StringView("t"))
            text += reader.readElementText();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(text, u("г. Москва\nул. Ленина, д. 1\nкв. 2 \U0001F3E0\tвход"));
}

TEST_F(DocxFillingTest, DeeplyNestedTextIsCheckedFilledAndPreviewed)
{
    // 400,000 text elements nested in one another, a few kilobytes zipped: no walk over the tree
    // may recurse, and the text below the outer element counts once.
    constexpr int depth = 400000;
    // The token sits inside the innermost of the nested text elements.
    const QByteArray body =
        "<w:p><w:r><w:t xml:space=\"preserve\">Ученик: " + QByteArray("<w:t>").repeated(depth)
        + "{client_name}" + QByteArray("</w:t>").repeated(depth) + ".</w:t></w:r></w:p>";
    const QString templatePath = templateWithBody(body.constData());
    const DocumentVariableMappings mappings {{u("{client_name}"), u("{student_full_name}")}};

    EXPECT_EQ(service.findUnknownVariablesInTemplate(templatePath, {}),
              QStringList {u("{client_name}")});
    EXPECT_TRUE(service.findUnknownVariablesInTemplate(templatePath, mappings).isEmpty());

    DocxGenerationRequest r = request(templatePath);
    r.mappings = mappings;
    // The filled main document comes back as a single text element holding the whole sentence.
    EXPECT_EQ(textElements(mainPart(service.buildDocxFromTemplate(r))),
              QStringList {u("Ученик: Смирнова Анна Игоревна.")});

    const DocumentPreviewData preview =
        service.previewDocument(documentVariableSampleValues(), templatePath, mappings);
    ASSERT_EQ(preview.blocks.size(), 1);
    const auto &paragraph = std::get<DocumentPreviewParagraph>(preview.blocks[0]);
    ASSERT_EQ(paragraph.runs.size(), 1);
    EXPECT_EQ(paragraph.runs[0].text, u("Ученик: Иванов Иван Сергеевич."));
}

TEST_F(DocxFillingTest, MalformedWordPartFailsWithTheParserMessage)
{
    QList<ZipPart> parts = minimalPackage("<w:p><w:r><w:t>Текст</w:t></w:r></w:p>");
    // The header's paragraph is never closed, so this part is not well-formed XML.
    parts.append({u("word/header1.xml"), "<w:hdr><w:p></w:hdr>"});
    const QString templatePath = writeTemplate(parts);

    // A try block is used instead of expectError because only the start of the parser message is
    // fixed.
    try {
        service.buildDocxFromTemplate(request(templatePath));
        ADD_FAILURE() << "a malformed part was accepted";
    } catch (const WordXmlException &error) {
        EXPECT_TRUE(error.message().startsWith(u("Ошибка XML в документе Word: "))) << error.what();
    }
    // A failure in a header also leaves no output file.
    EXPECT_FALSE(QFile::exists(dir.filePath(u("out.docx"))));
}

} // namespace
} // namespace kalinor::test

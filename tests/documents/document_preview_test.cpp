/*
 * Checks how DocumentTemplateService::previewDocument turns a DOCX body into paragraph and table
 * blocks filled with the sample variable values. Each test writes a minimal package around a body
 * snippet into a temporary folder and previews it. The describe helpers then turn the result into
 * one line per block, so alignment, run formatting and table layout are all compared in a single
 * string. The service works in the temporary folder and uses the fixed fixture clock.
 */
#include "documents/document_template_service.h"
#include "documents/document_variable_samples.h"

#include "document_fixtures.h"
#include "docx_test_support.h"
#include "support/printers.h"
#include "support/store_fixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kalinor::test {
namespace {

// Maps each alignment to its word in the description; the empty return after the switch covers a
// value outside the four cases.
QString alignmentName(DocumentPreviewAlignment alignment)
{
    switch (alignment) {
    case DocumentPreviewAlignment::left:
        return u("left");
    case DocumentPreviewAlignment::center:
        return u("center");
    case DocumentPreviewAlignment::right:
        return u("right");
    case DocumentPreviewAlignment::justify:
        return u("justify");
    }
    return {};
}

// A paragraph as "alignment [flags]text [flags]text", with b, i, u and @size as flags and the tab
// and line feed written as \t and \n.
QString describe(const DocumentPreviewParagraph &paragraph)
{
    // The alignment comes first, so a paragraph without runs is just its alignment, as the empty
    // "P left" line shows.
    QString text = alignmentName(paragraph.alignment);
    for (const DocumentPreviewRun &run : paragraph.runs) {
        // The flags keep the fixed order b, i, u, so a run that is both italic and underlined
        // reads "iu".
        QString flags = QString(run.bold ? u("b") : QString()) + (run.italic ? u("i") : QString())
            + (run.underline ? u("u") : QString());
        // fontSize is optional, so a run whose size was not read gets no @ part, as in "[]без
        // размера".
        if (run.fontSize)
            flags += u("@") + QString::number(*run.fontSize);
        QString content = run.text;
        // Escaping keeps each block on one line, so the joined description can be compared line by
        // line.
        content.replace(QLatin1Char('\t'), u("\\t")).replace(QLatin1Char('\n'), u("\\n"));
        text += u(" [") + flags + u("]") + content;
    }
    return text;
}

// The blocks one per line: "P ..." for a paragraph, "T" and then "  R | cell | cell" per row
// for a table (a cell's paragraphs joined by " ; ").
QString describe(const DocumentPreviewData &data)
{
    QStringList lines;
    for (const DocumentPreviewBlock &block : data.blocks) {
        // A block holds either a paragraph or a table; whatever is not a paragraph is read as a
        // table with std::get.
        if (const auto *paragraph = std::get_if<DocumentPreviewParagraph>(&block)) {
            lines.append(u("P ") + describe(*paragraph));
            continue;
        }
        lines.append(u("T"));
        for (const DocumentPreviewTable::Row &row : std::get<DocumentPreviewTable>(block).rows) {
            QString line = u("  R");
            for (const DocumentPreviewTable::Cell &cell : row) {
                QStringList paragraphs;
                for (const DocumentPreviewParagraph &paragraph : cell)
                    paragraphs.append(describe(paragraph));
                // Each cell is introduced by " | ", so a row of two cells reads "  R | a | b".
                line += u(" | ") + paragraphs.join(u(" ; "));
            }
            lines.append(line);
        }
    }
    return lines.join(QLatin1Char('\n'));
}

class DocumentPreviewTest : public ::testing::Test
{
protected:
    // Every call writes to the same preview.docx, overwriting the previous template.
    QString templateWithBody(const char *bodyXml)
    {
        const QString path = dir.filePath(u("preview.docx"));
        writeZip(path, minimalPackage(bodyXml));
        return path;
    }

    QString preview(const QString &path, const DocumentVariableMappings &mappings = {})
    {
        // The variables are filled from the sample values, not from the fixture student, which is
        // why the name reads Иванов Иван Сергеевич.
        return describe(service.previewDocument(documentVariableSampleValues(), path, mappings));
    }

    QTemporaryDir dir;
    // This is declared after dir, so the folder exists before the service is built with its path.
    DocumentTemplateService service {dir.path(), fixtureClock()};
};

TEST_F(DocumentPreviewTest, SmallDocumentIsParsedIntoBlocks)
{
    // sz is in half-points, so 72 gives @36 and 21 gives @10.5, while the non-numeric size leaves
    // its run without one. Runs inside the hyperlink are kept, "both" becomes justify, and the
    // bold run with empty text disappears. The bookmark and sectPr add no block, the table nested
    // in cell A2 is left out, and the row holding only properties gives no R line.
    const QString path = templateWithBody(
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>"
        "<w:r><w:rPr><w:b w:val=\"0\"/><w:sz w:val=\"72\"/></w:rPr>"
        "<w:t>Договор с {student_full_name}</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:jc w:val=\"both\"/></w:pPr>"
        "<w:hyperlink><w:r><w:rPr><w:i/><w:u w:val=\"single\"/><w:sz w:val=\"21\"/></w:rPr>"
        "<w:t>Ссылка</w:t></w:r></w:hyperlink>"
        "<w:r><w:t>До</w:t><w:tab/><w:t>после</w:t><w:br/><w:t>строки</w:t></w:r>"
        "<w:r><w:rPr><w:sz w:val=\"крупно\"/></w:rPr><w:t>без размера</w:t></w:r>"
        "<w:r><w:rPr><w:b/></w:rPr><w:t></w:t></w:r></w:p>"
        "<w:p/>"
        "<w:bookmarkStart w:id=\"0\" w:name=\"start\"/>"
        "<w:tbl><w:tblPr/>"
        "<w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc>"
        "<w:tc><w:p><w:r><w:t>B1</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>{lesson_price}</w:t></w:r></w:p>"
        "</w:tc></w:tr>"
        "<w:tr><w:tc><w:p><w:r><w:t>A2</w:t></w:r></w:p>"
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>вложенная</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
        "</w:tc></w:tr>"
        "<w:tr><w:trPr/></w:tr>"
        "</w:tbl>"
        "<w:sectPr/>");

    // {lesson_price} comes from the sample values as "2 000 ₽", with a space between the
    // thousands.
    EXPECT_EQ(preview(path),
              u("P center [b@36]Договор с Иванов Иван Сергеевич\n"
                "P justify [iu@10.5]Ссылка []До\\tпосле\\nстроки []без размера\n"
                "P left\n"
                "T\n"
                "  R | left []A1 | left []B1 ; right []2 000 ₽\n"
                "  R | left []A2"));
}

TEST_F(DocumentPreviewTest, MappedTokenShowsTheVariableValue)
{
    const QString path =
        templateWithBody("<w:p><w:r><w:t>Клиент: {client_</w:t></w:r><w:r><w:t>name}</w:t></w:r>"
                         "</w:p>");

    // Without a mapping, the split {client_name} is not a known variable, so both runs keep their
    // text. With the mapping, the merged token is replaced and the whole result sits in the first
    // run.
    EXPECT_EQ(preview(path), u("P left []Клиент: {client_ []name}"));
    EXPECT_EQ(preview(path, {{u("{client_name}"), u("{student_full_name}")}}),
              u("P left []Клиент: Иванов Иван Сергеевич"));
}

TEST_F(DocumentPreviewTest, BodyWithOnlySectionPropertiesIsEmpty)
{
    // sectPr is skipped, so no block is produced and the joined description is the empty string.
    EXPECT_EQ(preview(templateWithBody("<w:sectPr><w:pgSz w:w=\"11906\"/></w:sectPr>")), QString());
}

TEST_F(DocumentPreviewTest, RunsNestedInPropertiesOrTextAreEachReadOnce)
{
    // A crafted file nests runs in run properties (first paragraph) and in run texts (second):
    // each run shows only its own formatting and text.
    constexpr int depth = 100000;
    // The first paragraph nests 100000 runs that have no text; the second nests 100000 bold runs,
    // each with the text x. A reader that recursed once per level would have to go 100000 levels
    // deep.
    const QByteArray body = "<w:p>" + QByteArray("<w:r><w:rPr>").repeated(depth)
        + QByteArray("</w:rPr></w:r>").repeated(depth) + "</w:p><w:p>"
        + QByteArray("<w:r><w:rPr><w:b/></w:rPr><w:t>x").repeated(depth)
        + QByteArray("</w:t></w:r>").repeated(depth) + "</w:p>";

    const DocumentPreviewData data = service.previewDocument(
        documentVariableSampleValues(), templateWithBody(body.constData()), {});

    ASSERT_EQ(data.blocks.size(), 2);
    EXPECT_TRUE(std::get<DocumentPreviewParagraph>(data.blocks[0]).runs.isEmpty());
    const QList<DocumentPreviewRun> &runs = std::get<DocumentPreviewParagraph>(data.blocks[1]).runs;
    ASSERT_EQ(runs.size(), depth);
    // Every run must be exactly a bold x with no italic, underline or size, so an outer run never
    // takes on the properties or text of the runs inside it.
    EXPECT_EQ(runs.count(DocumentPreviewRun {u("x"), true, false, false, std::nullopt}), depth);
}

TEST_F(DocumentPreviewTest, DocumentsWithoutContentAreRefused)
{
    const QString noBody = dir.filePath(u("no-body.docx"));
    // minimalPackage keeps word/document.xml at index 2; the replacement has a paragraph but no
    // w:body, which brings the no-content message.
    QList<ZipPart> parts = minimalPackage("");
    parts[2].data = "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:w\"><w:p/></w:document>";
    writeZip(noBody, parts);

    expectError<DocumentTemplateException>([&] { preview(noBody); },
                                           "В DOCX отсутствует содержимое документа.");
    // A missing file gives the general read failure, which is a different message from the one for
    // missing content.
    expectError<DocumentTemplateException>(
        [&] { preview(dir.filePath(u("missing.docx"))); },
        "Не удалось прочитать DOCX. Выберите исправный файл Word.");
}

} // namespace
} // namespace kalinor::test

/*
 * Checks the built-in document templates that DocumentTemplateService writes into
 * <temp>/document_templates, each a DOCX package: a ZIP of four parts. Every test calls
 * ensureBuiltInTemplates first and reads the packages back with the zip helpers. The tests check
 * that each package holds its title and body, and compare one package byte for byte. They also
 * check that a second call keeps a file the user changed and restores a deleted one. The last test
 * fills the contract template with the fixture student and profile through buildDocxFromTemplate.
 */
#include "documents/built_in_document_templates.h"
#include "documents/document_template_service.h"

#include "document_fixtures.h"
#include "docx_test_support.h"
#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kalinor::test {
namespace {

// The service is built on this folder and on the fixture clock, which fixes the date the
// templates' {today} becomes (18.09.2026 in the contract).
class BuiltInTemplatesTest : public ::testing::Test
{
protected:
    // Path of a template inside the document_templates subfolder, where ensureBuiltInTemplates
    // writes them.
    QString templatePath(const char *fileName) const
    {
        return QDir(dir.filePath(u("document_templates"))).filePath(u(fileName));
    }

    QTemporaryDir dir;
    // Declared after dir, so the folder already exists when the service takes its path.
    DocumentTemplateService service {dir.path(), fixtureClock()};
};

TEST_F(BuiltInTemplatesTest, SixPackagesReopenWithTheirTitleAndBody)
{
    service.ensureBuiltInTemplates();

    // The built-in list itself must hold exactly six entries, so adding or removing a template
    // shows up here.
    ASSERT_EQ(builtInDocumentTemplates().size(), 6);
    for (const BuiltInDocumentTemplate &builtIn : builtInDocumentTemplates()) {
        SCOPED_TRACE(builtIn.fileName.toStdString());
        const QList<ZipPart> parts = readZip(templatePath(builtIn.fileName.toUtf8().constData()));
        QStringList names;
        for (const ZipPart &part : parts)
            names.append(part.name);
        // The parts must appear in exactly this order, not merely be present.
        EXPECT_EQ(names,
                  QStringList({u("[Content_Types].xml"), u("_rels/.rels"),
                               u("word/_rels/document.xml.rels"), u("word/document.xml")}));
        // The document's paragraphs, read back as lines, must be the title followed by the body.
        // The title is therefore the first paragraph.
        EXPECT_EQ(paragraphLines(partData(parts, u("word/document.xml"))),
                  builtIn.title + QLatin1Char('\n') + builtIn.body);
        for (const ZipPart &part : parts)
            EXPECT_TRUE(part.data.endsWith('\n')) << part.name.toStdString();
    }
}

TEST_F(BuiltInTemplatesTest, PackageFilesAreWrittenAsDescribed)
{
    service.ensureBuiltInTemplates();
    // This package is compared byte for byte, with indentation and line breaks included.
    const QList<ZipPart> parts = readZip(templatePath("podtverzhdenie_oplaty.docx"));

    EXPECT_EQ(partData(parts, u("[Content_Types].xml")),
              QByteArray(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
                  "  <Default Extension=\"rels\" "
                  "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
                  "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
                  "  <Override PartName=\"/word/document.xml\" ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
                  "</Types>\n"));
    EXPECT_EQ(partData(parts, u("_rels/.rels")),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
                         "  <Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/"
                         "officeDocument/2006/relationships/officeDocument\" "
                         "Target=\"word/document.xml\"/>\n"
                         "</Relationships>\n"));
    EXPECT_EQ(partData(parts, u("word/_rels/document.xml.rels")),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                         "<Relationships "
                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                         "relationships\"/>\n"));

    // Builds a plain paragraph with preserved spaces. Only the title paragraph at the start of the
    // body carries the bold run property.
    const auto paragraph = [](const char *text) {
        return QByteArray("<w:p><w:r><w:t xml:space=\"preserve\">") + text + "</w:t></w:r></w:p>";
    };
    // In the expected text the quotes around {student_subject} are escaped as &quot;, and every
    // placeholder in braces stays unfilled.
    const QByteArray expectedDocument =
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                   "<w:document "
                   "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n"
                   "  <w:body>\n    "
                   "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">Подтверждение "
                   "оплаты</w:t></w:r></w:p>")
        + paragraph("ПОДТВЕРЖДЕНИЕ ОПЛАТЫ") + paragraph("") + paragraph("Дата: {today}")
        + paragraph("")
        + paragraph("Преподаватель {tutor_full_name} подтверждает оплату занятия по предмету "
                    "&quot;{student_subject}&quot; для ученика {student_full_name}.")
        + paragraph("") + paragraph("Сумма: {lesson_price}.")
        + paragraph("Реквизиты/способ оплаты: {tutor_payment_details}.") + paragraph("")
        + paragraph("Подпись: __________________ / {tutor_full_name} /")
        + "\n    <w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" "
          "w:right=\"1134\" w:bottom=\"1134\" w:left=\"1134\"/></w:sectPr>\n"
          "  </w:body>\n</w:document>\n";
    EXPECT_EQ(partData(parts, u("word/document.xml")), expectedDocument);
}

// A second ensureBuiltInTemplates leaves an existing file alone even when its content differs from
// the built-in one. It writes a deleted file again with the same bytes as before.
TEST_F(BuiltInTemplatesTest, ExistingFilesStayAndDeletedOnesComeBack)
{
    service.ensureBuiltInTemplates();
    const QString replaced = templatePath("akt_zanyatiya.docx");
    const QString deleted = templatePath("oplata_zanyatiya.docx");
    // Read before the deletion. An unreadable file gives an empty array, which then fails the
    // final comparison.
    const QByteArray original = [&] {
        QFile file(deleted);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        QFile file(replaced);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the user's own file");
    }
    ASSERT_TRUE(QFile::remove(deleted));

    service.ensureBuiltInTemplates();

    QFile kept(replaced);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the user's own file"));
    QFile restored(deleted);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), original);
}

// Fills the contract template from the fixture. Every placeholder is replaced, the price reads "1
// 800 ₽" and the date is the fixture clock's day.
TEST_F(BuiltInTemplatesTest, StudentContractIsFilledWhole)
{
    service.ensureBuiltInTemplates();
    DocxGenerationRequest request;
    request.outputPath = dir.filePath(u("contract.docx"));
    request.templatePath = templatePath("dogovor_s_uchenikom.docx");
    request.student = fixtureStudent();
    request.profile = fixtureProfile();

    // The returned path is the one read back below.
    const QString written = service.buildDocxFromTemplate(request);

    EXPECT_EQ(paragraphLines(partData(readZip(written), u("word/document.xml"))),
              u("Договор с учеником\n"
                "ДОГОВОР ОБ ОКАЗАНИИ ОБРАЗОВАТЕЛЬНЫХ УСЛУГ\n"
                "\n"
                "Дата: 18.09.2026\n"
                "\n"
                "Исполнитель: Петрова Анна Викторовна, статус: Самозанятый, ИНН: 123456789012.\n"
                "Заказчик: Смирнова Ольга Петровна.\n"
                "Ученик: Смирнова Анна Игоревна.\n"
                "\n"
                "Исполнитель оказывает индивидуальные занятия по предмету \"Английский\". "
                "Стоимость одного занятия: 1 800 ₽.\n"
                "\n"
                "Контакты исполнителя: +7 900 111-22-33, petrova@example.com.\n"
                "Реквизиты оплаты: СБП по номеру телефона.\n"
                "\n"
                "Исполнитель: __________________ / Петрова Анна Викторовна /\n"
                "Заказчик: __________________ / Смирнова Ольга Петровна /"));
}

} // namespace
} // namespace kalinor::test

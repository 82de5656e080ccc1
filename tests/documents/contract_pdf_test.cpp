// The PDF contract, read back with poppler's tools.

#include "document_fixtures.h"
#include "docx_test_support.h"
#include "pdf_test_support.h"
#include "support/printers.h"

#include "documents/contract_document_service.h"
#include "documents/document_variables.h"
#include "domain/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kalinor::test {

namespace {

// pdftotext -layout of the fixture's PDF; the page ends with a form feed.
const char *const goldenContract = R"(          Договор об оказании образовательных услуг
Дата: 18.09.2026                                                                    Предмет: Английский


Исполнитель: Петрова Анна Викторовна, статус: Самозанятый, ИНН: 123456789012.

Заказчик: Смирнова Ольга Петровна. Сторона договора: Контактное лицо.


1. Предмет договора
Исполнитель оказывает услуги по индивидуальным занятиям по предмету "Английский" для
ученика Смирнова Анна Игоревна.


2. Стоимость и порядок оплаты
Стоимость одного занятия составляет 1 800 ₽. Оплата проводится по договоренности сторон и
фиксируется в Kalinor.


Контакты сторон
 Исполнитель                   Петрова Анна Викторовна

 Телефон исполнителя           +7 900 111-22-33

 Email исполнителя             petrova@example.com

 Адрес исполнителя             г. Москва

 Реквизиты оплаты              СБП по номеру телефона

 Ученик                        Смирнова Анна Игоревна

 Контакт ученика               @anna

 Контактное лицо               Смирнова Ольга Петровна

 Контакт представителя         +7 900 000-00-01



Исполнитель                                                Заказчик


________________ / Петрова Анна Викторовна /               ________________ / Смирнова Ольга Петровна /

Документ сформирован Kalinor. Перед подписанием проверьте текст и реквизиты.
)"
                                   "\f";

// Builds contracts in a temporary folder with the fixture clock. A text of nullopt selects the
// default contract body.
class ContractPdfTest : public testing::Test
{
protected:
    // Builds the PDF, extracts its text and returns the lines squeezedLines makes of it, for
    // lookups with hasLine.
    QStringList lines(const std::optional<QString> &text, const Student &student,
                      const TutorProfile &profile)
    {
        return squeezedLines(pdfText(build(text, student, profile)));
    }

    // Always writes contract.pdf in the folder, so each build in a test replaces the previous
    // file.
    QString build(const std::optional<QString> &text, const Student &student,
                  const TutorProfile &profile)
    {
        return service.buildContract(text, folder.filePath(QStringLiteral("contract.pdf")), student,
                                     profile);
    }

    QTemporaryDir folder;
    ContractDocumentService service {folder.path(), fixtureClock()};
};

TEST_F(ContractPdfTest, DefaultBodyWithFullProfileReadsAsExpected)
{
    const QString expected = u(goldenContract);
    // The whole extracted text must equal the golden text, layout spacing and the closing form
    // feed included.
    EXPECT_EQ(pdfText(build(std::nullopt, fixtureStudent(), fixtureProfile())), expected);
}

TEST_F(ContractPdfTest, EmbedsRobotoRegularAndBoldFromTheProgram)
{
    // The PDF's font list must mark both Roboto faces as embedded.
    const QStringList fonts = pdfFonts(build(std::nullopt, fixtureStudent(), fixtureProfile()));
    EXPECT_EQ(fontEmbedded(fonts, u("Roboto-Regular")), u("yes"))
        << fonts.join(u("\n")).toStdString();
    EXPECT_EQ(fontEmbedded(fonts, u("Roboto-Bold")), u("yes")) << fonts.join(u("\n")).toStdString();
}

TEST_F(ContractPdfTest, EmptyProfileShowsThePlaceholderInEveryTutorCell)
{
    // With an empty TutorProfile, every tutor field falls back to "не заполнено": in the contacts
    // table, in the party line and in the signature, where the label "Исполнитель" takes the place
    // of the name.
    const QStringList text = lines(std::nullopt, fixtureStudent(), TutorProfile {});
    for (const char *label : {"Исполнитель", "Телефон исполнителя", "Email исполнителя",
                              "Адрес исполнителя", "Реквизиты оплаты"})
        EXPECT_TRUE(hasLine(text, u(label) + u(" не заполнено")))
            << label << "\n"
            << text.join(u("\n")).toStdString();
    EXPECT_TRUE(hasLine(text,
                        u("Исполнитель: не заполнено, статус: не заполнено, ИНН: не "
                          "заполнено.")))
        << text.join(u("\n")).toStdString();
    EXPECT_TRUE(hasLine(text,
                        u("________________ / Исполнитель / ________________ / Смирнова "
                          "Ольга Петровна /")))
        << text.join(u("\n")).toStdString();
}

TEST_F(ContractPdfTest, ContractTextSplitsIntoTrimmedParagraphsAtEmptyLines)
{
    const DocumentVariableValues values = DocumentVariableService(fixtureClock())
                                              .studentVariables(fixtureStudent(), fixtureProfile());
    // Each case pairs a contract text with the paragraphs it must give once the fixture's
    // variables are filled in.
    const struct
    {
        const char *text;
        QStringList paragraphs;
    } cases[] = {
        {"Первый абзац.\n   \nВторой абзац.", {u("Первый абзац."), u("Второй абзац.")}},
        {"Строка один\nстрока два\n\n\n\n  Третья  ", {u("Строка один\nстрока два"), u("Третья")}},
        {"Первый\r\n\r\nВторой", {u("Первый"), u("Второй")}},
        {"  \n\n \t ", {}},
        // Without a lesson the lesson date is empty and the price is the default price.
        {"{lesson_date}|{lesson_price}|{student_full_name}",
         {u("|1 800 ₽|Смирнова Анна Игоревна")}},
    };
    // Lines of only spaces count as empty and split paragraphs, and single newlines stay inside a
    // paragraph. CRLF splits like LF, each paragraph is trimmed, and an all-blank text gives no
    // paragraph at all.
    for (const auto &c : cases) {
        EXPECT_EQ(ContractDocumentService::bodyParagraphs(u(c.text), values), c.paragraphs)
            << c.text;
    }
}

// A text with any non-blank character replaces the default sections. An empty or whitespace-only
// text falls back to them.
TEST_F(ContractPdfTest, OwnTextReplacesTheDefaultBodyAndBlankTextKeepsIt)
{
    const QStringList own =
        lines(u("Договор для {student_first_name}.\n  \nОплата: {lesson_price}."), fixtureStudent(),
              fixtureProfile());
    EXPECT_TRUE(hasLine(own, u("Договор для Анна."))) << own.join(u("\n")).toStdString();
    EXPECT_TRUE(hasLine(own, u("Оплата: 1 800 ₽."))) << own.join(u("\n")).toStdString();
    // The default body's first heading must be gone.
    EXPECT_FALSE(hasLine(own, u("1. Предмет договора")));

    for (const char *blank : {"", "   \n  "}) {
        const QStringList text = lines(u(blank), fixtureStudent(), fixtureProfile());
        EXPECT_TRUE(hasLine(text, u("1. Предмет договора"))) << blank;
        EXPECT_TRUE(hasLine(text, u("2. Стоимость и порядок оплаты"))) << blank;
    }
}

// The customer line names the contact person as the contract party. With no contact person name,
// the name is left empty in the body and in the signature, while the contacts table still shows
// the placeholder.
TEST_F(ContractPdfTest, CustomerIsTheContractParty)
{
    Student student = fixtureStudent();
    QStringList text = lines(std::nullopt, student, fixtureProfile());
    EXPECT_TRUE(hasLine(text,
                        u("Заказчик: Смирнова Ольга Петровна. Сторона договора: Контактное "
                          "лицо.")))
        << text.join(u("\n")).toStdString();

    // An empty contact person leaves the name empty: no placeholder in the body or signature.
    student.contactPersonLastName.clear();
    student.contactPersonFirstName.clear();
    student.contactPersonMiddleName.clear();
    text = lines(std::nullopt, student, fixtureProfile());
    EXPECT_TRUE(hasLine(text, u("Заказчик: . Сторона договора: Контактное лицо.")))
        << text.join(u("\n")).toStdString();
    EXPECT_TRUE(
        hasLine(text, u("________________ / Петрова Анна Викторовна / ________________ / /")))
        << text.join(u("\n")).toStdString();
    EXPECT_TRUE(hasLine(text, u("Контактное лицо не заполнено")))
        << text.join(u("\n")).toStdString();
}

// Each of three places gets 3000 numbered words. The PDF must run to at least two pages, and
// expectEveryWordInsideMargins checks each word with that prefix and count against a margin of 36.
TEST_F(ContractPdfTest, LongTextsRunOverPagesWithEveryWordInside)
{
    constexpr qreal contractMargin = 36;
    constexpr int count = 3000;
    const struct
    {
        const char *where;
        const char *prefix;
        void (*lengthen)(Student &, TutorProfile &, QString &text, const QString &words);
    } cases[] = {
        {"a paragraph of the contract text", "абзац",
         [](Student &, TutorProfile &, QString &text, const QString &words) {
             text = words;
         }},
        {"a cell of the contacts table", "реквизит",
         [](Student &, TutorProfile &profile, QString &, const QString &words) {
             profile.tutorPaymentDetails = words;
         }},
        {"the right part of the date line", "предмет",
         [](Student &student, TutorProfile &, QString &, const QString &words) {
             student.subject = words;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        Student student = fixtureStudent();
        TutorProfile profile = fixtureProfile();
        QString text = u("Текст договора.");
        c.lengthen(student, profile, text, numberedWords(u(c.prefix), count));
        const QString path = build(text, student, profile);
        EXPECT_GE(pdfPageCount(path), 2);
        expectEveryWordInsideMargins(path, u(c.prefix), count, contractMargin);
    }
}

// Without an output path the file goes to documents/ under the folder. It is named from the
// student's last, first and middle names and the fixture date; the apostrophe and the hyphen in
// О'Нил-Смирнова each become an underscore.
TEST_F(ContractPdfTest, WritesTheDefaultFileInTheDocumentsFolder)
{
    Student student = fixtureStudent();
    student.lastName = u("О'Нил-Смирнова");
    const QString path =
        service.buildContract(std::nullopt, std::nullopt, student, fixtureProfile());
    EXPECT_EQ(path,
              QDir(folder.path())
                  .filePath(u("documents/kalinor_contract_О_Нил_Смирнова_Анна_Игоревна_"
                              "20260918.pdf")));
    EXPECT_EQ(pdfPageCount(path), 1);
}

TEST_F(ContractPdfTest, FailedWriteThrowsAndLeavesNoFile)
{
    // A plain file named not-a-folder stands where the target's folder would be, so writing
    // not-a-folder/contract.pdf must fail.
    QFile blocker(folder.filePath(u("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = folder.filePath(u("not-a-folder/contract.pdf"));
    // The failure must surface as Error, and no partial file may be left at the target.
    EXPECT_THROW(service.buildContract(std::nullopt, target, fixtureStudent(), fixtureProfile()),
                 Error);
    EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace

} // namespace kalinor::test

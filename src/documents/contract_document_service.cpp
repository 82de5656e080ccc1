/*
 * Builds a student's contract as PDF bytes with PdfDocument, in a fixed order: a title, a date and
 * subject line, the body, a contacts table, two signature columns and a closing note. The body is
 * either the tutor's text, with variables resolved and split into paragraphs, or the default body
 * built here when that text is missing or blank. All variable values come from m_variables, which
 * shares m_clock with defaultFile, so {today} and the date in the file name agree. buildContract
 * builds all the bytes first and only then picks the path and writes the file.
 */
#include "contract_document_service.h"

#include "documents/file_names.h"
#include "documents/pdf_document.h"
#include "domain/formatters.h"
#include "exchange/export_folders.h"

#include <QDir>
#include <QRegularExpression>

namespace kalinor {

namespace {

constexpr qreal margin = 36;
// bodyStyle serves every body paragraph, the split line and the signatures; sectionStyle is used
// only for the headings added by addSection.
const PdfTextStyle bodyStyle {};
const PdfTextStyle sectionStyle {14, true};

// Whitespace-only or empty text becomes the placeholder and anything else is trimmed, so "  x "
// prints as "x".
QString orPlaceholder(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("не заполнено") : trimmed;
}

// There is more space above a heading (14) than below it (6), so the heading sits close to the
// text it introduces.
void addSection(PdfDocument &pdf, const QString &title)
{
    pdf.addSpace(14);
    pdf.addParagraph(title, sectionStyle);
    pdf.addSpace(6);
}

// Every body paragraph, the last one included, gets 8 of space after it, so a following heading is
// preceded by 8 + 14.
void addBodyParagraph(PdfDocument &pdf, const QString &text)
{
    pdf.addParagraph(text, bodyStyle);
    pdf.addSpace(8);
}

// Used when the tutor has no contract text of their own. The tutor's details come straight from
// the profile with placeholders, while the other parties come from the variable values. The price
// is student.defaultPrice passed through money, not the {lesson_price} variable.
void addDefaultBody(PdfDocument &pdf, const Student &student, const TutorProfile &profile,
                    const DocumentVariableValues &values)
{
    // Values are looked up by the whole placeholder, braces included.
    const auto value = [&](const char *variable) {
        return documentVariableValue(values, QLatin1StringView(variable));
    };
    addBodyParagraph(pdf,
                     QStringLiteral("Исполнитель: ") + orPlaceholder(profile.tutorFullName)
                         + QStringLiteral(", статус: ") + orPlaceholder(profile.tutorStatus)
                         + QStringLiteral(", ИНН: ") + orPlaceholder(profile.tutorInn)
                         + QLatin1Char('.'));
    addBodyParagraph(pdf,
                     QStringLiteral("Заказчик: ") + value("{contract_party_full_name}")
                         + QStringLiteral(". Сторона договора: ") + value("{contract_party}")
                         + QLatin1Char('.'));
    addSection(pdf, QStringLiteral("1. Предмет договора"));
    addBodyParagraph(pdf,
                     QStringLiteral("Исполнитель оказывает услуги по индивидуальным занятиям по "
                                    "предмету \"")
                         + value("{student_subject}") + QStringLiteral("\" для ученика ")
                         + value("{student_full_name}") + QLatin1Char('.'));
    addSection(pdf, QStringLiteral("2. Стоимость и порядок оплаты"));
    addBodyParagraph(pdf,
                     QStringLiteral("Стоимость одного занятия составляет ")
                         + money(student.defaultPrice)
                         + QStringLiteral(". Оплата проводится по договоренности сторон и "
                                          "фиксируется в Kalinor."));
}

} // namespace

// m_variables is built from m_clock after the move. This works only because members initialize in
// declaration order and m_clock is declared before m_variables; swapping those fields would hand
// it an empty pointer.
ContractDocumentService::ContractDocumentService(QString documentsFolder,
                                                 std::shared_ptr<const Clock> clock)
    : m_documentsFolder(std::move(documentsFolder))
    , m_clock(std::move(clock))
    , m_variables(m_clock)
{ }

// Its paragraphs are separated by empty lines, which matches the split that bodyParagraphs
// applies.
QString ContractDocumentService::defaultContractText()
{
    return QStringLiteral(
        "Исполнитель {tutor_full_name}, статус {tutor_status}, ИНН {tutor_inn}, оказывает "
        "образовательные услуги по предмету \"{student_subject}\" для ученика "
        "{student_full_name}.\n\n"
        "Заказчиком по договору выступает: {contract_party_full_name}. Сторона договора: "
        "{contract_party}.\n\n"
        "Стоимость одного занятия составляет {lesson_price}. Оплата проводится по "
        "договоренности сторон.");
}

QStringList ContractDocumentService::bodyParagraphs(const QString &contractText,
                                                    const DocumentVariableValues &values)
{
    // Compiled once. It matches a newline, any whitespace (further newlines included) and another
    // newline, so "A\n \nB\nC" gives ["A", "B\nC"] and "A\n\n\nB" gives ["A", "B"]; a single line
    // break stays inside its paragraph.
    static const QRegularExpression emptyLine(QStringLiteral("\\n\\s*\\n"));
    QStringList paragraphs;
    // Values are substituted before the split, so a value that itself holds an empty line also
    // breaks the paragraph.
    for (const QString &part :
         DocumentVariableService::resolve(contractText, values).split(emptyLine)) {
        const QString trimmed = part.trimmed();
        // Empty lines at the start or end of the text therefore add no empty paragraphs.
        if (!trimmed.isEmpty())
            paragraphs.append(trimmed);
    }
    return paragraphs;
}

QByteArray ContractDocumentService::buildContractBytes(const std::optional<QString> &contractText,
                                                       const Student &student,
                                                       const TutorProfile &profile) const
{
    const DocumentVariableValues values = m_variables.studentVariables(student, profile);
    const auto value = [&](const char *variable) {
        return documentVariableValue(values, QLatin1StringView(variable));
    };

    PdfDocument pdf(margin);
    pdf.addParagraph(QStringLiteral("Договор об оказании образовательных услуг"), {20, true, true});
    pdf.addSpace(10);
    pdf.addSplitLine(QStringLiteral("Дата: ") + value("{today}"),
                     QStringLiteral("Предмет: ") + value("{student_subject}"), bodyStyle);
    pdf.addSpace(20);

    // Text that is only whitespace counts as none and falls back to the default body. Any other
    // text yields at least one paragraph.
    if (contractText && !contractText->trimmed().isEmpty()) {
        for (const QString &paragraph : bodyParagraphs(*contractText, values))
            addBodyParagraph(pdf, paragraph);
    } else {
        addDefaultBody(pdf, student, profile, values);
    }

    addSection(pdf, QStringLiteral("Контакты сторон"));
    PdfTable contacts;
    contacts.columns = {PdfColumn {{}, 130, 0}, PdfColumn {{}, 0, 1}};
    contacts.labelColumn = true;
    // The student's name is shown as it is, without the placeholder the other rows fall back to.
    contacts.rows = {
        {QStringLiteral("Исполнитель"), orPlaceholder(profile.tutorFullName)},
        {QStringLiteral("Телефон исполнителя"), orPlaceholder(profile.tutorPhone)},
        {QStringLiteral("Email исполнителя"), orPlaceholder(profile.tutorEmail)},
        {QStringLiteral("Адрес исполнителя"), orPlaceholder(profile.tutorAddress)},
        {QStringLiteral("Реквизиты оплаты"), orPlaceholder(profile.tutorPaymentDetails)},
        {QStringLiteral("Ученик"), student.fullName()},
        {QStringLiteral("Контакт ученика"), orPlaceholder(student.contact)},
        {QStringLiteral("Контактное лицо"), orPlaceholder(student.guardianFullName())},
        {QStringLiteral("Контакт представителя"), orPlaceholder(student.contactPersonPhone)},
    };
    pdf.addTable(contacts);

    pdf.addSpace(28);
    const QString line = QStringLiteral("________________ / ");
    // When the profile has no name, the tutor's signature line carries the word for the executor
    // instead. The customer's line uses the resolved variable as it stands.
    const QString tutorName = profile.tutorFullName.trimmed();
    pdf.addSignatureColumns({QStringLiteral("Исполнитель"),
                             line
                                 + (tutorName.isEmpty() ? QStringLiteral("Исполнитель") : tutorName)
                                 + QStringLiteral(" /")},
                            {QStringLiteral("Заказчик"),
                             line + value("{contract_party_full_name}") + QStringLiteral(" /")},
                            28, 24, bodyStyle);

    pdf.addSpace(20);
    pdf.addParagraph(QStringLiteral("Документ сформирован Kalinor. Перед подписанием проверьте "
                                    "текст и реквизиты."),
                     {pdfstyle::noteSize, false, false, pdfstyle::noteColor()});
    return pdf.toPdf(QStringLiteral("Договор об оказании образовательных услуг"));
}

QString ContractDocumentService::buildContract(const std::optional<QString> &contractText,
                                               const std::optional<QString> &outputPath,
                                               const Student &student,
                                               const TutorProfile &profile) const
{
    // The whole PDF is built before defaultFile runs. If building throws, no file is written and
    // the documents folder is not created.
    const QByteArray bytes = buildContractBytes(contractText, student, profile);
    // defaultFile is used only when no path is given. An empty string that is passed in is used as
    // it is.
    const QString path = outputPath ? *outputPath : defaultFile(student);
    savePdf(path, bytes);
    return path;
}

QString ContractDocumentService::defaultFile(const Student &student) const
{
    // The date in the name comes from m_clock, so two contracts for the same student on the same
    // day get the same path.
    const QString folder = ensureExportDirectory(m_documentsFolder, QStringLiteral("documents"));
    return QDir(folder).filePath(
        QStringLiteral("kalinor_contract_") + fileNamePart(student.fullName()) + QLatin1Char('_')
        + m_clock->now().date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".pdf"));
}

} // namespace kalinor

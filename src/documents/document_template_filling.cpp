/*
 * Fills a Word template for a student. Templates with unknown variables are refused, the values
 * are resolved, the DOCX is unpacked, each XML part under word/ is rewritten, and the repacked
 * archive is written atomically. Within a part, mapped foreign tokens are first rewritten to their
 * variables, then each variable is replaced by its value. Matching runs over the joined text of
 * all text elements, so a placeholder that Word split across runs is still found.
 */
#include "document_template_service.h"

#include "documents/docx_archive.h"
#include "documents/word_xml.h"
#include "exchange/export_folders.h"

#include <algorithm>

namespace kalinor {

QString DocumentTemplateService::buildDocxFromTemplate(const DocxGenerationRequest &request) const
{
    const QStringList unknown =
        findUnknownVariablesInTemplate(request.templatePath, request.mappings);
    if (!unknown.isEmpty()) {
        throw DocumentTemplateException(QStringLiteral("В шаблоне есть неизвестные переменные: ")
                                        + unknown.join(QStringLiteral(", ")) + QLatin1Char('.'));
    }
    const DocumentVariableValues values = m_variables.studentVariables(
        request.student, request.profile, std::nullopt, request.lesson, request.overpaymentAmount,
        request.paidAmount, request.remainingAmount);

    const std::optional<QByteArray> bytes = readFileBytes(request.templatePath);
    // A missing file and an archive that cannot be read lead to the same error for the user.
    std::optional<QList<ZipEntry>> entries = bytes ? readZipArchive(*bytes) : std::nullopt;
    if (!entries) {
        throw DocumentTemplateException(
            QStringLiteral("Не удалось прочитать DOCX. Выберите исправный файл Word."));
    }
    for (ZipEntry &entry : *entries) {
        // Only .xml entries under word/ are rewritten; every other entry is packed again exactly
        // as it was read.
        if (entry.isDirectory || !entry.name.startsWith(QLatin1StringView("word/"))
            || !entry.name.endsWith(QLatin1StringView(".xml")))
            continue;
        entry.data =
            replacePlaceholdersInXml(QString::fromUtf8(entry.data), values, request.mappings)
                .toUtf8();
    }
    const QByteArray output = zipArchiveBytes(*entries);

    // Without an explicit output path, the file name comes from defaultGeneratedFile for the
    // student.
    const QString path =
        request.outputPath ? *request.outputPath : defaultGeneratedFile(request.student);
    writeFileAtomically(path, output);
    return path;
}

QString DocumentTemplateService::replacePlaceholdersInXml(const QString &xml,
                                                          const DocumentVariableValues &values,
                                                          const DocumentVariableMappings &mappings)
{
    pugi::xml_document document;
    wordxml::parse(document, xml);
    // Mappings go first, so a foreign token becomes its variable and is then filled by the value
    // loop below. A mapping to an unsupported variable is skipped and its token stays in the text.
    for (const DocumentVariableMapping &mapping : mappings) {
        if (DocumentVariableService::isSupported(mapping.variable))
            replaceTextAcrossRuns(document, mapping.token, mapping.variable);
    }
    for (const DocumentVariableValue &entry : values)
        replaceTextAcrossRuns(document, entry.variable, entry.value);
    return wordxml::serialize(document);
}

void DocumentTemplateService::replaceTextAcrossRuns(pugi::xml_document &document,
                                                    const QString &needle,
                                                    const QString &replacement)
{
    // An empty needle would match at every position, so it changes nothing.
    if (needle.isEmpty())
        return;
    std::vector<pugi::xml_node> elements = wordxml::textElements(document);
    QStringList texts;
    texts.reserve(qsizetype(elements.size()));
    for (const pugi::xml_node &element : elements)
        texts.append(wordxml::textContent(element));
    const QString joined = texts.join(QString());

    // Each search goes on after the text just inserted, and the text after it is the original
    // text, so the matches are exactly the non-overlapping occurrences in the original joined
    // text from left to right. A replacement that holds the needle is never replaced again.
    QList<qsizetype> starts;
    for (qsizetype at = joined.indexOf(needle); at >= 0;
         at = joined.indexOf(needle, at + needle.size()))
        starts.append(at);
    if (starts.isEmpty())
        return;

    // One sweep over the elements: an element that overlaps a match keeps its text before and
    // after the match; the element in which the match starts also gets the replacement.
    qsizetype match = 0;
    qsizetype elementStart = 0;
    // The sweep stops once every match is handled, so elements after the last match are never
    // rewritten.
    for (std::size_t i = 0; i < elements.size() && match < starts.size(); ++i) {
        const QString &text = texts[qsizetype(i)];
        const qsizetype elementEnd = elementStart + text.size();
        QString updated;
        qsizetype cursor = elementStart;
        bool changed = false;
        while (match < starts.size() && starts[match] < elementEnd) {
            const qsizetype start = starts[match];
            const qsizetype end = start + needle.size();
            // A match that ends at or before the cursor has already been handled and is passed
            // over.
            if (end <= cursor) {
                ++match;
                continue;
            }
            if (start > cursor)
                updated += QStringView(text).mid(cursor - elementStart, start - cursor);
            // Only the element holding a match's start receives the replacement; later elements
            // the match spans just lose their share. Example: the needle {name} split into
            // elements '{na' and 'me}' leaves the replacement in the first element and makes the
            // second empty.
            if (start >= elementStart)
                updated += replacement;
            changed = true;
            cursor = std::min(end, elementEnd);
            if (end > elementEnd)
                break; // the match goes on in the next element
            ++match;
        }
        if (changed) {
            // Whatever follows the last handled match, or the end of this element's part of a
            // spanning match, is kept.
            updated += QStringView(text).mid(cursor - elementStart);
            wordxml::setTextContent(elements[i], updated);
        }
        elementStart = elementEnd;
    }
}

} // namespace kalinor

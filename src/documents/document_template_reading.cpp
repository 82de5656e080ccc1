/*
 * Reads a Word package from disk and gives its XML parts in three ways: the raw XML of every part
 * under word/, the visible text of those parts, or the main document part alone. Each reader first
 * goes through wordPackage. That helper turns an unreadable file, or a package without
 * word/document.xml, into a DocumentTemplateException before any part is looked at. The
 * unknown-variable check builds on the visible-text reader.
 */
#include "document_template_service.h"

#include "documents/docx_archive.h"
#include "documents/word_xml.h"

namespace kalinor {

namespace {

const QString mainDocumentPart = QStringLiteral("word/document.xml");

// Parts in subfolders count too: word/theme/theme1.xml is included, while
// word/_rels/document.xml.rels is skipped because it ends in .rels.
bool isWordXmlPart(const ZipEntry &entry)
{
    return !entry.isDirectory && entry.name.startsWith(QLatin1StringView("word/"))
        && entry.name.endsWith(QLatin1StringView(".xml"));
}

[[noreturn]] void refuseUnreadable()
{
    throw DocumentTemplateException(
        QStringLiteral("Не удалось прочитать DOCX. Выберите исправный файл Word."));
}

// The entries of the DOCX at `path`, checked to hold the main document part.
QList<ZipEntry> wordPackage(const QString &path)
{
    // A missing file and bytes that are not a ZIP archive both give the user the same message.
    const std::optional<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        refuseUnreadable();
    std::optional<QList<ZipEntry>> entries = readZipArchive(*bytes);
    if (!entries)
        refuseUnreadable();
    const bool hasMain = std::any_of(entries->cbegin(), entries->cend(), [](const ZipEntry &e) {
        return isWordXmlPart(e) && e.name == mainDocumentPart;
    });
    if (!hasMain) {
        throw DocumentTemplateException(
            QStringLiteral("В DOCX отсутствует основной документ Word."));
    }
    return std::move(*entries);
}

} // namespace

QString DocumentTemplateService::readWordXml(const QString &path)
{
    QString text;
    for (const ZipEntry &entry : wordPackage(path)) {
        if (isWordXmlPart(entry))
            text += QString::fromUtf8(entry.data) + QLatin1Char('\n');
    }
    return text;
}

QString DocumentTemplateService::readWordText(const QString &path)
{
    QString text;
    for (const ZipEntry &entry : wordPackage(path)) {
        if (!isWordXmlPart(entry))
            continue;
        pugi::xml_document document;
        wordxml::parse(document, QString::fromUtf8(entry.data));
        text += wordxml::visibleText(document) + QLatin1Char('\n');
    }
    return text;
}

QString DocumentTemplateService::readMainDocumentXml(const QString &path)
{
    for (const ZipEntry &entry : wordPackage(path)) {
        if (entry.name == mainDocumentPart && isWordXmlPart(entry))
            return QString::fromUtf8(entry.data);
    }
    return {};
}

QStringList DocumentTemplateService::findUnknownVariablesInTemplate(
    const QString &templatePath, const DocumentVariableMappings &mappings) const
{
    // The mappings are applied first, turning each mapped foreign token into its variable name, so
    // a template using {fio} mapped to {student_full_name} reports nothing. Tokens in headers,
    // footers and the other word/ parts are checked as well.
    const QString text =
        DocumentVariableService::resolveWithMappings(readWordText(templatePath), mappings);
    return DocumentVariableService::unknownVariables(text);
}

} // namespace kalinor

/*
 * Decides where templates and generated documents live and builds Word packages from plain text.
 * createDocxBytes assembles a minimal four-part package from constant XML snippets, a bold title
 * paragraph and one paragraph per body line. ensureBuiltInTemplates uses it to write each shipped
 * template that is not already on disk. The naming helpers turn user text into file names:
 * safeFileName strips what file systems reject, uniqueFileName finds a free name (ignoring case)
 * that is not a built-in name, displayName goes the other way, and defaultGeneratedFile names an
 * output file from the student and the clock.
 */
#include "document_template_service.h"

#include "documents/built_in_document_templates.h"
#include "documents/docx_archive.h"
#include "documents/file_names.h"
#include "exchange/export_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace kalinor {

namespace {

QString escapeXml(QString text)
{
    // Ampersands must go first; replacing them later would turn the entities added by the other
    // replacements into &amp;lt; and the like.
    text.replace(QLatin1Char('&'), QLatin1StringView("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1StringView("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1StringView("&gt;"));
    text.replace(QLatin1Char('"'), QLatin1StringView("&quot;"));
    text.replace(QLatin1Char('\''), QLatin1StringView("&apos;"));
    return text;
}

QString paragraphXml(const QString &line, bool bold)
{
    // xml:space="preserve" keeps the leading, trailing and repeated spaces of the line, which an
    // XML reader would otherwise be free to drop.
    return QStringLiteral("<w:p><w:r>")
        + (bold ? QStringLiteral("<w:rPr><w:b/></w:rPr>") : QString())
        + QStringLiteral("<w:t xml:space=\"preserve\">") + escapeXml(line)
        + QStringLiteral("</w:t></w:r></w:p>");
}

constexpr const char *declaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

constexpr const char *contentTypesXml =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "  <Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "  <Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
    "  <Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
    "</Types>\n";

constexpr const char *packageRelsXml =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "  <Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>\n"
    "</Relationships>\n";

constexpr const char *documentRelsXml =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"/>\n";

constexpr const char *sectionXml =
    "    <w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" "
    "w:bottom=\"1134\" w:left=\"1134\"/></w:sectPr>\n";

// Entries of the packages the program writes itself carry one fixed date, so the same template
// always gives the same bytes.
const QDateTime packageDate(QDate(2020, 1, 1), QTime(0, 0));

// Every entry is a file, not a directory, and all of them carry the shared fixed date.
ZipEntry packageEntry(const char *name, const QByteArray &content)
{
    return {QString::fromLatin1(name), content, false, packageDate, 0};
}

} // namespace

// The clock is shared with the variable service, so the {today} value and generated file names
// read the same time source.
DocumentTemplateService::DocumentTemplateService(QString documentsFolder,
                                                 std::shared_ptr<const Clock> clock)
    : m_documentsFolder(std::move(documentsFolder))
    , m_clock(clock)
    , m_variables(clock)
{ }

QString DocumentTemplateService::templatesFolder() const
{
    return QDir(m_documentsFolder).absoluteFilePath(QStringLiteral("document_templates"));
}

QString DocumentTemplateService::ensureTemplatesDirectory() const
{
    ensureExportDirectory(m_documentsFolder, QStringLiteral("document_templates"));
    return templatesFolder();
}

QString DocumentTemplateService::documentsOutputFolder() const
{
    return ensureExportDirectory(m_documentsFolder, QStringLiteral("documents"));
}

void DocumentTemplateService::ensureBuiltInTemplates() const
{
    const QDir folder(ensureTemplatesDirectory());
    for (const BuiltInDocumentTemplate &builtIn : builtInDocumentTemplates()) {
        const QString path = folder.filePath(builtIn.fileName);
        // Only missing files are written, so a built-in template the user has edited is never
        // overwritten here.
        if (!QFileInfo::exists(path))
            writeFileAtomically(path, createDocxBytes(builtIn.body, builtIn.title));
    }
}

QByteArray DocumentTemplateService::createDocxBytes(const QString &body, const QString &title)
{
    QString paragraphs = paragraphXml(title, true);
    // split always yields at least one piece, so an empty body still adds one empty paragraph
    // after the title, and "a\nb" adds two.
    for (const QString &line : body.split(QLatin1Char('\n')))
        paragraphs += paragraphXml(line, false);
    const QString document = QLatin1StringView(declaration)
        + QStringLiteral("<w:document "
                         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                         "\n  <w:body>\n    ")
        + paragraphs + QLatin1Char('\n') + QLatin1StringView(sectionXml)
        + QStringLiteral("  </w:body>\n</w:document>\n");
    // Every part starts with the same XML declaration; the main part already carries it at the
    // front of document.
    const QByteArray head(declaration);
    return zipArchiveBytes({
        packageEntry("[Content_Types].xml", head + contentTypesXml),
        packageEntry("_rels/.rels", head + packageRelsXml),
        packageEntry("word/_rels/document.xml.rels", head + documentRelsXml),
        packageEntry("word/document.xml", document.toUtf8()),
    });
}

bool DocumentTemplateService::isBuiltIn(const QString &path)
{
    // Only the file name counts, lower-cased, so a path in any folder whose file name matches a
    // built-in template is reported as built-in.
    const QString name = QFileInfo(path).fileName().toLower();
    for (const BuiltInDocumentTemplate &builtIn : builtInDocumentTemplates()) {
        if (builtIn.fileName == name)
            return true;
    }
    return false;
}

QString DocumentTemplateService::displayName(const QString &fileName)
{
    const QString lower = fileName.toLower();
    for (const BuiltInDocumentTemplate &builtIn : builtInDocumentTemplates()) {
        if (builtIn.fileName == lower)
            return builtIn.title;
    }
    // dot > 0 leaves a name whose only dot is its first character whole: "my_report.docx" shows as
    // "my report", while ".docx" stays ".docx".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    QString base = dot > 0 ? fileName.left(dot) : fileName;
    return base.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString DocumentTemplateService::safeFileName(const QString &text)
{
    // Besides the characters no file system accepts, control characters are replaced too, and
    // dots are trimmed from both ends: a leading dot would hide the file, a trailing one is
    // dropped by Windows.
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]+"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression underscores(QStringLiteral("_+"));
    static const QRegularExpression edges(QStringLiteral("^[_.]+|[_.]+$"));
    // Example: " a/b.. " becomes "_a_b.._" after the first two passes and "a_b" once the edges are
    // removed. Text made only of such characters falls back to document_template.
    QString name = text;
    name.replace(forbidden, QStringLiteral("_"));
    name.replace(spaces, QStringLiteral("_"));
    name.replace(underscores, QStringLiteral("_"));
    name.remove(edges);
    return name.isEmpty() ? QStringLiteral("document_template") : name;
}

QString DocumentTemplateService::uniqueFileName(const QString &folder, const QString &fileName)
{
    // Without a dot past the first character, the whole name is the base and .docx is added:
    // "notes" gives "notes.docx".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > 0 ? fileName.left(dot) : fileName;
    const QString extension = dot > 0 ? fileName.mid(dot) : QStringLiteral(".docx");
    // Names are compared without regard to case, as Windows does, and the file names of the
    // built-in templates are never given to another file.
    QSet<QString> taken;
    const QDir::Filters everything =
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QString &name : QDir(folder).entryList(everything))
        taken.insert(name.toLower());
    const auto isTaken = [&taken](const QString &name) {
        return taken.contains(name.toLower()) || isBuiltIn(name);
    };
    QString candidate = base + extension;
    // Numbering starts at 2: if report.docx and report_2.docx exist, the result is report_3.docx.
    for (int n = 2; isTaken(candidate); ++n)
        candidate = base + QLatin1Char('_') + QString::number(n) + extension;
    return candidate;
}

QString DocumentTemplateService::defaultGeneratedFile(const Student &student) const
{
    const QString name = fileNamePart(student.fullName());
    const QDate today = m_clock->now().date();
    // The name has the shape kalinor_document_<name>_<yyyyMMdd>_<microseconds>.docx; the
    // microsecond count separates two documents made on the same day for one student.
    const QString fileName = QStringLiteral("kalinor_document_") + name + QLatin1Char('_')
        + today.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_')
        + QString::number(m_clock->nowMicroseconds()) + QStringLiteral(".docx");
    return QDir(documentsOutputFolder()).filePath(fileName);
}

} // namespace kalinor

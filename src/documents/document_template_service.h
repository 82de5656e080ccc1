#pragma once

#include "documents/document_errors.h"
#include "documents/document_preview.h"
#include "documents/document_template_info.h"
#include "documents/document_variables.h"
#include "documents/tutor_profile.h"
#include "domain/clock.h"
#include "domain/tutor_models.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

namespace kalinor {

// What one generated Word document is made of.
struct DocxGenerationRequest
{
    std::optional<QString> outputPath; // none: a new file in the "documents" folder
    QString templatePath;
    Student student;
    TutorProfile profile;
    std::optional<Lesson> lesson;
    qint64 paidAmount = 0;
    qint64 remainingAmount = 0;
    qint64 overpaymentAmount = 0;
    DocumentVariableMappings mappings; // the template's foreign tokens
};

// The Word side of documents: the templates folder with the six built-in templates and the
// user's own .docx files, reading and checking Word packages, filling a template for a student
// (and optionally a lesson) while keeping its formatting, and the preview of a filled template.
//
// Templates live in "document_templates" and generated documents in "documents" inside the
// documents folder given at construction. Every file is written whole or not at all. Problems
// the user must see raise DocumentTemplateException; a Word part that is not well-formed XML
// raises WordXmlException; a folder or file that cannot be written raises Error.
class DocumentTemplateService
{
public:
    explicit DocumentTemplateService(QString documentsFolder,
                                     std::shared_ptr<const Clock> clock = systemClock());

    // The templates folder, created with its parents when missing.
    QString ensureTemplatesDirectory() const;
    // Writes every built-in template whose file is missing; existing files are left alone.
    void ensureBuiltInTemplates() const;

    // The tokens of the template that are not variables once the mappings are applied, each
    // once and sorted; an empty list means the template can be filled.
    QStringList findUnknownVariablesInTemplate(const QString &templatePath,
                                               const DocumentVariableMappings &mappings) const;
    // Fills the template and writes the result; returns the path written. Unknown variables
    // stop it before anything is written ("В шаблоне есть неизвестные переменные: ...").
    QString buildDocxFromTemplate(const DocxGenerationRequest &request) const;
    // The filled main document of the template as a preview.
    DocumentPreviewData previewDocument(const DocumentVariableValues &values,
                                        const QString &templatePath,
                                        const DocumentVariableMappings &mappings) const;

    // The library. Operations that change a file accept only templates directly inside the
    // templates folder.

    // The .docx files of the folder, by file name in lower case, after the folder and the
    // built-in files are made sure of.
    QList<DocumentTemplateInfo> listTemplates() const;
    // Copies a chosen Word file into the folder under a free name; none for an empty path.
    std::optional<DocumentTemplateInfo> importTemplate(const QString &sourcePath) const;
    // A user copy named after the display name with " — копия".
    DocumentTemplateInfo copyTemplate(const DocumentTemplateInfo &source) const;
    DocumentTemplateInfo renameTemplate(const QString &newName,
                                        const DocumentTemplateInfo &source) const;
    // Replaces the content of a user template; the old content stays when anything fails.
    DocumentTemplateInfo replaceTemplate(const QString &sourcePath,
                                         const DocumentTemplateInfo &target) const;
    // Writes the shipped content over a built-in template.
    DocumentTemplateInfo restoreBuiltInTemplate(const DocumentTemplateInfo &builtIn) const;
    void deleteTemplate(const DocumentTemplateInfo &userTemplate) const;

private:
    QString templatesFolder() const;
    QString documentsOutputFolder() const;
    // The path of a template the library may change: an existing .docx file directly in the
    // templates folder. Throws "Файл шаблона не найден." otherwise.
    QString libraryFile(const QString &path) const;
    DocumentTemplateInfo userTemplateAt(const QString &path) const;

    static QByteArray createDocxBytes(const QString &body, const QString &title);
    static bool isBuiltIn(const QString &path);
    static QString displayName(const QString &fileName);
    static QString safeFileName(const QString &text);
    static QString uniqueFileName(const QString &folder, const QString &fileName);
    QString defaultGeneratedFile(const Student &student) const;

    static QString readWordXml(const QString &path);
    static QString readWordText(const QString &path);
    static QString readMainDocumentXml(const QString &path);

    static QString replacePlaceholdersInXml(const QString &xml,
                                            const DocumentVariableValues &values,
                                            const DocumentVariableMappings &mappings);
    static void replaceTextAcrossRuns(pugi::xml_document &document, const QString &needle,
                                      const QString &replacement);

    static DocumentPreviewData parsePreviewDocument(const QString &xml);
    static DocumentPreviewParagraph parsePreviewParagraph(const pugi::xml_node &paragraph);
    static DocumentPreviewTable parsePreviewTable(const pugi::xml_node &table);

    QString m_documentsFolder;
    std::shared_ptr<const Clock> m_clock;
    DocumentVariableService m_variables;
};

} // namespace kalinor

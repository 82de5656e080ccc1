#pragma once

#include "documents/document_template_metadata.h"
#include "documents/document_template_service.h"
#include "ui/documents/document_inputs.h"
#include "ui/documents/docx_preview_dialog.h"

#include <QList>
#include <QString>

#include <optional>

namespace kalinor {

// What the template manager keeps while it is open: the templates of the folder, the metadata
// entry of each (how its foreign tokens map to variables) and the default template, read from
// and stored through the settings of `inputs`. Every operation leaves the settings as the
// library now is; a refused one (kalinor::Error) changes nothing.
class TemplateLibrarySession
{
public:
    explicit TemplateLibrarySession(DocumentInputs inputs);

    const DocumentTemplateService &service() const { return m_service; }
    const DocumentInputs &inputs() const { return m_inputs; }

    // Lists the folder (bringing back missing built-in files), reads the stored metadata, gives
    // every template an entry and stores the metadata when that changed it.
    void reload();

    const QList<DocumentTemplateInfo> &templates() const { return m_templates; }
    const QList<DocumentTemplateMetadata> &metadata() const { return m_metadata; }
    // The stored default template path; empty when there is none.
    QString defaultPath() const;

    // The entry of the template (made and stored when it has none).
    DocumentTemplateMetadata metadataOf(const DocumentTemplateInfo &info);
    // Gives the entry with that id the new mappings and stores the metadata.
    void replaceMappings(const QString &metadataId, const DocumentVariableMappings &mappings);
    // What the preview of the template is given: the sample values, the template's mappings, no
    // generation; a change of mappings made there replaces its entry's (replaceMappings). The
    // session must outlive the preview.
    DocxPreviewInputs previewInputs(const DocumentTemplateInfo &info);

    void useAsDefault(const DocumentTemplateInfo &info);
    // A user copy of the template that maps its tokens as the source does.
    DocumentTemplateInfo copy(const DocumentTemplateInfo &source);
    // The template under its new name; its entries and the default template follow the file.
    DocumentTemplateInfo rename(const QString &newName, const DocumentTemplateInfo &source);
    // Deletes a user template with its entries; the default template is cleared if it was this.
    void remove(const DocumentTemplateInfo &info);
    // Writes a copy of the template's file to `target` (replacing a file there).
    void exportTo(const DocumentTemplateInfo &info, const QString &target) const;

private:
    DocumentTemplateMetadata &metadataFor(const DocumentTemplateInfo &info);
    void storeMetadata();

    DocumentInputs m_inputs;
    DocumentTemplateService m_service;
    QList<DocumentTemplateInfo> m_templates;
    QList<DocumentTemplateMetadata> m_metadata;
};

} // namespace kalinor

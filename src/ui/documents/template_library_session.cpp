/*
 * Keeps the template list and each template's metadata entry in memory, and writes the metadata
 * back through the inputs' settings after changes. `reload` fills both lists. `metadataFor` finds
 * or appends an entry by path without storing, and the public operations store after changing.
 * Copy, rename and remove call the template service first, so an exception from the service comes
 * before any setting is written.
 */
#include "template_library_session.h"

#include "documents/document_variable_samples.h"
#include "documents/docx_archive.h"
#include "exchange/export_folders.h"

namespace kalinor {

// `m_service` is built from `m_inputs`, which is declared first and so already holds the moved
// inputs.
TemplateLibrarySession::TemplateLibrarySession(DocumentInputs inputs)
    : m_inputs(std::move(inputs))
    , m_service(m_inputs.documentsFolder, m_inputs.clock)
{ }

void TemplateLibrarySession::reload()
{
    m_templates = m_service.listTemplates();
    const std::optional<QString> stored = m_inputs.readSetting(documentTemplateMetadataKey);
    m_metadata = DocumentTemplateMetadataCodec::decode(stored);
    // Entries whose templates are no longer listed are kept; only templates without an entry gain
    // one.
    for (const DocumentTemplateInfo &info : std::as_const(m_templates))
        metadataFor(info);
    // Comparing the encoded list with the stored text means an unchanged library writes nothing.
    if (DocumentTemplateMetadataCodec::encode(m_metadata) != stored)
        storeMetadata();
}

QString TemplateLibrarySession::defaultPath() const
{
    return m_inputs.readSetting(documentDefaultTemplateKey).value_or(QString());
}

DocumentTemplateMetadata &TemplateLibrarySession::metadataFor(const DocumentTemplateInfo &info)
{
    for (DocumentTemplateMetadata &entry : m_metadata) {
        if (entry.path == info.path)
            return entry;
    }
    // Built-in ids depend only on the template, so they stay the same across reloads. User ids
    // join the clock's microseconds with the current count; for example, 3 entries at time T give
    // `user_T_3`.
    const QString id = info.isBuiltIn ? QStringLiteral("builtin_") + info.id()
                                      : QStringLiteral("user_%1_%2")
                                            .arg(m_inputs.clock->nowMicroseconds())
                                            .arg(m_metadata.size());
    m_metadata.append({id, info.path, info.displayName, {}});
    // The returned reference points into `m_metadata` and is valid only until that list next
    // changes.
    return m_metadata.back();
}

DocumentTemplateMetadata TemplateLibrarySession::metadataOf(const DocumentTemplateInfo &info)
{
    // A longer list means `metadataFor` appended a new entry, which is the only case that needs
    // storing.
    const qsizetype before = m_metadata.size();
    DocumentTemplateMetadata entry = metadataFor(info);
    if (m_metadata.size() != before)
        storeMetadata();
    return entry;
}

void TemplateLibrarySession::storeMetadata()
{
    m_inputs.saveSetting(documentTemplateMetadataKey,
                         DocumentTemplateMetadataCodec::encode(m_metadata));
}

void TemplateLibrarySession::replaceMappings(const QString &metadataId,
                                             const DocumentVariableMappings &mappings)
{
    // Every entry with that id gets the mappings. An unknown id changes nothing, but the metadata
    // is still stored.
    for (DocumentTemplateMetadata &entry : m_metadata) {
        if (entry.id == metadataId)
            entry.variableMappings = mappings;
    }
    storeMetadata();
}

DocxPreviewInputs TemplateLibrarySession::previewInputs(const DocumentTemplateInfo &info)
{
    const DocumentTemplateMetadata entry = metadataOf(info);
    DocxPreviewInputs inputs;
    inputs.documentsFolder = m_inputs.documentsFolder;
    inputs.templateInfo = info;
    inputs.values = documentVariableSampleValues();
    inputs.mappings = entry.variableMappings;
    // The lambda captures `this`, hence the rule that the session outlives the preview. It keys on
    // the id, so it still finds the entry after a rename changes the path.
    inputs.mappingsChanged = [this, id = entry.id](const DocumentVariableMappings &mappings) {
        replaceMappings(id, mappings);
    };
    inputs.allowGenerate = false;
    return inputs;
}

void TemplateLibrarySession::useAsDefault(const DocumentTemplateInfo &info)
{
    m_inputs.saveSetting(documentDefaultTemplateKey, info.path);
}

DocumentTemplateInfo TemplateLibrarySession::copy(const DocumentTemplateInfo &source)
{
    // This may itself append an entry for the source, which is stored with the copy's entry below.
    const DocumentVariableMappings mappings = metadataFor(source).variableMappings;
    const DocumentTemplateInfo copied = m_service.copyTemplate(source);
    m_metadata.append({copied.id(), copied.path, copied.displayName, mappings});
    storeMetadata();
    return copied;
}

DocumentTemplateInfo TemplateLibrarySession::rename(const QString &newName,
                                                    const DocumentTemplateInfo &source)
{
    const DocumentTemplateInfo renamed = m_service.renameTemplate(newName, source);
    // The same path back means nothing moved, so neither the metadata nor the default setting is
    // touched.
    if (renamed.path == source.path)
        return renamed;
    for (DocumentTemplateMetadata &entry : m_metadata) {
        if (entry.path == source.path) {
            entry.path = renamed.path;
            entry.displayName = renamed.displayName;
        }
    }
    // The default setting follows the renamed file, so it keeps pointing at an existing template.
    if (defaultPath() == source.path)
        m_inputs.saveSetting(documentDefaultTemplateKey, renamed.path);
    storeMetadata();
    return renamed;
}

void TemplateLibrarySession::remove(const DocumentTemplateInfo &info)
{
    m_service.deleteTemplate(info);
    m_metadata.removeIf(
        [&info](const DocumentTemplateMetadata &entry) { return entry.path == info.path; });
    // The default setting is cleared to an empty path, which `defaultPath` reports as no default.
    if (defaultPath() == info.path)
        m_inputs.saveSetting(documentDefaultTemplateKey, QString());
    storeMetadata();
}

void TemplateLibrarySession::exportTo(const DocumentTemplateInfo &info, const QString &target) const
{
    const std::optional<QByteArray> bytes = readFileBytes(info.path);
    // A missing source file becomes a template error before anything is written at `target`.
    if (!bytes)
        throw DocumentTemplateException(QStringLiteral("Файл шаблона не найден."));
    writeFileAtomically(target, *bytes);
}

} // namespace kalinor

/*
 * Reads and writes the library's template metadata as JSON text, and looks up or updates one
 * template's variable mappings within it. Decoding is lenient: unreadable text gives an empty
 * list, and an entry rejected by tryFromJson is skipped, so it disappears at the next encode.
 * Entries are matched to templates by exact path. An update decodes the whole list and encodes it
 * again.
 */
#include "document_template_metadata.h"

#include "exchange/json_reading.h"

namespace kalinor {

namespace {

using json = nlohmann::ordered_json;

// The text form of a scalar JSON value: a string as it is, null as nothing, a number or a
// boolean as its JSON text. None for an array or an object: no text is expected to be one.
std::optional<QString> textForm(const json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return QString();
    if (value.is_structured())
        return std::nullopt;
    // A number or boolean uses its compact JSON text, so 3 gives "3" and true gives "true". The
    // replace handler keeps dump from throwing on invalid UTF-8.
    return QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

// The trimmed text form of the object's field; empty when the field is absent, none when it is
// not a scalar.
std::optional<QString> field(const json &object, const char *key)
{
    // An absent key reads as an empty text, which tryFromJson refuses for the required fields.
    const auto found = object.find(key);
    if (found == object.end())
        return QString();
    std::optional<QString> text = textForm(*found);
    if (text)
        *text = text->trimmed();
    return text;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

std::optional<DocumentTemplateMetadata> DocumentTemplateMetadata::tryFromJson(const json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const std::optional<QString> id = field(value, "id");
    const std::optional<QString> path = field(value, "path");
    const std::optional<QString> displayName = field(value, "displayName");
    // Fields are trimmed first, so a value made only of spaces counts as empty and drops the
    // entry.
    if (!id || !path || !displayName || id->isEmpty() || path->isEmpty() || displayName->isEmpty())
        return std::nullopt;
    DocumentTemplateMetadata metadata {*id, *path, *displayName, {}};
    const auto mappings = value.find("variableMappings");
    // Missing or non-object mappings leave the list empty but keep the entry.
    if (mappings != value.end() && mappings->is_object()) {
        for (const auto &[key, target] : mappings->items()) {
            const QString token = QString::fromStdString(key);
            const std::optional<QString> variable = textForm(target);
            // Pairs are applied in JSON key order; a variable given as an array or object is
            // skipped.
            if (variable && isDocumentVariableToken(token) && isDocumentVariableToken(*variable))
                setDocumentVariableMapping(metadata.variableMappings, token, *variable);
        }
    }
    return metadata;
}

json DocumentTemplateMetadata::toJson() const
{
    json mappings = json::object();
    // Tokens become object keys, so when two mappings share a token the later variable is the one
    // written.
    for (const DocumentVariableMapping &mapping : variableMappings)
        mappings[utf8(mapping.token)] = utf8(mapping.variable);
    json object = json::object();
    object["id"] = utf8(id);
    object["path"] = utf8(path);
    object["displayName"] = utf8(displayName);
    object["variableMappings"] = std::move(mappings);
    return object;
}

QList<DocumentTemplateMetadata>
DocumentTemplateMetadataCodec::decode(const std::optional<QString> &text)
{
    // Absent or blank text returns an empty list before the parser runs.
    if (!text || text->trimmed().isEmpty())
        return {};
    // No parse result, a non-object document, or a missing templates array all give an empty list.
    const std::optional<json> document = parseBoundedOrderedJson(text->toStdString());
    if (!document || !document->is_object())
        return {};
    const auto templates = document->find("templates");
    if (templates == document->end() || !templates->is_array())
        return {};
    QList<DocumentTemplateMetadata> list;
    for (const json &element : *templates) {
        if (std::optional<DocumentTemplateMetadata> metadata =
                DocumentTemplateMetadata::tryFromJson(element))
            list.append(std::move(*metadata));
    }
    return list;
}

QString DocumentTemplateMetadataCodec::encode(const QList<DocumentTemplateMetadata> &templates)
{
    json list = json::array();
    for (const DocumentTemplateMetadata &metadata : templates)
        list.push_back(metadata.toJson());
    json document = json::object();
    // The version is always written as 1, and decode never reads it.
    document["version"] = 1;
    document["templates"] = std::move(list);
    return QString::fromStdString(document.dump(-1, ' ', false, json::error_handler_t::replace));
}

DocumentVariableMappings documentMappingsForTemplate(const std::optional<QString> &metadataText,
                                                     const DocumentTemplateInfo &info)
{
    for (const DocumentTemplateMetadata &metadata :
         DocumentTemplateMetadataCodec::decode(metadataText)) {
        // Paths are compared as exact strings, so the same file reached by another spelling finds
        // no entry.
        if (metadata.path == info.path)
            return metadata.variableMappings;
    }
    return {};
}

QString updateDocumentMappingsForTemplate(const std::optional<QString> &metadataText,
                                          const DocumentTemplateInfo &info,
                                          const DocumentVariableMappings &mappings)
{
    QList<DocumentTemplateMetadata> templates = DocumentTemplateMetadataCodec::decode(metadataText);
    bool found = false;
    // Every entry with this path is updated, not only the first one.
    for (DocumentTemplateMetadata &metadata : templates) {
        if (metadata.path == info.path) {
            metadata.variableMappings = mappings;
            found = true;
        }
    }
    if (!found)
        templates.append({info.id(), info.path, info.displayName, mappings});
    return DocumentTemplateMetadataCodec::encode(templates);
}

} // namespace kalinor

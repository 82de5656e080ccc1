#include "document_template_metadata.h"

namespace kalinor {

namespace {

using json = nlohmann::ordered_json;

// The text form of any JSON value: a string as it is, null as nothing, anything else as its
// JSON text.
QString textForm(const json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

QString field(const json &object, const char *key)
{
    const auto found = object.find(key);
    return found == object.end() ? QString() : textForm(*found).trimmed();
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
    DocumentTemplateMetadata metadata {
        field(value, "id"), field(value, "path"), field(value, "displayName"), {}};
    if (metadata.id.isEmpty() || metadata.path.isEmpty() || metadata.displayName.isEmpty())
        return std::nullopt;
    const auto mappings = value.find("variableMappings");
    if (mappings != value.end() && mappings->is_object()) {
        for (const auto &[key, target] : mappings->items()) {
            const QString token = QString::fromStdString(key);
            const QString variable = textForm(target);
            if (isDocumentVariableToken(token) && isDocumentVariableToken(variable))
                setDocumentVariableMapping(metadata.variableMappings, token, variable);
        }
    }
    return metadata;
}

json DocumentTemplateMetadata::toJson() const
{
    json mappings = json::object();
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
    if (!text || text->trimmed().isEmpty())
        return {};
    const json document = json::parse(text->toStdString(), nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return {};
    const auto templates = document.find("templates");
    if (templates == document.end() || !templates->is_array())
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
    document["version"] = 1;
    document["templates"] = std::move(list);
    return QString::fromStdString(document.dump(-1, ' ', false, json::error_handler_t::replace));
}

DocumentVariableMappings documentMappingsForTemplate(const std::optional<QString> &metadataText,
                                                     const DocumentTemplateInfo &info)
{
    for (const DocumentTemplateMetadata &metadata :
         DocumentTemplateMetadataCodec::decode(metadataText)) {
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

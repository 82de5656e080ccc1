#pragma once

#include "documents/document_template_info.h"
#include "documents/document_variables.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <optional>

namespace kalinor {

// The settings the library keeps besides its folder: the metadata text and the template that
// documents start from.
inline constexpr QLatin1StringView documentTemplateMetadataKey {"document_template_metadata_v1"};
inline constexpr QLatin1StringView documentDefaultTemplateKey {"document_default_template_path"};

// What the library remembers about one template: how its foreign tokens map to variables.
struct DocumentTemplateMetadata
{
    QString id;
    QString path;
    QString displayName;
    DocumentVariableMappings variableMappings;

    // An entry read from JSON: an object whose id, path and displayName are scalars (a number
    // stands for its text) that are not empty once trimmed; mappings whose token or variable is
    // not a token are dropped. None otherwise, an array or object in place of a text included.
    static std::optional<DocumentTemplateMetadata> tryFromJson(const nlohmann::ordered_json &value);
    nlohmann::ordered_json toJson() const;

    friend bool operator==(const DocumentTemplateMetadata &,
                           const DocumentTemplateMetadata &) = default;
};

// The text form of the library's metadata (the setting document_template_metadata_v1): one
// compact JSON object {"version":1,"templates":[...]}.
class DocumentTemplateMetadataCodec
{
public:
    // Never fails: an absent, blank or damaged text (JSON nested deeper than maxJsonDepth
    // included) gives an empty list, and a damaged entry is left out.
    static QList<DocumentTemplateMetadata> decode(const std::optional<QString> &text);
    static QString encode(const QList<DocumentTemplateMetadata> &templates);
};

// The mappings of the first entry for the template's path; none when there is no entry.
DocumentVariableMappings documentMappingsForTemplate(const std::optional<QString> &metadataText,
                                                     const DocumentTemplateInfo &info);

// The metadata text with the template's mappings replaced (every entry for its path keeps its
// id and name), or with a new entry for it appended.
QString updateDocumentMappingsForTemplate(const std::optional<QString> &metadataText,
                                          const DocumentTemplateInfo &info,
                                          const DocumentVariableMappings &mappings);

} // namespace kalinor

#pragma once

#include <QString>

#include <optional>

namespace kalinor {

// One template of the library as listed.
struct DocumentTemplateInfo
{
    QString displayName;
    QString path; // full path of the .docx file
    bool isBuiltIn = false;
    std::optional<QString> explicitId;

    // The explicit id when set, otherwise the file name in lower case.
    QString id() const;

    friend bool operator==(const DocumentTemplateInfo &, const DocumentTemplateInfo &) = default;
};

} // namespace kalinor

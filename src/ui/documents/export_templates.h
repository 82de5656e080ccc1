#pragma once

#include "documents/document_template_info.h"
#include "domain/tutor_models.h"

#include <QList>
#include <QString>

#include <optional>

namespace kalinor {

// The templates a document can be made from in a situation, in the order they are offered.
// Built-in templates that do not fit are left out (the user's own always stay): without a lesson
// the two lesson documents; with one the act of services and the payment confirmation, and the
// lesson's payment confirmation too when a package pays for the lesson. The template at
// `defaultPath` comes first, the others follow by display name.
QList<DocumentTemplateInfo> templatesForExport(QList<DocumentTemplateInfo> templates,
                                               const std::optional<Lesson> &lesson,
                                               const QString &defaultPath);

} // namespace kalinor

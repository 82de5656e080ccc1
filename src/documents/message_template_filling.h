#pragma once

#include "documents/document_context.h"
#include "documents/document_variables.h"

#include <QDateTime>
#include <QStringList>

#include <optional>

namespace kalinor {

// The ready text of a message: the template's body with every variable of the context
// replaced. Unknown names and other text in braces stay as written.
QString fillMessageTemplate(const MessageTemplate &messageTemplate, const DocumentContext &context,
                            const DocumentVariableService &variables);

// The tokens of the template's body that are not variables, sorted; copying and sharing the
// message are blocked while there are any.
QStringList messageTemplateUnknownVariables(const MessageTemplate &messageTemplate);

// The lesson a message editor previews with: among the student's lessons by start, the first
// that does not start before `now`; when all are past, the latest one; none without lessons.
std::optional<Lesson> suggestMessageLesson(const TutorWorkspace &workspace, const Student &student,
                                           const QDateTime &now);

} // namespace kalinor

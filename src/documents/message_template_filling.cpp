/*
 * Connects message templates to the variable service. Filling resolves the body with every
 * variable of the context, and checking lists the body's unknown tokens. suggestMessageLesson
 * picks the student's next lesson from now, or else the latest past one, for previews.
 */
#include "message_template_filling.h"

#include <algorithm>

namespace kalinor {

QString fillMessageTemplate(const MessageTemplate &messageTemplate, const DocumentContext &context,
                            const DocumentVariableService &variables)
{
    return DocumentVariableService::resolve(messageTemplate.body,
                                            variables.variablesForContext(context));
}

QStringList messageTemplateUnknownVariables(const MessageTemplate &messageTemplate)
{
    return DocumentVariableService::unknownVariables(messageTemplate.body);
}

std::optional<Lesson> suggestMessageLesson(const TutorWorkspace &workspace, const Student &student,
                                           const QDateTime &now)
{
    QList<Lesson> lessons;
    for (const Lesson &lesson : workspace.lessons()) {
        if (lesson.studentId == student.id)
            lessons.append(lesson);
    }
    if (lessons.isEmpty())
        return std::nullopt;
    // Sorting by start keeps ties in workspace order, so the loop below returns the earliest
    // upcoming lesson; a lesson starting exactly at now counts as upcoming.
    std::stable_sort(lessons.begin(), lessons.end(),
                     [](const Lesson &a, const Lesson &b) { return a.startsAt < b.startsAt; });
    for (const Lesson &lesson : std::as_const(lessons)) {
        if (lesson.startsAt >= now)
            return lesson;
    }
    return lessons.back();
}

} // namespace kalinor

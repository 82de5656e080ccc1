#pragma once

#include "documents/tutor_profile.h"
#include "domain/clock.h"
#include "domain/tutor_workspace.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kalinor {

// What the template editor is given.
struct MessageTemplateEditorInputs
{
    // Stores the template (a new one or an edit); an Error it raises is shown and keeps the
    // dialog open.
    std::function<void(const MessageTemplate &)> save;
    TutorProfile profile;
    std::shared_ptr<const TutorWorkspace> workspace; // the students and lessons to preview with
    std::shared_ptr<const Clock> clock;
    std::optional<MessageTemplate> messageTemplate; // none: a new template
};

// The dialog "Новый шаблон" / "Редактировать шаблон": name and body with their checks, the
// student and lesson to check the text on (or the sample values without students), the variable
// picker that inserts at the cursor, and the live preview; the tools stand beside the fields from
// 900 wide, below them otherwise. Yields true when saved.
// Object names: "message-template-editor", "message-template-name", "message-template-body",
// "message-template-student", "message-template-lesson", "message-template-demo" (the note
// without students), "message-template-preview" (its text "message-template-preview-text"),
// "message-template-variables" (the picker; its chips "message-variable-<name without braces>"),
// "message-template-error" (a refused save), "message-template-save", "message-template-cancel".
QCoro::Task<bool> showMessageTemplateEditorDialog(QWidget *parent,
                                                  MessageTemplateEditorInputs inputs);

} // namespace kalinor

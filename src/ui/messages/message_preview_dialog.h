#pragma once

#include "documents/tutor_profile.h"
#include "domain/clock.h"
#include "domain/tutor_workspace.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QWidget;

namespace kalinor {

// What the message preview is given.
struct MessagePreviewInputs
{
    Student student;
    TutorProfile profile;
    std::shared_ptr<const TutorWorkspace> workspace; // its templates, students and lessons
    std::shared_ptr<const Clock> clock;
    bool allowStudentSelection = false;
    std::optional<Homework> homework; // fixed for the whole dialog
    std::optional<MessageTemplate> initialTemplate; // else the snapshot's first template
    std::optional<Lesson> lesson;
};

// The dialog "Предпросмотр сообщения": the student (when selection is allowed), the template and
// the lesson to fill it with, the recipient ("Ученик" or "Контактное лицо") with their name and
// contact, unknown variables in the error colour, and the ready text the tutor may edit. The
// buttons copy the contact, copy the text and hand the text to the desktop's mail program
// ("Отправить"); unknown variables block copying the text and sending. Without any template it
// shows "Шаблоны отсутствуют" instead. Completes when it closes.
// Object names: "message-preview-dialog", "message-preview-student", "message-preview-template",
// "message-preview-lesson", "message-preview-recipient" (the segmented choice),
// "message-preview-contact" (the name and contact line), "message-preview-unknown",
// "message-preview-text", "message-preview-copy-contact", "message-preview-copy-text",
// "message-preview-send", "message-preview-close"; "message-templates-missing-dialog" with
// "message-templates-missing-ok".
QCoro::Task<> showMessagePreviewDialog(QWidget *parent, MessagePreviewInputs inputs);

} // namespace kalinor

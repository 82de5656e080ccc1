#pragma once

#include "documents/tutor_profile.h"
#include "domain/clock.h"
#include "domain/tutor_workspace.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace kalinor {

// The store operations the templates page calls; an Error they raise is shown by the page.
struct MessageTemplateOperations
{
    std::function<void(const MessageTemplate &)> save;
    std::function<void(const QString &templateId)> remove;
};

// The page "Шаблоны сообщений": the snapshot's templates (name, body on two lines, and
// "Предпросмотр", "Редактировать" and, for templates other than the six defaults, "Удалить"
// after a confirmation), "Создать шаблон" in its header, and "Предпросмотр на данных ученика".
// It follows showWorkspace in place, keeping its scroll position.
// Object names: "message-templates-page", "message-templates-create", "message-templates-empty",
// "message-templates-list" (the card of the templates), "message-templates-preview" (the button
// below the list), and per template "message-template-<id>" with "message-template-preview-<id>",
// "message-template-edit-<id>", "message-template-delete-<id>"; the confirmation
// "message-template-delete-confirmation".
class MessageTemplatesPage : public QWidget
{
    Q_OBJECT

public:
    MessageTemplatesPage(MessageTemplateOperations operations, std::shared_ptr<const Clock> clock,
                         QWidget *parent = nullptr);
    ~MessageTemplatesPage() override;

    // The templates and students to show, and the tutor's details for the previews.
    void showWorkspace(std::shared_ptr<const TutorWorkspace> workspace, TutorProfile profile);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor

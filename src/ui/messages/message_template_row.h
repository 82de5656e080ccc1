#pragma once

#include "domain/tutor_models.h"

#include <QWidget>

#include <functional>

class QBoxLayout;

namespace kalinor {

// What the buttons of a template's row do; a row without `remove` offers no "Удалить".
struct MessageTemplateRowActions
{
    std::function<void()> preview; // none: "Предпросмотр" is shown disabled
    std::function<void()> edit;
    std::function<void()> remove;
};

// One template of the templates page: a chat icon, the name, the body cut to two lines, and the
// buttons "Предпросмотр", "Редактировать" and "Удалить". From 640 wide the buttons stand at the
// right end of the row; narrower they go below the text.
// Object names: "message-template-<id>", "message-template-preview-<id>",
// "message-template-edit-<id>", "message-template-delete-<id>".
class MessageTemplateRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int actionsBesideTextWidth = 640;

    MessageTemplateRow(const MessageTemplate &messageTemplate, MessageTemplateRowActions actions,
                       QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_row;
};

} // namespace kalinor

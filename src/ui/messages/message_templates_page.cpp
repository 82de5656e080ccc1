#include "message_templates_page.h"

namespace kalinor {

struct MessageTemplatesPage::Parts
{
    MessageTemplateOperations operations;
};

MessageTemplatesPage::MessageTemplatesPage(MessageTemplateOperations operations,
                                           std::shared_ptr<const Clock>, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    m_parts->operations = std::move(operations);
}

MessageTemplatesPage::~MessageTemplatesPage() = default;

void MessageTemplatesPage::showWorkspace(std::shared_ptr<const TutorWorkspace>, TutorProfile)
{ }

} // namespace kalinor

#include "message_template_editor.h"

namespace kalinor {

QCoro::Task<bool> showMessageTemplateEditorDialog(QWidget *, MessageTemplateEditorInputs)
{
    co_return false;
}

} // namespace kalinor

#include "template_manager_dialog.h"

namespace kalinor {

QCoro::Task<> showDocumentTemplateManagerDialog(QWidget *, DocumentInputs)
{
    co_return;
}

} // namespace kalinor

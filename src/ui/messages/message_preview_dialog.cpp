#include "message_preview_dialog.h"

namespace kalinor {

QCoro::Task<> showMessagePreviewDialog(QWidget *, MessagePreviewInputs)
{
    co_return;
}

} // namespace kalinor

#include "docx_preview_dialog.h"

namespace kalinor {

QCoro::Task<bool> showDocumentPreviewDialog(QWidget *, DocxPreviewInputs)
{
    co_return false;
}

} // namespace kalinor

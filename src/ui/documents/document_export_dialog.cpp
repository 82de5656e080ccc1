#include "document_export_dialog.h"

namespace kalinor {

QCoro::Task<> showDocumentExportDialog(QWidget *, DocumentExportInputs)
{
    co_return;
}

} // namespace kalinor

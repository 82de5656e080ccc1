#include "cloud_dialogs.h"

namespace kalinor {

QCoro::Task<> showCloudDialog(QWidget *, ExchangeController &, RestoreConfirmation)
{
    co_return; // placeholder, replaced by the dialogs
}

} // namespace kalinor

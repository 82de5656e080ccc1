#pragma once

#include "exchange/backup_format.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace kalinor {

// Shows what a backup holds and asks before anything is replaced; yields true only for
// "Восстановить". Without a visible window it yields false and shows nothing.
QCoro::Task<bool> confirmRestore(QWidget *window, BackupPreview preview);

} // namespace kalinor

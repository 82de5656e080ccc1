#include "restore_confirmation.h"

#include "ui/kit/confirmation_dialog.h"

#include <QWidget>

#include <utility>

namespace kalinor {

QCoro::Task<bool> confirmRestore(QWidget *window, BackupPreview preview)
{
    if (!window || !window->isVisible())
        co_return false;
    // Built before it is awaited: a temporary inside the co_await would be destroyed twice by
    // g++ 12.
    QCoro::Task<bool> asking = confirmAction(window, QStringLiteral("restore-confirmation"),
                                             QStringLiteral("Проверенная резервная копия"),
                                             preview.description(), QStringLiteral("Восстановить"));
    co_return co_await std::move(asking);
}

} // namespace kalinor

#include "ui/kit/dialog_run.h"

#include <QDialog>
#include <QPointer>

#include <QCoro/QCoroSignal>

namespace kalinor {

QCoro::Task<int> runDialog(QDialog *dialog)
{
    QPointer<QDialog> shown = dialog;
    shown->open();
    const int result = co_await qCoro(shown.data(), &QDialog::finished);
    if (!shown)
        co_return QDialog::Rejected;
    // Resumed from inside the dialog's own signal: it may only go once that has returned.
    shown->deleteLater();
    co_return result;
}

QCoro::Task<> runUntilClosed(QDialog *dialog)
{
    co_await runDialog(dialog);
}

} // namespace kalinor

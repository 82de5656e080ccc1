#pragma once

#include <QCoro/QCoroTask>

class QDialog;

namespace kalinor {

// Opens `dialog` window-modal and completes with its result once it closes (QDialog::Rejected
// when it went without closing); the dialog is deleted then.
QCoro::Task<int> runDialog(QDialog *dialog);
// The same for a dialog whose result does not matter.
QCoro::Task<> runUntilClosed(QDialog *dialog);

} // namespace kalinor

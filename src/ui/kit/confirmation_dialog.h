#pragma once

#include <QString>

#include <QCoro/QCoroTask>

class QWidget;

namespace kalinor {

// Asks a yes-or-no question in a small dialog: the title, the explanation, "Отмена" and the
// button `confirmText`. Yields true only when that button is pressed.
// Object names: `name` for the dialog, `name` + "-text", `name` + "-cancel" and
// `name` + "-confirm".
QCoro::Task<bool> confirmAction(QWidget *parent, QString name, QString title, QString text,
                                QString confirmText);

} // namespace kalinor

/*
 * Builds a yes-or-no dialog on a DialogFrame, opens it and suspends the coroutine until the dialog
 * finishes. The dialog is held through a QPointer, which goes null if the dialog is destroyed
 * while the coroutine waits, so it is checked before deleteLater.
 */
#include "confirmation_dialog.h"

#include "buttons.h"
#include "dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace kalinor {

QCoro::Task<bool> confirmAction(QWidget *parent, QString name, QString title, QString text,
                                QString confirmText)
{
    QPointer<DialogFrame> dialog = new DialogFrame(title, 480, parent);
    dialog->setObjectName(name);
    auto *label = new QLabel(text, dialog);
    label->setObjectName(name + QStringLiteral("-text"));
    label->setWordWrap(true);
    dialog->body()->addWidget(label);
    auto *cancel = textButton(QStringLiteral("Отмена"), {}, dialog);
    cancel->setObjectName(name + QStringLiteral("-cancel"));
    // Cancel does not become the dialog's default button when it takes the focus.
    cancel->setAutoDefault(false);
    auto *confirm = filledButton(confirmText, {}, dialog);
    confirm->setObjectName(name + QStringLiteral("-confirm"));
    dialog->footer()->addWidget(cancel);
    dialog->footer()->addWidget(confirm);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    // Nothing to type here: the keyboard starts on the answer that changes nothing.
    cancel->setFocus(Qt::OtherFocusReason);
    // open() returns at once. The coroutine resumes when finished fires: Accepted from the confirm
    // button, Rejected from cancel or the frame's close button.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

} // namespace kalinor

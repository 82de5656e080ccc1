#include "restore_confirmation.h"

#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

namespace kalinor {

QCoro::Task<bool> confirmRestore(QWidget *window, BackupPreview preview)
{
    if (!window || !window->isVisible())
        co_return false;
    QPointer<DialogFrame> dialog =
        new DialogFrame(QStringLiteral("Проверенная резервная копия"), 480, window);
    dialog->setObjectName(QStringLiteral("restore-confirmation"));
    auto *text = new QLabel(preview.description(), dialog);
    text->setWordWrap(true);
    text->setObjectName(QStringLiteral("restore-description"));
    dialog->body()->addWidget(text);
    auto *cancel = textButton(QStringLiteral("Отмена"), {}, dialog);
    cancel->setObjectName(QStringLiteral("restore-cancel"));
    auto *restore = filledButton(QStringLiteral("Восстановить"), {}, dialog);
    restore->setObjectName(QStringLiteral("restore-confirm"));
    dialog->footer()->addWidget(cancel);
    dialog->footer()->addWidget(restore);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(restore, &QPushButton::clicked, dialog, &QDialog::accept);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}

} // namespace kalinor

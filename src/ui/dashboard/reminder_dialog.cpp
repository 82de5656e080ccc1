/*
 * Builds the new-reminder form and runs it as an awaitable dialog. Saving first checks that the
 * title is not blank. It then calls the stored save action with the title and due texts exactly as
 * typed. An Error from that action is shown in the error label and the dialog stays open; on
 * success the dialog is accepted. showAddReminderDialog connects the action to the controller,
 * opens the dialog, waits for finished and then schedules its deletion.
 */
#include "reminder_dialog.h"

#include "domain/errors.h"
#include "store/workspace_controller.h"
#include "ui/kit/buttons.h"
#include "ui/kit/form_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <utility>

namespace kalinor {

ReminderDialog::ReminderDialog(SaveAction save, QWidget *parent)
    : DialogFrame(QStringLiteral("Новое напоминание"), 420, parent)
    , m_save(std::move(save))
    , m_title(new TextField(QStringLiteral("Что сделать"), {}, {}, this))
    , m_due(new TextField(QStringLiteral("Когда"), QStringLiteral("сегодня, завтра, 19:00"), {},
                          this))
    , m_error(new QLabel(this))
{
    setObjectName(QStringLiteral("reminder-dialog"));
    m_title->edit()->setObjectName(QStringLiteral("reminder-title"));
    m_due->edit()->setObjectName(QStringLiteral("reminder-due"));
    // The due field starts filled, so saving without touching it passes "сегодня" as the due
    // label.
    m_due->setText(QStringLiteral("сегодня"));
    m_error->setObjectName(QStringLiteral("reminder-error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    // Hidden until a save raises an Error; nothing in this dialog hides it again once shown.
    m_error->hide();
    body()->addWidget(m_title);
    body()->addWidget(m_due);
    body()->addWidget(m_error);

    auto *cancel = textButton(QStringLiteral("Отмена"), {}, this);
    cancel->setObjectName(QStringLiteral("reminder-cancel"));
    // Cancel never becomes the default button when it gets the focus, so Enter keeps triggering
    // save.
    cancel->setAutoDefault(false);
    auto *saveButton = filledButton(QStringLiteral("Сохранить"), {}, this);
    saveButton->setObjectName(QStringLiteral("reminder-save"));
    saveButton->setDefault(true);
    footer()->addWidget(cancel);
    footer()->addWidget(saveButton);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &ReminderDialog::submit);
    // A fixed error goes as soon as the text is typed again.
    connect(m_title->edit(), &QLineEdit::textEdited, this, [this] { m_title->setError({}); });
    m_title->edit()->setFocus();
}

bool ReminderDialog::validate()
{
    // A title of only spaces counts as missing, but the text handed to the save action is not
    // trimmed.
    const bool valid = !m_title->text().trimmed().isEmpty();
    m_title->setError(valid ? QString() : QStringLiteral("Введите текст"));
    return valid;
}

void ReminderDialog::submit()
{
    if (!validate())
        return;
    try {
        // With no save action set, the form simply accepts.
        if (m_save)
            m_save(m_title->text(), m_due->text());
    } catch (const Error &error) {
        m_error->setText(error.message());
        m_error->show();
        return;
    }
    accept();
}

QCoro::Task<> showAddReminderDialog(QWidget *parent, WorkspaceController &controller)
{
    // The QPointer turns null if the dialog is destroyed with its parent while awaiting, so it is
    // checked before deleteLater. The lambda holds the controller by reference, so the controller
    // must outlive the dialog.
    QPointer<ReminderDialog> dialog = new ReminderDialog(
        [&controller](const QString &title, const QString &dueLabel) {
            controller.addReminder(title, dueLabel);
        },
        parent);
    dialog->open();
    co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
}

} // namespace kalinor

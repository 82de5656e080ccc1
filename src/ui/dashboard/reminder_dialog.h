#pragma once

#include "ui/kit/dialog_frame.h"

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;

namespace kalinor {

class TextField;
class WorkspaceController;

// The form of a new reminder: what to do (required) and when, as free text such as "сегодня" or
// "19:00". "Сохранить" hands both texts to `save` as typed and closes the dialog; an error that
// `save` raises is shown in the dialog, which stays open.
// Object names: "reminder-title" and "reminder-due" (the line edits), "reminder-error",
// "reminder-save", "reminder-cancel".
class ReminderDialog : public DialogFrame
{
    Q_OBJECT

public:
    using SaveAction = std::function<void(const QString &title, const QString &dueLabel)>;

    explicit ReminderDialog(SaveAction save, QWidget *parent = nullptr);

    // Marks a missing text ("Введите текст"); true when the form can be saved.
    bool validate();

private:
    void submit();

    SaveAction m_save;
    TextField *m_title;
    TextField *m_due;
    QLabel *m_error;
};

// Shows the new-reminder dialog over `parent` and completes when it closes; saving goes through
// the controller's addReminder.
QCoro::Task<> showAddReminderDialog(QWidget *parent, WorkspaceController &controller);

} // namespace kalinor

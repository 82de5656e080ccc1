#pragma once

#include "ui/kit/dialog_frame.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;

namespace kalinor {

class DateButton;

// The frame of a student's small forms (homework, a lesson package): the student form's size, an
// error line over "Отмена" and "Сохранить", and date buttons reading "Срок: 19.12.2026".
// A subclass adds its fields and calls finish(). "Сохранить" runs validate() and, when it passes,
// store(), which hands the values to the caller's operation: an error that operation raises is
// shown over the buttons and the dialog stays open with its values; otherwise the dialog closes.
class SmallFormDialog : public DialogFrame
{
public:
    // Object names: `names` with "-dialog", "-error", "-cancel" and "-save".
    SmallFormDialog(const QString &title, const QString &names, QWidget *parent);

protected:
    // Shows the error of every field that is not filled in right; true when there is none.
    virtual bool validate() = 0;
    // Calls the caller's operation with the values; raises kalinor::Error on refusal.
    virtual void store() = 0;

    // A date button within 01.01.2020 … 01.01.2035 with the icon `icon`, reading
    // "`label`: DD.MM.YYYY"; screen readers hear the same.
    DateButton *dateButton(const QString &label, const QString &icon, QDate date, const char *name);
    // Adds the error line and the buttons; Tab goes through `fields`, then the buttons.
    void finish(const QList<QWidget *> &fields);
    // Once a save was refused for the fields, every edit checks them again.
    void recheck();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void save();

    QString m_names;
    QHash<QObject *, QWidget *> m_nextAfterLine;
    bool m_showErrors = false;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_save;
};

// Opens `dialog` and completes when it closes; the dialog is deleted then.
QCoro::Task<> runSmallForm(SmallFormDialog *dialog);

} // namespace kalinor

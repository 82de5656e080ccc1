#pragma once

#include "domain/tutor_models.h"
#include "ui/kit/lazy_column.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace kalinor {

// What the reminder list does with a click.
struct ReminderActions
{
    std::function<void(const QString &reminderId, bool done)> setDone;
    std::function<void(const QString &reminderId)> archive;
    std::function<void()> add;
};

// The dashboard's reminders in their stored order, one ReminderTile each, of which only those
// near the view are built (a LazyColumn); or, when there are none, a card "Напоминаний пока нет"
// with a button that adds the first one. A new snapshot updates the built tiles in place.
// Object names: "dashboard-reminders-empty" with "dashboard-add-first-reminder", and the tiles'.
class ReminderList : public QWidget, private LazyColumnSource
{
    Q_OBJECT

public:
    // `before` is the control the keyboard reaches just before the first tile; it also takes
    // the focus when the last tile goes while it has it.
    ReminderList(ReminderActions actions, QWidget *before, QWidget *parent = nullptr);

    // The reminders in the order shown (the snapshot's). Returns whether the list's height
    // changed.
    bool showReminders(const QList<Reminder> &reminders);
    // Puts the list's controls after `before` in the keyboard's order again.
    void setTabPredecessor(QWidget *before);
    LazyColumn *column() const { return m_column; }

private:
    QWidget *createRow() override;
    void bindRow(QWidget *row, qsizetype index) override;
    void unbindRow(QWidget *row) override;

    ReminderActions m_actions;
    QList<Reminder> m_reminders; // shares the snapshot's list: no reminder is copied
    QVBoxLayout *m_layout;
    LazyColumn *m_column;
    QPointer<QWidget> m_before;
    QWidget *m_empty = nullptr;
    QWidget *m_addFirst = nullptr;
};

} // namespace kalinor

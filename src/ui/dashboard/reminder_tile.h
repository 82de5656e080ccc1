#pragma once

#include "domain/tutor_models.h"
#include "ui/kit/info_card.h"

class QToolButton;

namespace kalinor {

class CheckBox;
class Chip;
class ElidedLabel;

// One reminder: a check box for its done flag, the title (bold, or struck through and muted when
// done; one line, shortened with "…" when long, the whole of it in the tooltip), the due label
// as a chip and the archive button. The tile is reused: setReminder() puts another reminder, or
// the same one changed, on it and touches only what differs. The check box is named by the
// title for screen readers; the archive button by its action, described by the title.
// Object names: "reminder-tile-<id>" with "reminder-done-<id>" (check box),
// "reminder-title-<id>", "reminder-due-<id>" and "reminder-archive-<id>".
class ReminderTile : public InfoCard
{
    Q_OBJECT

public:
    explicit ReminderTile(QWidget *parent = nullptr);

    void setReminder(const Reminder &reminder);
    // Shows nothing and drops the names, while the tile waits to be reused.
    void clear();
    const QString &reminderId() const { return m_id; }

Q_SIGNALS:
    void doneClicked(const QString &reminderId, bool done);
    void archiveClicked(const QString &reminderId);

private:
    void setNames(const QString &id);

    QString m_id;
    std::optional<bool> m_done;
    CheckBox *m_check;
    ElidedLabel *m_title;
    Chip *m_due;
    QToolButton *m_archive;
};

} // namespace kalinor

/*
 * Shows one reminder as a reusable row. setReminder compares each incoming field with what the
 * tile already shows and changes only what differs. The check box and archive button emit signals
 * with the id held at click time. clear empties that id and the object names while the tile waits
 * to be rebound.
 */
#include "reminder_tile.h"

#include "ui/kit/buttons.h"
#include "ui/kit/check_box.h"
#include "ui/kit/chip.h"
#include "ui/kit/elided_label.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

namespace kalinor {

ReminderTile::ReminderTile(QWidget *parent)
    : InfoCard(10, parent)
    , m_check(new CheckBox({}, this))
    , m_title(new ElidedLabel({}, this))
    , m_due(new Chip({}, Chip::Tone::neutral, this))
    , m_archive(
          iconButton(QStringLiteral("archive"), QStringLiteral("Архивировать напоминание"), this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(m_check);
    row->addWidget(m_title, 1);
    row->addWidget(m_due);
    row->addWidget(m_archive);
    connect(m_check, &CheckBox::clicked, this,
            [this](bool checked) { Q_EMIT doneClicked(m_id, checked); });
    connect(m_archive, &QToolButton::clicked, this, [this] { Q_EMIT archiveClicked(m_id); });
}

void ReminderTile::setNames(const QString &id)
{
    const auto name = [&id](const char *prefix) {
        // An empty id gives empty names rather than bare prefixes. Example: id "42" names the
        // check box "reminder-done-42".
        return id.isEmpty() ? QString() : QLatin1StringView(prefix) + id;
    };
    setObjectName(name("reminder-tile-"));
    m_check->setObjectName(name("reminder-done-"));
    m_title->setObjectName(name("reminder-title-"));
    m_due->setObjectName(name("reminder-due-"));
    m_archive->setObjectName(name("reminder-archive-"));
}

void ReminderTile::setReminder(const Reminder &reminder)
{
    if (m_id != reminder.id) {
        m_id = reminder.id;
        setNames(m_id);
    }
    // The check state is set on every call, since a click may already have changed it while the
    // stored flag is unchanged.
    m_check->setChecked(reminder.isDone);
    if (m_title->fullText() != reminder.title) {
        m_title->setFullText(reminder.title);
        // The accessible name and description follow the title, so they change only when the title
        // does.
        m_check->setAccessibleName(reminder.title);
        m_archive->setAccessibleDescription(reminder.title);
    }
    // m_done starts empty, so the first binding always applies the role, strike-out and chip tone,
    // even for a reminder that is not done.
    if (m_done != reminder.isDone) {
        m_done = reminder.isDone;
        m_title->setProperty("role",
                             reminder.isDone ? QStringLiteral("muted") : QStringLiteral("strong"));
        // A polished label takes its new role's look now; one not polished yet takes it when it
        // first shows, keeping the font set here.
        if (m_title->testAttribute(Qt::WA_WState_Polished)) {
            m_title->style()->unpolish(m_title);
            m_title->style()->polish(m_title);
        }
        // Strike-out is set on the label's font after polishing, so the restyling above does not
        // drop it.
        QFont font = m_title->font();
        font.setStrikeOut(reminder.isDone);
        m_title->setFont(font);
        m_due->setTone(reminder.isDone ? Chip::Tone::muted : Chip::Tone::neutral);
    }
    // The chip's text is touched only when the due label differs.
    if (m_due->text() != reminder.dueLabel)
        m_due->setText(reminder.dueLabel);
}

void ReminderTile::clear()
{
    m_id.clear();
    setNames({});
}

} // namespace kalinor

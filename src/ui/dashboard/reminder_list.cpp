/*
 * Shows reminders through a LazyColumn, which asks this list, as its source, to create, bind and
 * unbind tile rows by index into the stored snapshot. showReminders stores the snapshot, gives the
 * column the reminder ids as keys, and adds or removes the empty-state card. That card sits in the
 * layout between the column and the trailing stretch. Tile clicks and the add button go to the
 * ReminderActions callbacks. The keyboard order runs from `before` into the column, or into the
 * add button.
 */
#include "reminder_list.h"

#include "reminder_tile.h"
#include "ui/kit/buttons.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

QWidget *emptyRemindersCard(QPushButton *add)
{
    auto *card = new InfoCard(18);
    card->setObjectName(QStringLiteral("dashboard-reminders-empty"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto *icon = new QLabel(card);
    icon->setPixmap(materialPixmap(QStringLiteral("notifications"), Theme::palette().primary, 28));
    icon->setFixedSize(28, 28);
    row->addWidget(icon);
    auto *title = new QLabel(QStringLiteral("Напоминаний пока нет"), card);
    title->setProperty("role", QStringLiteral("strong"));
    title->setWordWrap(true);
    row->addWidget(title, 1);
    row->addWidget(add);
    return card;
}

} // namespace

ReminderList::ReminderList(ReminderActions actions, QWidget *before, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_layout(new QVBoxLayout(this))
    , m_column(new LazyColumn(*this, InfoCard::spacingFor(10), this))
    , m_before(before)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_column);
    m_layout->addStretch(1); // room left over while a change settles goes below the list
    m_column->setTabPredecessor(before);
    m_column->setFocusFallback(before);
}

bool ReminderList::showReminders(const QList<Reminder> &reminders)
{
    // The height counts as changed when the count differs or the card appears or goes. Example:
    // two reminders replaced by two others gives false; three reminders replaced by none gives
    // true.
    const bool emptyCardComesOrGoes = (m_empty != nullptr) != reminders.isEmpty();
    const bool resized = reminders.size() != m_reminders.size() || emptyCardComesOrGoes;
    // The snapshot is stored before setKeys, because bindRow reads m_reminders by index for
    // whatever rows the column binds.
    m_reminders = reminders;
    QStringList keys;
    keys.reserve(reminders.size());
    for (const Reminder &reminder : reminders)
        keys.append(reminder.id);
    m_column->setKeys(keys);

    if (reminders.isEmpty() && !m_empty) {
        auto *add = filledButton(QStringLiteral("Добавить"), QStringLiteral("add_alert"));
        add->setObjectName(QStringLiteral("dashboard-add-first-reminder"));
        connect(add, &QPushButton::clicked, this, [this] { m_actions.add(); });
        m_empty = emptyRemindersCard(add);
        m_addFirst = add;
        // Index 1 puts the card after the column and before the stretch added in the constructor.
        m_layout->insertWidget(1, m_empty);
        if (m_before)
            QWidget::setTabOrder(m_before, add);
    } else if (!reminders.isEmpty() && m_empty) {
        // The card may hold the click that led here: it leaves the page at once and goes later.
        if (m_empty->isAncestorOf(QApplication::focusWidget()) && m_before)
            m_before->setFocus(Qt::OtherFocusReason);
        // The card is taken out of the layout and hidden now, then unparented and deleted later,
        // as the comment above explains.
        m_layout->removeWidget(m_empty);
        m_empty->hide();
        m_empty->setParent(nullptr);
        m_empty->deleteLater();
        m_empty = nullptr;
        m_addFirst = nullptr;
    }
    // Compares only sizes and the card, so changed titles or a reordering with the same count
    // report false.
    return resized;
}

void ReminderList::setTabPredecessor(QWidget *before)
{
    m_column->setTabPredecessor(before);
    // The add button exists only while the empty card is shown, so otherwise only the column is
    // reordered.
    if (m_addFirst)
        QWidget::setTabOrder(before, m_addFirst);
}

QWidget *ReminderList::createRow()
{
    // Signals are connected once per tile. The id in each signal is the one of whatever reminder
    // the tile shows at click time.
    auto *tile = new ReminderTile;
    connect(tile, &ReminderTile::doneClicked, this,
            [this](const QString &id, bool done) { m_actions.setDone(id, done); });
    connect(tile, &ReminderTile::archiveClicked, this,
            [this](const QString &id) { m_actions.archive(id); });
    return tile;
}

void ReminderList::bindRow(QWidget *row, qsizetype index)
{
    // The static_cast holds because createRow only ever makes ReminderTiles. The index must be
    // within the snapshot set by showReminders.
    static_cast<ReminderTile *>(row)->setReminder(m_reminders[index]);
}

void ReminderList::unbindRow(QWidget *row)
{
    // Unbound rows lose their id and names, so a stale tile never carries another reminder's
    // object names.
    static_cast<ReminderTile *>(row)->clear();
}

} // namespace kalinor

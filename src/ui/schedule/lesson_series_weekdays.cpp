/*
 * Builds the weekday picker of a lesson series: seven chips and seven hidden time cards, kept in
 * arrays indexed by weekday minus one. A chip click goes through toggle, which adds or removes the
 * weekday in m_weekdays, mirrors that on the chip's checked state and the card's visibility, shows
 * the "Выберите дни и время" label only while the list is empty, and emits changed. Time edits
 * emit changed directly, and the caller reads weekdays() and time() after each change.
 */
#include "lesson_series_weekdays.h"

#include "domain/formatters.h"
#include "ui/kit/filter_chip.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/theme.h"
#include "ui/kit/time_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalinor {

namespace { } // namespace

LessonSeriesWeekdays::LessonSeriesWeekdays(QWidget *parent)
    : QWidget(parent)
    , m_none(roleLabel(QStringLiteral("Выберите дни и время"), "subtitle", this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    column->addWidget(roleLabel(QStringLiteral("Дни и время"), "strong", this));
    auto *chips = new FlowRow(8, 8, this);
    for (int weekday = 1; weekday <= 7; ++weekday) {
        QPushButton *chip = filterChip(shortWeekdayName(weekday), chips);
        chip->setObjectName(QStringLiteral("weekday-%1").arg(weekday));
        connect(chip, &QPushButton::clicked, this, [this, weekday] { toggle(weekday); });
        chips->addWidget(chip);
        // Index weekday - 1 maps weekdays 1 to 7 onto array slots 0 to 6; time() and toggle() use
        // the same mapping, so they expect a weekday from 1 to 7.
        m_chips[weekday - 1] = chip;
    }
    column->addWidget(chips);
    column->addWidget(m_none);
    for (int weekday = 1; weekday <= 7; ++weekday) {
        auto *card = new InfoCard(12, this);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto *name = roleLabel(shortWeekdayName(weekday), "strong", card);
        name->setMinimumWidth(28);
        row->addWidget(name, 0, Qt::AlignVCenter);
        auto *time = new TimeField(QStringLiteral("Время"), card);
        time->edit()->setObjectName(QStringLiteral("weekday-%1-time").arg(weekday));
        time->edit()->setPlaceholderText(QStringLiteral("10:00"));
        // The time a weekday starts with; once typed, it stays while the weekday is off.
        time->setText(QStringLiteral("10:00"));
        connect(time, &TimeField::timeEdited, this, &LessonSeriesWeekdays::changed);
        row->addWidget(time, 1);
        // Cards are added hidden and in weekday order, so days switched on in any order still
        // appear Monday first.
        card->hide();
        column->addWidget(card);
        m_cards[weekday - 1] = card;
        m_times[weekday - 1] = time;
    }
}

std::optional<QTime> LessonSeriesWeekdays::time(int weekday) const
{
    return m_times[weekday - 1]->time();
}

void LessonSeriesWeekdays::toggle(int weekday)
{
    // Membership in m_weekdays, not the chip's own checked state, decides the new state;
    // setChecked below then keeps the chip in line with the list.
    const bool on = !m_weekdays.contains(weekday);
    if (on)
        m_weekdays.append(weekday);
    else
        m_weekdays.removeOne(weekday);
    m_chips[weekday - 1]->setChecked(on);
    m_cards[weekday - 1]->setVisible(on);
    m_none->setVisible(m_weekdays.isEmpty());
    Q_EMIT changed();
}

} // namespace kalinor

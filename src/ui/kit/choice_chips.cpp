#include "choice_chips.h"

#include "accessibility.h"
#include "filter_chip.h"
#include "icons.h"
#include "page_frame.h"
#include "theme.h"

#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace kalinor {

ChoiceChips::ChoiceChips(const QStringList &labels, QWidget *parent)
    : QWidget(parent)
    , m_row(new FlowRow(8, 8, this))
{
    // The chips are radio buttons to screen readers, like a segmented button's options.
    installKitAccessibility();
    const QString style = chipStyleSheet();
    for (int i = 0; i < labels.size(); ++i) {
        // Marked before it has a text: a screen reader listening already asks about it then.
        auto *chip = new QPushButton(m_row);
        chip->setProperty("segment", true);
        chip->setText(labels[i]);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(style);
        chip->setIconSize(QSize(18, 18));
        // The chip stays as the owner set it until the owner says otherwise. A toggle is what a
        // click, the keyboard and assistive technology (which toggles a checkable button without
        // clicking it) all do.
        connect(chip, &QPushButton::toggled, this, [this, i] {
            if (m_settingChecks)
                return;
            setChecks();
            Q_EMIT chipClicked(i);
        });
        m_row->addWidget(chip);
        m_chips.append(chip);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_row);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ChoiceChips::setCurrentIndex(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    const QIcon check = materialIcon(QStringLiteral("check"), Theme::palette().primary, 18);
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setIcon(i == index ? check : QIcon());
    setChecks();
}

void ChoiceChips::setChecks()
{
    const QScopedValueRollback setting(m_settingChecks, true);
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(i == m_current);
}

int ChoiceChips::heightForWidth(int width) const
{
    return m_row->heightForWidth(width);
}

} // namespace kalinor

#include "segmented_button.h"

#include "accessibility.h"
#include "theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>

namespace kalinor {

SegmentedButton::SegmentedButton(const QStringList &options, QWidget *parent)
    : QWidget(parent)
    , m_group(new QButtonGroup(this))
{
    // The options are radio buttons to screen readers (the "segment" property below).
    installKitAccessibility();
    const ThemePalette &theme = Theme::palette();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < options.size(); ++i) {
        // Marked before it has a text: a screen reader listening already asks about it then.
        auto *button = new QPushButton(this);
        button->setProperty("segment", true);
        button->setText(options[i]);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        const QString corners = i == 0
            ? QStringLiteral("border-top-left-radius: 18px; border-bottom-left-radius: 18px;")
            : QString();
        const QString last = i == options.size() - 1
            ? QStringLiteral("border-top-right-radius: 18px; border-bottom-right-radius: 18px;")
            : QString();
        button->setStyleSheet(
            // As high as every other button (40), with the same keyboard ring.
            QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 0; padding: 0 16px; "
                           "min-height: 38px; max-height: 38px; background: transparent; %2 %3 }"
                           "QPushButton:checked { background: %4; font-weight: 700; }"
                           "QPushButton:focus { border: 2px solid %6; padding: 0 15px; "
                           "min-height: 36px; max-height: 36px; }"
                           "QPushButton:disabled { color: %5; }")
                .arg(theme.outline.name(), corners, last,
                     withAlpha(theme.primary, 0.16).name(QColor::HexArgb),
                     withAlpha(theme.onSurface, 0.38).name(QColor::HexArgb), theme.primary.name()));
        m_group->addButton(button, i);
        row->addWidget(button);
        m_options.append(button);
    }
    if (!m_options.isEmpty())
        m_options.front()->setChecked(true);
    // A click, the keyboard and assistive technology (which toggles a checkable button without
    // clicking it) all check an option.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked && !m_settingIndex)
            Q_EMIT currentIndexChanged(id);
    });
}

int SegmentedButton::currentIndex() const
{
    return m_group->checkedId();
}

void SegmentedButton::setCurrentIndex(int index)
{
    const QScopedValueRollback setting(m_settingIndex, true);
    if (index >= 0 && index < m_options.size())
        m_options[index]->setChecked(true);
}

void SegmentedButton::setOptionEnabled(int index, bool enabled)
{
    m_options[index]->setEnabled(enabled);
}

QPushButton *SegmentedButton::option(int index) const
{
    return m_options[index];
}

} // namespace kalinor

/*
 * Small builders shared by the profile's cards: a margin-free box layout installed on the card,
 * and a fixed-size label showing an icon pixmap tinted with the theme's primary colour.
 */
#include "student_profile_card_parts.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QLabel>

namespace kalinor {

QBoxLayout *cardLayout(QWidget *card, QBoxLayout::Direction direction, int spacing)
{
    auto *layout = new QBoxLayout(direction, card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel *cardIcon(const QString &icon, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(materialPixmap(icon, Theme::palette().primary, size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace kalinor

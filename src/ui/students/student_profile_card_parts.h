#pragma once

#include <QBoxLayout>
#include <QString>

class QLabel;
class QWidget;

namespace kalinor {

// What the profile's cards are built of.

// A box layout of `direction` for `card`, flush with the card's own padding, its items `spacing`
// apart.
QBoxLayout *cardLayout(QWidget *card, QBoxLayout::Direction direction, int spacing);

// An icon of the icon font in the primary colour, as a label of its size.
QLabel *cardIcon(const QString &icon, int size, QWidget *parent);

} // namespace kalinor

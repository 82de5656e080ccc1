#pragma once

#include <QList>

class QWidget;

namespace kalinor {

// The control that Tab reaches just before `container`'s own controls: the nearest widget
// before it in the keyboard's order that takes the focus by Tab and lies outside it; none when
// the container comes first.
QWidget *tabPredecessor(const QWidget *container);

// Takes a part off its view at once and deletes it later: it may be the sender of the click
// that led to its removal.
void discardLater(QWidget *part);

// Puts `stops` into the keyboard's order one after another, right after `after` (or, without
// it, after the first stop). Controls made after the others of a view would otherwise come last
// in the window.
void chainTabStops(QWidget *after, const QList<QWidget *> &stops);

} // namespace kalinor

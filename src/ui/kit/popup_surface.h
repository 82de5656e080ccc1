#pragma once

#include <QRect>
#include <QSize>

class QMouseEvent;
class QPainter;
class QWidget;

namespace kalinor {

// Where a popup of the `wanted` size goes for a control at `anchor` inside `bounds` (all in the
// same coordinates): under the control when it fits there; otherwise on the side with more room,
// its height cut to that room, so that the popup never leaves `bounds`. When neither side leaves
// `minimumHeight`, the popup keeps that height (or all of `bounds`) and covers the control
// instead. Its left edge follows the control and moves in to keep the popup inside.
QRect popupGeometry(const QRect &anchor, const QSize &wanted, const QRect &bounds,
                    int minimumHeight);

// The rectangle (global coordinates) a popup of `widget` must keep to: the outermost window the
// widget belongs to, a dialog's parent window included.
QRect popupBounds(const QWidget *widget);

// Paints the surface of a popup over all of `rect`, with a thin outline at its edge.
void paintPopupSurface(QPainter &painter, const QRect &rect);

// For a press that closes `popup`: when it falls on the control that opened it
// (`anchorRect`, global coordinates), the press is not passed on to the control, which would
// open the popup again at once.
void keepAnchorPressFromReopening(QWidget *popup, const QRect &anchorRect,
                                  const QMouseEvent *event);

} // namespace kalinor

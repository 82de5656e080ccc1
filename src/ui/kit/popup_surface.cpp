/*
 * Helpers shared by popups: where one goes, which area it must keep to, how its surface is
 * painted, and how the press that closes it is kept from opening it again.
 */
#include "popup_surface.h"

#include "theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kalinor {

namespace {

// Room kept free between a popup and its control, and between a popup and the window's edges.
constexpr int gap = 4;
constexpr int margin = 8;

} // namespace

QRect popupGeometry(const QRect &anchor, const QSize &wanted, const QRect &bounds,
                    int minimumHeight)
{
    // The usable band inside the margins: for bounds with top 0 and height 600, top is 8 and
    // bottom 592.
    const int top = bounds.top() + margin;
    const int bottom = bounds.top() + bounds.height() - margin; // exclusive
    const int anchorBottom = anchor.top() + anchor.height();
    // For a control from 100 to 130 in those bounds, roomBelow is 592 - 134 = 458 and roomAbove
    // 100 - 4 - 8 = 88.
    const int roomBelow = bottom - (anchorBottom + gap);
    const int roomAbove = anchor.top() - gap - top;

    // No wider than the bounds inside the margins, and never negative.
    const int width = std::max(0, std::min(wanted.width(), bounds.width() - 2 * margin));
    // The inner max keeps the upper limit of the clamp no lower than the lower one when the popup
    // fills the width.
    const int x = std::clamp(
        anchor.left(), bounds.left() + margin,
        std::max(bounds.left() + margin, bounds.left() + bounds.width() - margin - width));

    int height = wanted.height();
    int y = anchorBottom + gap;
    if (height <= roomBelow)
        return {x, y, width, height};
    const int room = std::max(roomBelow, roomAbove);
    // Cut to fit one side only while that side still leaves min(height, minimumHeight).
    if (room >= std::min(height, minimumHeight)) {
        height = std::min(height, room);
        // Above, the popup's bottom edge sits gap above the control.
        y = roomBelow >= roomAbove ? anchorBottom + gap : anchor.top() - gap - height;
        return {x, y, width, height};
    }
    // Too little room on either side: the popup covers its control, inside the window.
    height = std::min(std::max(minimumHeight, std::min(height, room)), bottom - top);
    // Starting under the control, moved up as far as needed to end inside the band.
    y = std::clamp(anchorBottom + gap, top, std::max(top, bottom - height));
    return {x, y, width, height};
}

QRect popupBounds(const QWidget *widget)
{
    const QWidget *outer = widget->window();
    // A dialog's window() is the dialog itself; climbing through each parent window ends at one
    // with no parent.
    while (outer->parentWidget())
        outer = outer->parentWidget()->window();
    // When that window is hidden, the screen's available area is used instead.
    return outer->isVisible() ? outer->geometry() : widget->screen()->availableGeometry();
}

void paintPopupSurface(QPainter &painter, const QRect &rect)
{
    const ThemePalette &theme = Theme::palette();
    painter.fillRect(rect, theme.surface);
    painter.setPen(theme.outline);
    painter.setBrush(Qt::NoBrush);
    // Shrunk by one at the right and bottom so the outline is drawn inside rect.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

void keepAnchorPressFromReopening(QWidget *popup, const QRect &anchorRect, const QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    // The press is outside the popup (in its coordinates) but on the control (in global ones); the
    // attribute keeps Qt from passing the press on to the control under it.
    if (!popup->rect().contains(event->position().toPoint()) && anchorRect.contains(global))
        popup->setAttribute(Qt::WA_NoMouseReplay);
}

} // namespace kalinor

/*
 * Takes its size hints from the layout the caller gives it and paints only a tint under the mouse
 * or while pressed and a focus ring; its content is the caller's widgets.
 */
#include "row_button.h"

#include "theme.h"

#include <QKeyEvent>
#include <QLayout>
#include <QPainter>

namespace kalinor {

namespace {

constexpr qreal radius = 12;

} // namespace

RowButton::RowButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

QSize RowButton::sizeHint() const
{
    // Without a layout the button asks for no room at all.
    return layout() ? layout()->sizeHint() : QSize(0, 0);
}

QSize RowButton::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void RowButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !event->isAutoRepeat()) {
        click();
        return;
    }
    // Space and the other keys are handled by the button base.
    QAbstractButton::keyPressEvent(event);
}

void RowButton::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one so the 2 pixel ring is not cut off at the widget's edges.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        // A press tints more strongly (12 %) than hovering (6 %).
        painter.setBrush(withAlpha(theme.primary, isDown() ? 0.12 : 0.06));
        painter.drawRoundedRect(box, radius, radius);
    }
    // The ring shows for any focus, a click's included.
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.primary, 2));
        painter.drawRoundedRect(box, radius, radius);
    }
}

} // namespace kalinor

/*
 * Paints one navigation destination and handles its keys and focus. The owner sets its shape and
 * selection; both only repaint, and setSelected also tells assistive technology that the selected
 * state changed. paintEvent draws the pill behind the icon (filled when selected, tinted under the
 * mouse or while pressed), a focus ring only for focus that did not come from the mouse, then the
 * icon and label laid out by the shape. The arrow keys move the focus among the NavigationItems
 * that share the same parent, wrapping at both ends.
 */
#include "navigation_item.h"

#include "accessibility.h"
#include "icons.h"
#include "theme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QPainter>

namespace kalinor {

NavigationItem::NavigationItem(QString label, QString icon, QWidget *parent)
    : QAbstractButton(parent)
    , m_label(std::move(label))
    , m_icon(std::move(icon))
{
    installKitAccessibility();
    // The label is also the accessible name and the tooltip, so a compact item whose label is
    // hidden still has a name.
    setText(m_label);
    setAccessibleName(m_label);
    setToolTip(m_label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Without this attribute the widget gets no repaint when the mouse enters or leaves, and the
    // hover tint would not show.
    setAttribute(Qt::WA_Hover);
}

void NavigationItem::setShape(Shape shape)
{
    if (m_shape == shape)
        return;
    m_shape = shape;
    // The size hint depends on the shape, so the layout is told to ask again.
    updateGeometry();
    update();
}

void NavigationItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
    // Only the selected flag is marked in the event: it reports that this state changed, not its
    // new value.
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QSize NavigationItem::sizeHint() const
{
    // Beside matches the extended rail (220 by 56); the other shape is 80 by 64.
    return m_shape == Shape::beside ? QSize(220, 56) : QSize(80, 64);
}

void NavigationItem::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor iconColor = m_selected ? theme.railIconSelected : theme.railIconUnselected;
    // Beside, the pill is inset 12 at each side and 4 at top and bottom: a 220 by 56 item gets a
    // 196 by 48 pill at (12, 4). Otherwise the pill is 56 by 32, centred across the item, 6 from
    // its top.
    const QRectF indicator = m_shape == Shape::beside ? QRectF(12, 4, width() - 24, height() - 8)
                                                      : QRectF(width() / 2.0 - 28, 6, 56, 32);
    // Half the height as radius makes the pill's ends fully round.
    const qreal radius = indicator.height() / 2;
    painter.setPen(Qt::NoPen);
    if (m_selected) {
        painter.setBrush(theme.railIndicator);
        painter.drawRoundedRect(indicator, radius, radius);
    } else if (underMouse() || isDown()) {
        // A press tints more strongly (12 %) than hovering (6 %).
        painter.setBrush(withAlpha(theme.onSurface, isDown() ? 0.12 : 0.06));
        painter.drawRoundedRect(indicator, radius, radius);
    }
    if (m_focusRing) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.primary, 2));
        // The ring lies 2 pixels outside the pill, with its radius grown to match.
        painter.drawRoundedRect(indicator.adjusted(-2, -2, 2, 2), radius + 2, radius + 2);
    }

    if (m_shape == Shape::beside) {
        // A 24 pixel icon 16 in from the pill's left, centred vertically; the label starts 52 in,
        // to the right of the icon.
        painter.drawPixmap(int(indicator.left()) + 16, int(indicator.center().y()) - 12,
                           materialPixmap(m_icon, iconColor, 24));
        painter.setPen(m_selected ? theme.onSurface : theme.onSurfaceVariant);
        painter.setFont(Theme::font(10.5, m_selected ? QFont::Bold : QFont::Medium));
        painter.drawText(indicator.adjusted(52, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         m_label);
        return;
    }
    // A 22 pixel icon, centred in the pill.
    painter.drawPixmap(int(indicator.center().x()) - 11, int(indicator.center().y()) - 11,
                       materialPixmap(m_icon, iconColor, 22));
    if (m_selected) {
        painter.setPen(theme.onSurface);
        painter.setFont(Theme::font(8.5, QFont::Bold));
        // The label goes in an 18 high strip 2 below the pill, only while the item is selected.
        painter.drawText(QRectF(0, indicator.bottom() + 2, width(), 18),
                         Qt::AlignHCenter | Qt::AlignTop, m_label);
    }
}

void NavigationItem::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // click() emits clicked, as a mouse click does, so the owner hears of it the same way.
        click();
        return;
    case Qt::Key_Up:
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Right: {
        // Along the navigation, from one end round to the other.
        const bool forward = event->key() == Qt::Key_Down || event->key() == Qt::Key_Right;
        const QList<NavigationItem *> items =
            parentWidget()->findChildren<NavigationItem *>(Qt::FindDirectChildrenOnly);
        const qsizetype at = items.indexOf(this);
        if (at >= 0 && !items.isEmpty()) {
            // Backwards adds size - 1 rather than subtracting 1, which keeps the remainder from
            // going negative: with 4 items, backwards from 0 gives (0 + 3) % 4 = 3, and forwards
            // from 3 gives 0.
            const qsizetype next = (at + (forward ? 1 : items.size() - 1)) % items.size();
            // A non-mouse reason, so the item that gets the focus shows its ring.
            items[next]->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    default:
        // Space and every other key are handled by the button base.
        QAbstractButton::keyPressEvent(event);
    }
}

void NavigationItem::focusInEvent(QFocusEvent *event)
{
    // The ring marks keyboard focus; a click shows the selection instead.
    m_focusRing = event->reason() != Qt::MouseFocusReason;
    QAbstractButton::focusInEvent(event);
    update();
}

void NavigationItem::focusOutEvent(QFocusEvent *event)
{
    m_focusRing = false;
    QAbstractButton::focusOutEvent(event);
    update();
}

} // namespace kalinor

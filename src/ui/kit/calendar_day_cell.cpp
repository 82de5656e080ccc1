/*
 * Paints one day of a month grid from a CalendarCellLook and turns its arrow keys into step
 * requests for the grid. setLook stores the look and repaints only when it differs; paintEvent
 * then draws a background tinted by selection, press or hover, a focus or error border, the day
 * number, as many text lines as fit and a row of warning or error icons below them.
 */
#include "calendar_day_cell.h"

#include "icons.h"
#include "theme.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace kalinor {

namespace {

constexpr qreal radius = 10;
constexpr int padding = 6;
constexpr int markSize = 14; // the icons under the lines

} // namespace

CalendarDayCell::CalendarDayCell(QWidget *parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void CalendarDayCell::setLook(const CalendarCellLook &look)
{
    // Equal looks skip the repaint, so refreshing every cell redraws only the ones that changed.
    if (look == m_look)
        return;
    m_look = look;
    setText(QString::number(look.day));
    setAccessibleName(look.label);
    update();
}

void CalendarDayCell::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        Q_EMIT stepRequested(-1, 0);
        return;
    case Qt::Key_Right:
        Q_EMIT stepRequested(1, 0);
        return;
    case Qt::Key_Up:
        Q_EMIT stepRequested(0, -1);
        return;
    case Qt::Key_Down:
        Q_EMIT stepRequested(0, 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Holding Enter clicks once, not once per auto-repeat.
        if (!event->isAutoRepeat())
            click();
        return;
    default:
        // Space and other keys keep QAbstractButton's handling, so Space still presses the cell.
        QAbstractButton::keyPressEvent(event);
    }
}

void CalendarDayCell::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);

    // Selection wins over press, press over hover; days outside the month get no base fill.
    QColor fill = m_look.inMonth ? withAlpha(theme.onSurface, 0.035) : Qt::transparent;
    if (m_look.selected)
        fill = withAlpha(theme.primary, 0.16);
    else if (isDown())
        fill = withAlpha(theme.primary, 0.12);
    else if (underMouse())
        fill = withAlpha(theme.primary, 0.07);
    painter.setBrush(fill);
    // The focus ring takes the pen over the error border, which is then redrawn inside the ring
    // below.
    if (hasFocus())
        painter.setPen(QPen(theme.primary, 2));
    else if (m_look.errorBorder)
        painter.setPen(QPen(theme.error, 1.5));
    else
        painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(box, radius, radius);
    if (hasFocus() && m_look.errorBorder) {
        // The focus ring outside, the overlap's border still inside it.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.error, 1.5));
        painter.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), radius - 2, radius - 2);
    }

    const QColor dimmed = withAlpha(theme.onSurface, 0.38);
    QFont number = Theme::font(10, m_look.selected ? QFont::Bold : QFont::Medium);
    painter.setFont(number);
    painter.setPen(m_look.inMonth ? (m_look.selected ? theme.primary : theme.onSurface) : dimmed);
    const int lineHeight = QFontMetrics(number).height();
    const int inner = width() - 2 * padding;
    int y = padding;
    painter.drawText(QRect(padding, y, inner, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    y += lineHeight + 1;

    const QFont small = Theme::font(8);
    const QFontMetrics smallMetrics(small);
    painter.setFont(small);
    // Lines stop at the first one that would reach past two pixels above the bottom; each is
    // elided to the inner width.
    for (const CalendarCellLook::Mark &line : m_look.lines) {
        if (y + smallMetrics.height() > height() - 2)
            break;
        painter.setPen(line.error ? theme.error
                                  : (m_look.inMonth ? theme.onSurfaceVariant : dimmed));
        painter.drawText(QRect(padding, y, inner, smallMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         smallMetrics.elidedText(line.text, Qt::ElideRight, inner));
        y += smallMetrics.height();
    }
    int x = padding;
    // Icons go left to right on the row after the last drawn line and stop when the next would
    // overflow either edge.
    for (const CalendarCellLook::Mark &icon : m_look.icons) {
        if (x + markSize > width() - 2 || y + markSize > height() - 2)
            break;
        painter.drawPixmap(
            x, y + 1,
            materialPixmap(icon.text, icon.error ? theme.error : theme.warning, markSize));
        x += markSize + 2;
    }
}

} // namespace kalinor

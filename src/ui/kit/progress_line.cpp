/*
 * Holds a share held to 0...1 and a colour, repaints only when either changes, and paints the
 * track, then the filled part over it.
 */
#include "progress_line.h"

#include "theme.h"

#include <QAccessible>
#include <QPainter>

#include <algorithm>

namespace kalinor {

ProgressLine::ProgressLine(QWidget *parent)
    : QWidget(parent)
    , m_color(Theme::palette().secondary)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProgressLine::setValue(double value)
{
    // An unchanged value returns before the description or the repaint.
    const double held = std::clamp(value, 0.0, 1.0);
    if (held == m_value)
        return;
    m_value = held;
    // For example 0.456 becomes "46 %".
    setAccessibleDescription(QStringLiteral("%1 %").arg(qRound(m_value * 100)));
    update();
}

void ProgressLine::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ProgressLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    // Half the height (3) rounds the ends fully.
    const qreal radius = track.height() / 2;
    // The track is tinted more strongly in a dark theme.
    painter.setBrush(withAlpha(Theme::palette().onSurface, Theme::palette().dark ? 0.16 : 0.08));
    painter.drawRoundedRect(track, radius, radius);
    if (m_value <= 0)
        return;
    QRectF filled = track;
    // At least as wide as it is high, so a small share still shows a round dot: at width 120, 0.01
    // would give 1.2 and becomes 6.
    filled.setWidth(std::max(track.height(), track.width() * m_value));
    painter.setBrush(m_color);
    painter.drawRoundedRect(filled, radius, radius);
}

} // namespace kalinor

/*
 * Paints a Material check box on a QAbstractButton made checkable, so toggling and Space come from
 * the base class. The box sits centred in a 40 px round target at the left, with a state layer and
 * focus ring drawn on that circle, and the text follows, elided to the width left.
 */
#include "check_box.h"

#include "theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int target = 40; // the round area the box sits in, the size of its state layer
constexpr int box = 18;
constexpr int textGap = 4;

} // namespace

CheckBox::CheckBox(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize CheckBox::sizeHint() const
{
    const QFontMetrics metrics(Theme::font(10));
    // Text adds the gap, its advance and four spare pixels; with no text only the target's width
    // remains.
    const int textWidth = text().isEmpty() ? 0 : textGap + metrics.horizontalAdvance(text()) + 4;
    return {target + textWidth, std::max(target, metrics.height())};
}

QSize CheckBox::minimumSizeHint() const
{
    // The width can shrink to the target alone, because paintEvent elides the text.
    return {target, sizeHint().height()};
}

void CheckBox::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.38);

    const QPointF centre(target / 2.0, height() / 2.0);
    const QColor tone = isChecked() ? theme.primary : theme.onSurface;
    painter.setPen(Qt::NoPen);
    // Press and focus share the 0.12 layer, hover alone gets 0.08; a disabled box shows none.
    if (isEnabled() && (isDown() || hasFocus() || underMouse())) {
        painter.setBrush(withAlpha(tone, isDown() || hasFocus() ? 0.12 : 0.08));
        painter.drawEllipse(centre, target / 2.0, target / 2.0);
    }
    if (hasFocus()) {
        painter.setPen(QPen(theme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by one so the 2 px pen stays inside the target circle.
        painter.drawEllipse(centre, target / 2.0 - 1, target / 2.0 - 1);
    }

    const QRectF square(centre.x() - box / 2.0, centre.y() - box / 2.0, box, box);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.primary);
        painter.drawRoundedRect(square, 2, 2);
        QPainterPath tick;
        // The tick's points are offsets inside the 18 px square.
        tick.moveTo(square.topLeft() + QPointF(4, 9.5));
        tick.lineTo(square.topLeft() + QPointF(7.5, 13));
        tick.lineTo(square.topLeft() + QPointF(14, 5.5));
        painter.setPen(QPen(theme.onPrimary, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    } else {
        painter.setPen(QPen(theme.onSurfaceVariant, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 2 px pen so the outline's outer edge matches the filled box's 18 px
        // square.
        painter.drawRoundedRect(square.adjusted(1, 1, -1, -1), 2, 2);
    }

    if (!text().isEmpty()) {
        const QFont font = Theme::font(10);
        const QRect area(target + textGap, 0, width() - target - textGap, height());
        painter.setFont(font);
        painter.setPen(theme.onSurface);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(text(), Qt::ElideRight, area.width()));
    }
}

} // namespace kalinor

/*
 * Draws a checkable switch by hand: a wrapped label and optional supporting text on the left, a
 * rounded track with a thumb on the right, and a focus ring around the track. Layout uses
 * height-for-width. textHeights measures both texts wrapped to the width left beside the track,
 * and heightForWidth, the size hints and paintEvent all take their numbers from it, so measuring
 * and drawing agree.
 */
#include "switch_toggle.h"

#include "theme.h"

#include <QPainter>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int trackWidth = 52;
constexpr int trackHeight = 32;
constexpr int ringRoom = 4; // around the track, for the keyboard's ring
constexpr int textGap = 16;
constexpr int lineGap = 2;

QFont labelFont()
{
    return Theme::font(10);
}

QFont supportingFont()
{
    return Theme::font(9);
}

int wrappedHeight(const QFont &font, const QString &text, int width)
{
    // Empty text takes no height, so textHeights adds no line gap for absent supporting text.
    if (text.isEmpty())
        return 0;
    // The very tall rectangle keeps the wrapped text from being cut. A width of at least 1 keeps
    // the measurement from working with zero width.
    return QFontMetrics(font)
        .boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text)
        .height();
}

int textWidthIn(int width)
{
    // For a width of 300, this leaves 300-52-8-16=224 for text. It is never negative.
    return std::max(0, width - trackWidth - 2 * ringRoom - textGap);
}

} // namespace

SwitchToggle::SwitchToggle(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(text);
    setCheckable(true);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // This flag makes layouts ask heightForWidth for the width they actually give.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void SwitchToggle::setSupportingText(const QString &text)
{
    m_supporting = text;
    // The supporting text doubles as the accessible description. The height may change with it,
    // hence updateGeometry.
    setAccessibleDescription(text);
    updateGeometry();
    update();
}

SwitchToggle::TextHeights SwitchToggle::textHeights(int width) const
{
    TextHeights heights;
    const int available = textWidthIn(width);
    heights.label = wrappedHeight(labelFont(), text(), available);
    heights.supporting = wrappedHeight(supportingFont(), m_supporting, available);
    // A label 20 high with supporting text 16 high totals 20+2+16=38; without supporting text the
    // total is 20.
    heights.total = heights.label + (heights.supporting > 0 ? lineGap + heights.supporting : 0);
    return heights;
}

QSize SwitchToggle::sizeHint() const
{
    // The unwrapped width of the longer text means nothing wraps at the hinted width.
    const int textWidth = std::max(QFontMetrics(labelFont()).horizontalAdvance(text()),
                                   QFontMetrics(supportingFont()).horizontalAdvance(m_supporting));
    const int width = textWidth + textGap + trackWidth + 2 * ringRoom;
    return {width, heightForWidth(width)};
}

QSize SwitchToggle::minimumSizeHint() const
{
    // Keeping 80 for text gives 80+16+52+8=156.
    const int width = 80 + textGap + trackWidth + 2 * ringRoom;
    return {width, heightForWidth(width)};
}

int SwitchToggle::heightForWidth(int width) const
{
    // The height is at least the track plus its ring room (40), or the wrapped text plus 8 if that
    // is taller.
    return std::max(trackHeight + 2 * ringRoom, textHeights(width).total + 8);
}

void SwitchToggle::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.38);

    const TextHeights heights = textHeights(width());
    const int textWidth = textWidthIn(width());
    // The block of text is centred vertically as a whole.
    int top = (height() - heights.total) / 2;
    painter.setFont(labelFont());
    painter.setPen(theme.onSurface);
    painter.drawText(QRect(0, top, textWidth, heights.label), Qt::TextWordWrap, text());
    if (heights.supporting > 0) {
        top += heights.label + lineGap;
        painter.setFont(supportingFont());
        painter.setPen(withAlpha(theme.onSurface, 0.62));
        painter.drawText(QRect(0, top, textWidth, heights.supporting), Qt::TextWordWrap,
                         m_supporting);
    }

    const bool on = isChecked();
    // The track is right-aligned, leaving ringRoom free for the focus ring, and is centred
    // vertically.
    const QRectF track(width() - ringRoom - trackWidth, (height() - trackHeight) / 2.0, trackWidth,
                       trackHeight);
    const qreal radius = trackHeight / 2.0;
    if (on) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(theme.primary);
        painter.drawRoundedRect(track, radius, radius);
    } else {
        painter.setPen(QPen(theme.onSurfaceVariant, 2));
        painter.setBrush(withAlpha(theme.onSurface, 0.06));
        // The 2-pixel outline is inset by 1 so its stroke stays inside the track.
        painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }

    // The thumb's centre sits one radius in from the end of the track that matches the state.
    const QPointF thumb(on ? track.right() - radius : track.left() + radius, track.center().y());
    if (isEnabled() && (isDown() || underMouse())) {
        painter.setPen(Qt::NoPen);
        // The halo is stronger while pressed than while only hovered.
        painter.setBrush(withAlpha(on ? theme.primary : theme.onSurface, isDown() ? 0.12 : 0.08));
        painter.drawEllipse(thumb, 20, 20);
    }
    // The thumb's radius is 14 while pressed, 12 when on and 8 when off.
    const qreal thumbRadius = isDown() ? 14 : on ? 12 : 8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? theme.onPrimary : theme.onSurfaceVariant);
    painter.drawEllipse(thumb, thumbRadius, thumbRadius);

    if (hasFocus()) {
        painter.setPen(QPen(theme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring extends 3 outside the track, inside the ringRoom of 4.
        const QRectF ring = track.adjusted(-3, -3, 3, 3);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

} // namespace kalinor

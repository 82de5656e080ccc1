/*
 * Draws a fixed-size button showing a variable's name in the accent colour, followed by " · " and
 * its value in a quieter colour. sizeHint() measures both parts in their fonts and caps the width
 * at maximumWidth. paintEvent() gives the name its full width first and the value whatever room is
 * left, cutting either one with "…" only when it does not fit. Return or Enter clicks it.
 */
#include "variable_chip.h"

#include "ui/kit/theme.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kalinor {

namespace {

constexpr int padding = 12;
constexpr int chipHeight = 32;
constexpr qreal radius = 8;
constexpr qreal points = 9;

const QString separator = QStringLiteral(" · ");

QFont nameFont()
{
    return Theme::font(points, QFont::Medium);
}

QFont valueFont()
{
    return Theme::font(points);
}

// The width `text` takes in `font`, rounded up so that it is never cut at that width.
int textWidthOf(const QFont &font, const QString &text)
{
    // For example, an advance of 41.3 px becomes 42, so text drawn at its own hint width never
    // counts as too wide.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
}

// Draws `text` in `area`, cut with "…" only when it is wider.
void drawFitting(QPainter &painter, const QRect &area, const QFont &font, const QColor &color,
                 const QString &text)
{
    painter.setFont(font);
    painter.setPen(color);
    const bool fits = textWidthOf(font, text) <= area.width();
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
                     fits ? text
                          : QFontMetrics(font).elidedText(text, Qt::ElideRight, area.width()));
}

} // namespace

VariableChip::VariableChip(const QString &variable, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_variable(variable)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(label);
    // text() holds the name, separator and value, but paintEvent() draws from m_variable and
    // m_value directly.
    setText(variable + separator);
}

void VariableChip::setValue(const QString &value)
{
    // Returns early so that an unchanged value causes no relayout or repaint.
    if (value == m_value)
        return;
    m_value = value;
    setText(m_variable + separator + value);
    // The width hint depends on the value, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize VariableChip::sizeHint() const
{
    const int textWidth =
        textWidthOf(nameFont(), m_variable) + textWidthOf(valueFont(), separator + m_value);
    // Example: a 50 px name plus a 120 px " · value" gives 24 + 170 = 194, and the result is the
    // smaller of that and maximumWidth.
    return {std::min(maximumWidth, 2 * padding + textWidth), chipHeight};
}

QSize VariableChip::minimumSizeHint() const
{
    // The same as the hint, so no layout squeezes a chip below its measured width.
    return sizeHint();
}

void VariableChip::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is ignored, so holding Enter clicks once rather than copying again and again.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void VariableChip::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1 px outline on whole pixels instead of blurring it across
    // two.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(isDown() ? withAlpha(theme.primary, 0.16)
                              : (underMouse() ? withAlpha(theme.primary, 0.08) : Qt::transparent));
    painter.setPen(hasFocus() ? QPen(theme.primary, 2) : QPen(theme.outline, 1));
    // The 2 px focus pen is inset another half pixel, so the wider stroke stays inside the widget.
    painter.drawRoundedRect(hasFocus() ? box.adjusted(0.5, 0.5, -0.5, -0.5) : box, radius, radius);

    // The name in the accent colour, the value after it in the quieter one; whatever does not
    // fit is cut at the end.
    const int room = width() - 2 * padding;
    // Example: width 180 leaves a room of 156. A 50 px name is drawn at x 12, and the value gets
    // 106 px starting at x 62.
    const int nameWidth = std::min(room, textWidthOf(nameFont(), m_variable));
    drawFitting(painter, QRect(padding, 0, nameWidth, height()), nameFont(), theme.primary,
                m_variable);
    // When the name takes all the room, the value part is not drawn at all.
    if (room > nameWidth)
        drawFitting(painter, QRect(padding + nameWidth, 0, room - nameWidth, height()), valueFont(),
                    theme.onSurfaceVariant, separator + m_value);
}

} // namespace kalinor

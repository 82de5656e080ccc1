/*
 * Paints a button-like block by hand: a rounded shape, filled or outlined, a primary tint while
 * hovered or pressed, a focus ring, then the text lines and the note. Each setter returns early
 * when nothing changed and otherwise asks for a repaint. setCut stretches the shape past the
 * widget's edges, so a clipped block shows no rounded end there.
 */
#include "time_block.h"

#include "theme.h"

#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

namespace kalinor {

namespace {

constexpr qreal radius = 8;
constexpr int padding = 6;

} // namespace

TimeBlock::TimeBlock(Kind kind, QWidget *parent)
    : QAbstractButton(parent)
    , m_kind(kind)
{
    // WA_Hover makes entering and leaving repaint, which the hover tint in paintEvent needs.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void TimeBlock::setFill(const QColor &fill)
{
    if (fill == m_fill)
        return;
    m_fill = fill;
    update();
}

void TimeBlock::setContent(const QString &text, const QString &note)
{
    if (text == this->text() && note == m_note)
        return;
    setText(text);
    m_note = note;
    QString name = text;
    // The lines read as one phrase plus the note: "A\nB" with note "C" becomes "A B, C".
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!note.isEmpty())
        name += QStringLiteral(", ") + note;
    setAccessibleName(name);
    update();
}

void TimeBlock::setCut(int above, int below)
{
    if (above == m_cutAbove && below == m_cutBelow)
        return;
    m_cutAbove = above;
    m_cutBelow = below;
    update();
}

void TimeBlock::keyPressEvent(QKeyEvent *event)
{
    // Enter and Return click just as Space does in QAbstractButton. Auto-repeats are ignored, so
    // holding the key clicks once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void TimeBlock::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // With cutAbove 10 on a 40-pixel block, the shape runs from -10 to 40, so its top corners fall
    // outside the widget. The 1-pixel inset keeps the 1- and 2-pixel pens inside.
    const QRectF shape =
        QRectF(0, -m_cutAbove, width(), height() + m_cutAbove + m_cutBelow).adjusted(1, 1, -1, -1);
    const bool outlined = m_kind == Kind::outlined;
    painter.setBrush(outlined ? QColor(Qt::transparent) : m_fill);
    painter.setPen(outlined ? QPen(theme.outline, 1) : Qt::NoPen);
    painter.drawRoundedRect(shape, radius, radius);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(theme.primary, isDown() ? 0.14 : 0.07));
        painter.drawRoundedRect(shape, radius, radius);
    }
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(theme.primary, 2));
        painter.drawRoundedRect(shape, radius, radius);
    }

    const QFont font = Theme::font(8, outlined ? QFont::Medium : QFont::Normal);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    const int inner = width() - 2 * padding;
    const int room = height() - 4;
    QStringList lines = text().split(QLatin1Char('\n'));
    // Lines that do not fit under each other share one.
    if (lines.size() * metrics.height() > room)
        lines = {lines.join(QLatin1Char(' '))};
    // A free stretch reads centred; a lesson from its top.
    int y = outlined ? std::max(2, (height() - metrics.height() * int(lines.size())) / 2) : 4;
    painter.setPen(outlined ? theme.primary : theme.onSurface);
    const Qt::Alignment align = (outlined ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    for (const QString &line : lines) {
        // Stops at the first line that would overrun the bottom edge.
        if (y + metrics.height() > height())
            break;
        painter.drawText(QRect(padding, y, inner, metrics.height()), align,
                         metrics.elidedText(line, Qt::ElideRight, inner));
        y += metrics.height();
    }
    // The note is drawn only when a whole line is left below the text.
    if (!m_note.isEmpty() && y + metrics.height() <= height()) {
        painter.setPen(theme.error);
        painter.drawText(QRect(padding, y, inner, metrics.height()), align,
                         metrics.elidedText(m_note, Qt::ElideRight, inner));
    }
}

} // namespace kalinor

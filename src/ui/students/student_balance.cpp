/*
 * Draws a student's balance as two lines, a caption over an amount, in a fixed-size widget sized
 * from its texts. setBalance picks the caption from the sign and formats the amount with money().
 * It stores them, and asks for a new layout and a repaint, only when either text changes.
 * paintEvent draws those stored texts, colouring the amount by the sign through amountColor().
 * heightHint is static, so other widgets can reserve the two-line height without an instance.
 */
#include "student_balance.h"

#include "domain/formatters.h"
#include "ui/kit/theme.h"

#include <QPainter>

#include <algorithm>

namespace kalinor {

namespace {

// Pixels between the caption line and the amount line; heightHint and paintEvent both add it, so
// the drawn lines match the hinted height.
constexpr int lineGap = 2;

QFont captionFont()
{
    return Theme::font(9);
}

QFont amountFont()
{
    return Theme::font(10.5, QFont::Bold);
}

} // namespace

StudentBalance::StudentBalance(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Fills the texts for zero at once, so sizeHint has something to measure before the first real
    // balance; m_caption starts empty, so this call never returns early.
    setBalance(0);
}

void StudentBalance::setBalance(qint64 balance)
{
    const QString caption = balance < 0 ? QStringLiteral("долг")
        : balance == 0                  ? QStringLiteral("нет долга")
                                        : QStringLiteral("предоплата");
    const QString amount = money(balance);
    // Compared by text: the caption already encodes the sign, so an unchanged pair means the kept
    // m_balance still gives the same colour.
    if (caption == m_caption && amount == m_amount)
        return;
    m_balance = balance;
    m_caption = caption;
    m_amount = amount;
    setAccessibleName(caption + QStringLiteral(": ") + amount);
    // The width hint follows the texts, so the layout must hear of it; update() alone would
    // repaint in the old room.
    updateGeometry();
    update();
}

void StudentBalance::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QColor StudentBalance::amountColor() const
{
    const ThemePalette &theme = Theme::palette();
    return m_balance < 0 ? theme.error : m_balance == 0 ? theme.muted : theme.success;
}

int StudentBalance::heightHint()
{
    // Independent of the texts: caption line, gap, amount line, so every balance is as high as any
    // other.
    return QFontMetrics(captionFont()).height() + lineGap + QFontMetrics(amountFont()).height();
}

QSize StudentBalance::sizeHint() const
{
    // The width is the wider of the two texts plus 2 pixels; the height does not depend on the
    // texts.
    return {std::max(QFontMetrics(captionFont()).horizontalAdvance(m_caption),
                     QFontMetrics(amountFont()).horizontalAdvance(m_amount))
                + 2,
            heightHint()};
}

void StudentBalance::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    // Only the horizontal part of the alignment is used; each line is centred vertically in its
    // own rectangle.
    const int horizontal = int(m_alignment & Qt::AlignHorizontal_Mask);
    const QFontMetrics captionMetrics(captionFont());
    // Centres the two lines in a taller widget; clamped at 0, so a widget shorter than heightHint
    // draws from its top and the amount line is cut at the bottom.
    const int top = std::max(0, (height() - heightHint()) / 2);
    painter.setFont(captionFont());
    painter.setPen(theme.onSurfaceVariant);
    painter.drawText(QRect(0, top, width(), captionMetrics.height()), horizontal | Qt::AlignVCenter,
                     m_caption);
    painter.setFont(amountFont());
    painter.setPen(amountColor());
    painter.drawText(QRect(0, top + captionMetrics.height() + lineGap, width(),
                           QFontMetrics(amountFont()).height()),
                     horizontal | Qt::AlignVCenter, m_amount);
}

} // namespace kalinor

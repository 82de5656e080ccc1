/*
 * Breaks the label's text into at most a set number of lines with QTextLayout, eliding the last
 * one, and paints those lines itself. visibleLines caches its result against width, text and font
 * so paintEvent and usedHeight can call it repeatedly; the size hints always reserve the full
 * number of lines.
 */
#include "clamped_label.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace kalinor {

ClampedLabel::ClampedLabel(int maximumLines, QWidget *parent)
    : QLabel(parent)
    , m_maximumLines(std::max(maximumLines, 1))
{
    // Ignored horizontally: the layout gives the width, and the text wraps to fit it.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ClampedLabel::setMaximumLines(int lines)
{
    lines = std::max(lines, 1);
    if (lines == m_maximumLines)
        return;
    m_maximumLines = lines;
    // Forces the next visibleLines call to break the text again, since the cache key leaves out
    // the line limit.
    m_linesWidth = -1;
    updateGeometry();
    update();
}

void ClampedLabel::setFullText(const QString &text)
{
    if (text == this->text())
        return;
    setText(text);
    setToolTip(text);
}

int ClampedLabel::heightOf(int lines, const QFont &font)
{
    return lines * QFontMetrics(font).lineSpacing();
}

QSize ClampedLabel::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()), heightOf(m_maximumLines, font())};
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {0, heightOf(m_maximumLines, font())};
}

QStringList ClampedLabel::visibleLines() const
{
    const int lineWidth = std::max(width(), 1);
    if (lineWidth == m_linesWidth && text() == m_linesText && font() == m_linesFont)
        return m_lines;
    m_linesWidth = lineWidth;
    m_linesText = text();
    m_linesFont = font();
    m_lines.clear();
    // Runs of whitespace and newlines collapse to single spaces before breaking.
    const QString shown = text().simplified();
    if (shown.isEmpty())
        return m_lines;
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    while (line.isValid()) {
        line.setLineWidth(lineWidth);
        const QTextLine next = layout.createLine();
        // When more text follows and this is the last permitted line, everything from here on is
        // elided into it; with a limit of 2, the second line gets the rest.
        if (next.isValid() && m_lines.size() + 1 == m_maximumLines) {
            // The last line shown takes the rest of the text, shortened.
            m_lines.append(
                fontMetrics().elidedText(shown.mid(line.textStart()), Qt::ElideRight, lineWidth));
            break;
        }
        m_lines.append(shown.mid(line.textStart(), line.textLength()).trimmed());
        line = next;
    }
    layout.endLayout();
    return m_lines;
}

int ClampedLabel::usedHeight() const
{
    return heightOf(int(visibleLines().size()), font());
}

void ClampedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics = fontMetrics();
    int y = metrics.ascent();
    for (const QString &line : visibleLines()) {
        painter.drawText(0, y, line);
        y += metrics.lineSpacing();
    }
}

} // namespace kalinor

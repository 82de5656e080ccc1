#include "growing_text_edit.h"

#include <QEvent>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace kalinor {

GrowingTextEdit::GrowingTextEdit(int minimumLines, int maximumLines, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_minimumLines(minimumLines)
    , m_maximumLines(maximumLines)
{
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fitHeight);
    fitHeight();
}

int GrowingTextEdit::heightForLines(int lines) const
{
    // The frame and padding of the style sheet lie between the widget and its viewport.
    const QMargins around = viewportMargins();
    const int frame = height() - contentsRect().height() + around.top() + around.bottom();
    // The edit keeps a margin above and below the text, and scrolls unless the last line clears
    // the lower one by a pixel.
    return frame + lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin()) + 1;
}

int GrowingTextEdit::visualLines() const
{
    // The edit lays out only the lines in view: the text is broken here at the viewport's width,
    // up to one line more than the field ever shows.
    const qreal width = viewport()->width() - 2 * document()->documentMargin();
    if (width <= 0)
        return m_minimumLines;
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && lines <= m_maximumLines;
         block = block.next()) {
        QTextLayout layout(block.text(), font());
        layout.setTextOption(document()->defaultTextOption());
        layout.beginLayout();
        int blockLines = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++blockLines;
        }
        layout.endLayout();
        lines += std::max(1, blockLines);
    }
    return lines;
}

void GrowingTextEdit::fitHeight()
{
    ensurePolished();
    const int height = heightForLines(std::clamp(visualLines(), m_minimumLines, m_maximumLines));
    if (height != this->height())
        setFixedHeight(height);
}

void GrowingTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    fitHeight(); // a new width wraps the text on more or fewer lines
}

void GrowingTextEdit::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        fitHeight();
}

} // namespace kalinor

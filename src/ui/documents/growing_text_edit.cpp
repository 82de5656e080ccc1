#include "growing_text_edit.h"

#include <QAbstractTextDocumentLayout>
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
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &GrowingTextEdit::fitHeight);
    fitHeight();
}

int GrowingTextEdit::heightForLines(int lines) const
{
    // The frame and padding of the style sheet lie between the widget and its viewport.
    const int frame = height() - viewport()->height();
    return frame + lines * fontMetrics().lineSpacing() + 2 * int(document()->documentMargin());
}

int GrowingTextEdit::visualLines() const
{
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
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

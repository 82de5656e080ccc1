#include "message_text_area.h"

#include "ui/kit/announcements.h"
#include "ui/kit/theme.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

// The box's border and padding above and below the text (as the style sheet draws them).
constexpr int boxFrame = 2 * 9;

} // namespace

MessageTextArea::MessageTextArea(const QString &label, int minimumLines, int maximumLines,
                                 QWidget *parent)
    : QWidget(parent)
    , m_edit(new QPlainTextEdit(this))
    , m_error(new QLabel(this))
    , m_minimumLines(minimumLines)
    , m_maximumLines(maximumLines)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QLabel(label, this);
    caption->setProperty("role", QStringLiteral("field-label"));
    caption->setBuddy(m_edit);
    column->addWidget(caption);
    m_edit->setAccessibleName(label);
    m_edit->setTabChangesFocus(true);
    m_edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_edit);
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);

    // The layout counts the lines as wrapped at the box's width.
    connect(m_edit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, &MessageTextArea::fitLines);
    fitLines();
}

QString MessageTextArea::text() const
{
    return m_edit->toPlainText();
}

void MessageTextArea::setText(const QString &text)
{
    m_edit->setPlainText(text);
    // Chips and typing go after what is there until the user puts the cursor elsewhere.
    m_edit->moveCursor(QTextCursor::End);
}

void MessageTextArea::setError(const QString &error)
{
    if (error == this->error())
        return;
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_edit->setStyleSheet(
        error.isEmpty()
            ? QString()
            : QStringLiteral("QPlainTextEdit { border: 2px solid %1; padding: 7px 9px; }")
                  .arg(Theme::palette().error.name()));
    announce(m_edit, error);
}

QString MessageTextArea::error() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void MessageTextArea::fitLines()
{
    // A plain text layout measures the document in lines.
    const int lines = std::clamp(int(m_edit->document()->documentLayout()->documentSize().height()),
                                 m_minimumLines, m_maximumLines);
    const int margin = int(m_edit->document()->documentMargin());
    const int height = lines * m_edit->fontMetrics().lineSpacing() + 2 * margin + boxFrame;
    if (height != m_edit->minimumHeight())
        m_edit->setFixedHeight(height);
}

} // namespace kalinor

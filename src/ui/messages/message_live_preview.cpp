/*
 * A framed card with a bold title and a plain-text, selectable label. showText puts either the
 * resolved text or the list of unknown variables into the label, and restyle paints the frame and
 * its labels from the theme palette according to m_unknown.
 */
#include "message_live_preview.h"

#include "ui/kit/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kalinor {

MessageLivePreview::MessageLivePreview(QWidget *parent)
    : QFrame(parent)
    , m_title(new QLabel(QStringLiteral("Живой предпросмотр"), this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("message-template-preview"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(8);
    m_title->setProperty("role", QStringLiteral("strong"));
    column->addWidget(m_title);
    m_text->setObjectName(QStringLiteral("message-template-preview-text"));
    m_text->setWordWrap(true);
    // Plain text, so tags or entities typed into a template show exactly as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFocusPolicy(Qt::ClickFocus);
    m_text->setAccessibleName(m_title->text());
    column->addWidget(m_text);
    // m_unknown starts false, so the card opens in the normal card colours.
    restyle();
}

void MessageLivePreview::showText(const QString &text, const DocumentVariableValues &values)
{
    const QStringList unknown = DocumentVariableService::unknownVariables(text);
    m_text->setText(unknown.isEmpty() ? DocumentVariableService::resolve(text, values)
                                      : QStringLiteral("Неизвестные переменные: ")
                            + unknown.join(QStringLiteral(", ")));
    // The style sheet is rebuilt only when the state flips between known and unknown, not on every
    // call such as each keystroke.
    if (m_unknown == !unknown.isEmpty())
        return;
    m_unknown = !unknown.isEmpty();
    restyle();
}

void MessageLivePreview::restyle()
{
    const ThemePalette &theme = Theme::palette();
    const QColor fill = m_unknown ? theme.errorContainer : theme.card;
    const QColor border = m_unknown ? theme.error : theme.cardBorder;
    const QColor ink = m_unknown ? theme.error : theme.onSurface;
    // Colours go in as #AARRGGBB so their alpha reaches the style sheet; the object-name selector
    // limits the rules to this card and the labels inside it.
    setStyleSheet(QStringLiteral("QFrame#message-template-preview { background: %1; "
                                 "border: 1px solid %2; border-radius: 16px; }"
                                 "QFrame#message-template-preview QLabel { color: %3; }")
                      .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb),
                           ink.name(QColor::HexArgb)));
}

} // namespace kalinor

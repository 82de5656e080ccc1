/*
 * Builds one template's row: an icon-and-text block that takes the spare width and a block of text
 * buttons, both in one box layout whose direction resizeEvent flips at actionsBesideTextWidth.
 * Each button is made by action, which binds an optional callback and disables the button when
 * that callback is empty.
 */
#include "message_template_row.h"

#include "ui/kit/buttons.h"
#include "ui/kit/clamped_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

#include <utility>

namespace kalinor {

namespace {

constexpr int iconSize = 24;

// Makes a text button named `name` that runs `run` on click; the template's name goes into the
// accessible description so screen readers can tell apart the same-labelled buttons of different
// rows.
QPushButton *action(const QString &text, const QString &name, const QString &templateName,
                    std::function<void()> run, QWidget *parent)
{
    auto *button = textButton(text, {}, parent);
    button->setObjectName(name);
    button->setAccessibleDescription(templateName);
    // An empty callback leaves the button disabled, so it stays visible but cannot be pressed.
    button->setEnabled(bool(run));
    QObject::connect(button, &QPushButton::clicked, button, [run = std::move(run)] { run(); });
    return button;
}

} // namespace

MessageTemplateRow::MessageTemplateRow(const MessageTemplate &messageTemplate,
                                       MessageTemplateRowActions actions, QWidget *parent)
    : QWidget(parent)
    , m_row(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    const QString &id = messageTemplate.id;
    setObjectName(QStringLiteral("message-template-") + id);
    m_row->setContentsMargins(0, 10, 0, 10);
    m_row->setSpacing(12);

    auto *main = new QHBoxLayout;
    main->setSpacing(14);
    auto *icon = new QLabel(this);
    icon->setPixmap(materialPixmap(QStringLiteral("chat"), Theme::palette().primary, iconSize));
    icon->setFixedSize(iconSize, iconSize);
    // Top-aligned so the icon stays level with the name when the name or body wraps to several
    // lines.
    main->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(messageTemplate.name, this);
    name->setObjectName(QStringLiteral("message-template-name-") + id);
    name->setProperty("role", QStringLiteral("strong"));
    name->setWordWrap(true);
    texts->addWidget(name);
    auto *body = new ClampedLabel(2, this);
    body->setObjectName(QStringLiteral("message-template-body-") + id);
    body->setProperty("role", QStringLiteral("subtitle"));
    body->setFullText(messageTemplate.body);
    texts->addWidget(body);
    // Stretch 1 lets the text take all the width the buttons leave over.
    main->addLayout(texts, 1);
    m_row->addLayout(main, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(action(QStringLiteral("Предпросмотр"),
                              QStringLiteral("message-template-preview-") + id,
                              messageTemplate.name, std::move(actions.preview), this));
    buttons->addWidget(action(QStringLiteral("Редактировать"),
                              QStringLiteral("message-template-edit-") + id, messageTemplate.name,
                              std::move(actions.edit), this));
    // Without a remove callback the delete button is left out altogether rather than shown
    // disabled.
    if (actions.remove) {
        buttons->addWidget(action(QStringLiteral("Удалить"),
                                  QStringLiteral("message-template-delete-") + id,
                                  messageTemplate.name, std::move(actions.remove), this));
    }
    m_row->addLayout(buttons);
    m_row->setAlignment(buttons, Qt::AlignRight | Qt::AlignVCenter);
}

void MessageTemplateRow::resizeEvent(QResizeEvent *event)
{
    // Side by side from 640 pixels wide: at 700 the buttons sit at the right end of the row, at
    // 600 the layout runs top to bottom and they go under the text.
    const QBoxLayout::Direction direction = event->size().width() >= actionsBesideTextWidth
        ? QBoxLayout::LeftToRight
        : QBoxLayout::TopToBottom;
    // Only a real change of direction is applied, so ordinary resizes do not touch the layout's
    // direction.
    if (m_row->direction() != direction)
        m_row->setDirection(direction);
    QWidget::resizeEvent(event);
}

} // namespace kalinor

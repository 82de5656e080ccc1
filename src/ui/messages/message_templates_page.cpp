/*
 * Shows the message templates as a card of rows plus a help card, rebuilt from scratch by
 * showWorkspace each time a snapshot arrives. Parts keeps the operations, clock, snapshot and
 * tutor profile that the row buttons and the create button read when clicked, and opens the
 * preview and editor dialogs from them. The constructor builds the page frame around a placeholder
 * and calls showWorkspace once with an empty workspace, so the empty text shows until the first
 * real snapshot; later calls swap the content in place and hand the keyboard focus back to the
 * control with the same object name.
 */
#include "message_templates_page.h"

#include "domain/errors.h"
#include "message_preview_dialog.h"
#include "message_template_editor.h"
#include "message_template_row.h"
#include "store/default_message_templates.h"
#include "ui/kit/buttons.h"
#include "ui/kit/confirmation_dialog.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/snack_bar.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace kalinor {

namespace {

constexpr int snackMs = 4000;
constexpr int emptyHeight = 320;
constexpr int cardSpacing = InfoCard::spacingFor(16);

QVBoxLayout *stack(QWidget *parent, int spacing)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Linear scan over the default templates; a template whose id matches one of them gets no delete
// button.
bool isDefaultTemplate(const QString &id)
{
    for (const MessageTemplate &messageTemplate : defaultMessageTemplates()) {
        if (messageTemplate.id == id)
            return true;
    }
    return false;
}

QWidget *emptyList()
{
    auto *text = new QLabel(QStringLiteral("Шаблоны отсутствуют. Создайте первый шаблон!"));
    text->setObjectName(QStringLiteral("message-templates-empty"));
    text->setProperty("role", QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // A fixed height gives the empty message a whole area of the page instead of a single text
    // line.
    text->setFixedHeight(emptyHeight);
    return text;
}

// Asks before deleting the template for good, then deletes it; an error of the store goes to a
// snack over the window, which outlives the page.
QCoro::Task<> deleteTemplate(QPointer<QWidget> window, std::function<void(const QString &)> remove,
                             MessageTemplate messageTemplate)
{
    const bool confirmed =
        co_await confirmAction(window, QStringLiteral("message-template-delete-confirmation"),
                               QStringLiteral("Удалить шаблон?"),
                               QStringLiteral("Вы действительно хотите удалить шаблон \"")
                                   + messageTemplate.name + QStringLiteral("\"?"),
                               QStringLiteral("Удалить"));
    // The window can close while the confirmation is open; the QPointer is then null and nothing
    // is removed.
    if (!confirmed || !window)
        co_return;
    try {
        remove(messageTemplate.id);
    } catch (const Error &error) {
        // An Error from the store is shown for four seconds; other exceptions are not caught here.
        SnackBar::show(window, error.message(), snackMs);
    }
}

} // namespace

struct MessageTemplatesPage::Parts
{
    MessageTemplateOperations operations;
    std::shared_ptr<const Clock> clock;
    // Starts as an empty workspace so the constructor's first showWorkspace call and any dialog
    // opened before a real snapshot have something to read.
    std::shared_ptr<const TutorWorkspace> workspace = std::make_shared<TutorWorkspace>();
    TutorProfile profile;
    QWidget *content = nullptr;

    void preview(QWidget *window, std::optional<MessageTemplate> start) const
    {
        MessagePreviewInputs inputs;
        // front() needs at least one student; both callers in this page only call preview when the
        // snapshot has students.
        inputs.student = workspace->students().front();
        inputs.profile = profile;
        inputs.workspace = workspace;
        inputs.clock = clock;
        inputs.allowStudentSelection = true;
        // None when opened from the help card's button rather than from a row.
        inputs.initialTemplate = std::move(start);
        showMessagePreviewDialog(window, std::move(inputs));
    }

    void edit(QWidget *window, std::optional<MessageTemplate> editing) const
    {
        MessageTemplateEditorInputs inputs;
        // The editor calls the store's save itself and shows its errors in the dialog.
        inputs.save = operations.save;
        inputs.profile = profile;
        inputs.workspace = workspace;
        inputs.clock = clock;
        inputs.messageTemplate = std::move(editing);
        showMessageTemplateEditorDialog(window, std::move(inputs));
    }
};

MessageTemplatesPage::MessageTemplatesPage(MessageTemplateOperations operations,
                                           std::shared_ptr<const Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    m_parts->operations = std::move(operations);
    // A null clock falls back to the system clock.
    m_parts->clock = clock ? std::move(clock) : systemClock();
    setObjectName(QStringLiteral("message-templates-page"));

    auto *create = filledButton(QStringLiteral("Создать шаблон"), QStringLiteral("add"));
    create->setObjectName(QStringLiteral("message-templates-create"));
    // No template given: the editor opens as a new one.
    connect(create, &QPushButton::clicked, this, [this] { m_parts->edit(window(), std::nullopt); });

    auto *body = new QWidget;
    m_parts->content = new QWidget(body);
    // content is a placeholder inside body; showWorkspace replaces it with each freshly built
    // content widget.
    stack(body, 0)->addWidget(m_parts->content);
    stack(this, 0)->addWidget(new PageFrame(QStringLiteral("Шаблоны сообщений"),
                                            QStringLiteral("Редактируйте тексты автоматических "
                                                           "рассылок."),
                                            {create}, body, this));
    showWorkspace(m_parts->workspace, {});
}

MessageTemplatesPage::~MessageTemplatesPage() = default;

void MessageTemplatesPage::showWorkspace(std::shared_ptr<const TutorWorkspace> workspace,
                                         TutorProfile profile)
{
    m_parts->workspace = std::move(workspace);
    m_parts->profile = std::move(profile);
    const TutorWorkspace &shown = *m_parts->workspace;
    const bool hasStudents = !shown.students().isEmpty();
    // The row callbacks capture this raw pointer; Parts is owned by the page and lives as long as
    // it does.
    const Parts *parts = m_parts.get();

    auto *content = new QWidget;
    QVBoxLayout *column = stack(content, cardSpacing);
    if (shown.messageTemplates().isEmpty()) {
        column->addWidget(emptyList());
    } else {
        auto *card = new InfoCard(16, content);
        card->setObjectName(QStringLiteral("message-templates-list"));
        QVBoxLayout *rows = stack(card, 0);
        for (const MessageTemplate &messageTemplate : shown.messageTemplates()) {
            // A divider goes before every row but the first: with three templates the card holds
            // row, divider, row, divider, row.
            if (rows->count() > 0) {
                auto *divider = new QFrame(card);
                divider->setProperty("role", QStringLiteral("hdivider"));
                rows->addWidget(divider);
            }
            MessageTemplateRowActions actions;
            // Preview needs a student to fill the variables, so without students the row's preview
            // button is disabled.
            if (hasStudents)
                actions.preview = [this, parts, messageTemplate] {
                    parts->preview(window(), messageTemplate);
                };
            actions.edit = [this, parts, messageTemplate] {
                parts->edit(window(), messageTemplate);
            };
            if (!isDefaultTemplate(messageTemplate.id))
                actions.remove = [this, parts, messageTemplate] {
                    deleteTemplate(window(), parts->operations.remove, messageTemplate);
                };
            rows->addWidget(new MessageTemplateRow(messageTemplate, std::move(actions), card));
        }
        column->addWidget(card);
    }

    auto *help = new InfoCard(16, content);
    QVBoxLayout *helpColumn = stack(help, 12);
    auto *helpText = new QLabel(
        QStringLiteral("Переменные сгруппированы и вставляются в редакторе шаблона."), help);
    helpText->setWordWrap(true);
    helpColumn->addWidget(helpText);
    if (hasStudents) {
        auto *preview = outlinedButton(QStringLiteral("Предпросмотр на данных ученика"),
                                       QStringLiteral("visibility"), help);
        preview->setObjectName(QStringLiteral("message-templates-preview"));
        connect(preview, &QPushButton::clicked, this,
                [this, parts] { parts->preview(window(), std::nullopt); });
        helpColumn->addWidget(preview, 0, Qt::AlignLeft);
    }
    column->addWidget(help);
    column->addStretch(1);

    // The control that had the focus gets it back in the new content when it is still there.
    QWidget *focused = QApplication::focusWidget();
    // Only a focused control inside the current content counts; its object name is the key for
    // finding its counterpart in the new content, so a control without a name loses the focus.
    const QString focusedName =
        focused && m_parts->content->isAncestorOf(focused) ? focused->objectName() : QString();
    replaceContent(m_parts->content, content);
    // Shown explicitly: it was built without a parent, and a widget added to an already visible
    // parent stays hidden until shown.
    content->show();
    if (!focusedName.isEmpty()) {
        if (QWidget *target = content->findChild<QWidget *>(focusedName))
            target->setFocus();
    }
}

} // namespace kalinor

#include "settings_page.h"

#include "settings_tiles.h"
#include "store/workspace_controller.h"
#include "ui/documents/document_inputs.h"
#include "ui/documents/template_manager_dialog.h"
#include "ui/documents/tutor_profile_dialog.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_errors.h"
#include "ui/kit/page_frame.h"
#include "ui/messages/message_templates_page.h"

#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

QString servicesSubtitle(const TutorWorkspace &workspace)
{
    const auto active =
        std::count_if(workspace.services().cbegin(), workspace.services().cend(),
                      [](const TeachingService &service) { return !service.isArchived; });
    return QString::number(active)
        + QStringLiteral(" активные услуги · длительность, ставка и архив");
}

} // namespace

struct SettingsPage::Parts
{
    SettingsInputs inputs;
    WorkspaceController &controller;
    std::shared_ptr<const Clock> clock;
    QStackedLayout *stack = nullptr;
    SettingsTile *services = nullptr;
    SettingsTile *tutor = nullptr;
    QWidget *messagesPlace = nullptr;
    MessageTemplatesPage *messages = nullptr;
};

SettingsPage::SettingsPage(SettingsInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>(Parts {inputs, *inputs.controller, inputs.documents.clock}))
{
    WorkspaceController &controller = *inputs.controller;
    std::function<void()> openServices = inputs.openServices;
    setObjectName(QStringLiteral("settings-page"));
    Parts &p = *m_parts;
    p.stack = new QStackedLayout(this);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(InfoCard::spacingFor(14));

    auto *practice = new SettingsSection(QStringLiteral("Практика"));
    p.services = practice->addTile(
        new SettingsTile(QStringLiteral("services"), QStringLiteral("school"),
                         QStringLiteral("Услуги и цены"), QString(), std::move(openServices)));
    column->addWidget(practice);

    QPointer<SettingsPage> self(this);
    auto *documents = new SettingsSection(QStringLiteral("Документы и сообщения"));
    documents->addTile(new SettingsTile(
        QStringLiteral("messages"), QStringLiteral("message"), QStringLiteral("Шаблоны сообщений"),
        QStringLiteral("Редактирование шаблонов напоминаний об оплате и занятиях."),
        [this] { openMessageTemplates(); }));
    documents->addTile(new SettingsTile(
        QStringLiteral("documents"), QStringLiteral("article"),
        QStringLiteral("Шаблоны документов"),
        QStringLiteral("DOCX: предпросмотр, переменные, копии и замена файлов."), [this] {
            showingErrors(window(),
                          showDocumentTemplateManagerDialog(
                              window(), documentInputs(m_parts->controller, m_parts->clock)));
        }));
    p.tutor = documents->addTile(new SettingsTile(
        QStringLiteral("tutor"), QStringLiteral("badge"), QStringLiteral("Реквизиты преподавателя"),
        QString(), [this] {
            const DocumentInputs inputs = documentInputs(m_parts->controller, m_parts->clock);
            showingErrors(
                window(),
                showTutorProfileDialog(window(), inputs.tutorProfile(), inputs.saveSetting));
        }));
    column->addWidget(documents);
    column->addStretch(1);
    p.stack->addWidget(new PageFrame(
        QStringLiteral("Настройки"),
        QStringLiteral("Тема, профиль, документы, резервные копии и данные."), {}, body));

    connect(&controller, &WorkspaceController::workspaceChanged, this, &SettingsPage::refresh);
    refresh();
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::refresh()
{
    Parts &p = *m_parts;
    const std::shared_ptr<const TutorWorkspace> workspace = p.controller.workspace();
    const DocumentInputs inputs = documentInputs(p.controller, p.clock);
    const TutorProfile profile = inputs.tutorProfile();
    p.services->setSubtitle(servicesSubtitle(*workspace));
    p.tutor->setSubtitle(tutorProfileSummary(profile));
    if (p.messages)
        p.messages->showWorkspace(workspace, profile);
}

void SettingsPage::openMessageTemplates()
{
    Parts &p = *m_parts;
    if (!p.messagesPlace) {
        p.messagesPlace = new QWidget;
        p.messagesPlace->setObjectName(QStringLiteral("settings-messages"));
        auto *column = new QVBoxLayout(p.messagesPlace);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QPushButton *back = textButton(QStringLiteral("Назад"), QStringLiteral("arrow_back"));
        back->setObjectName(QStringLiteral("settings-back"));
        back->setAutoDefault(false);
        connect(back, &QPushButton::clicked, this, &SettingsPage::closeMessageTemplates);
        column->addWidget(back, 0, Qt::AlignLeft);
        WorkspaceController &controller = p.controller;
        p.messages =
            new MessageTemplatesPage({[&controller](const MessageTemplate &messageTemplate) {
                                          controller.saveMessageTemplate(messageTemplate);
                                      },
                                      [&controller](const QString &templateId) {
                                          controller.deleteMessageTemplate(templateId);
                                      }},
                                     p.clock);
        column->addWidget(p.messages, 1);
        p.stack->addWidget(p.messagesPlace);
        refresh();
    }
    p.stack->setCurrentWidget(p.messagesPlace);
}

void SettingsPage::closeMessageTemplates()
{
    Parts &p = *m_parts;
    if (!p.messagesPlace)
        return;
    p.stack->setCurrentIndex(0);
    p.messages = nullptr;
    // The templates page may hold the focus or be the sender of this click: it goes later.
    p.messagesPlace->hide();
    p.messagesPlace->deleteLater();
    p.messagesPlace = nullptr;
}

} // namespace kalinor

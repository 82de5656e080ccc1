/*
 * Builds the settings page as a QStackedLayout. Index 0 holds the framed column of sections, and
 * at most one sub page is stacked after it. Tiles are created through the `add` lambda into
 * whichever section is current and recorded by key in Parts::tiles. refresh and the busy handler
 * later look them up there. Data tiles go through runData, which calls a SettingsDataActions
 * member only while no action is running. runningChanged marks the tile whose key equals the
 * running one as busy. refresh rereads the snapshot and settings on every workspaceChanged, once
 * at construction, and when the message templates open.
 */
#include "settings_page.h"

#include "cloud_dialogs.h"
#include "database_diagnostics_page.h"
#include "exchange/cloud_sync.h"
#include "settings_backup_reminder.h"
#include "settings_data_actions.h"
#include "settings_info_dialogs.h"
#include "settings_links.h"
#include "settings_tiles.h"
#include "store/workspace_controller.h"
#include "theme_dialog.h"
#include "ui/documents/template_manager_dialog.h"
#include "ui/documents/tutor_profile_dialog.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_errors.h"
#include "ui/kit/page_frame.h"
#include "ui/messages/message_templates_page.h"
#include "ui/settings/build_info.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace kalinor {

namespace {

// Passed through InfoCard::spacingFor to set the gap between section cards.
constexpr int sectionGap = 14;
// Around "Назад" over a page shown in place of the settings.
constexpr int backMargin = 8;

// Counts only services that are not archived: three services with one archived gives "2 активные
// услуги · …".
QString servicesSubtitle(const TutorWorkspace &workspace)
{
    const auto active =
        std::count_if(workspace.services().cbegin(), workspace.services().cend(),
                      [](const TeachingService &service) { return !service.isArchived; });
    return QString::number(active)
        + QStringLiteral(" активные услуги · длительность, ставка и архив");
}

// The tiles that run a data action, by the action's key.
const std::map<QString, void (SettingsDataActions::*)()> &dataActions()
{
    // Built once on first use. Every key here must also be a tile key, because the runningChanged
    // handler calls tile(key) for each entry and at() throws on a missing one.
    static const std::map<QString, void (SettingsDataActions::*)()> actions {
        {QStringLiteral("backup"), &SettingsDataActions::exportBackup},
        {QStringLiteral("restore-latest"), &SettingsDataActions::restoreLatestBackup},
        {QStringLiteral("choose-backup"), &SettingsDataActions::chooseBackup},
        {QStringLiteral("finance-pdf"), &SettingsDataActions::exportFinancePdf},
        {QStringLiteral("csv"), &SettingsDataActions::exportCsv},
        {QStringLiteral("exports-folder"), &SettingsDataActions::openExportsFolder},
        {QStringLiteral("wipe"), &SettingsDataActions::deleteAllData},
    };
    return actions;
}

// After a dialog that may ask for a backup or a restore on its way out.
QCoro::Task<> followChoice(QCoro::Task<InfoDialogChoice> dialog,
                           QPointer<SettingsDataActions> actions)
{
    // The pointer is checked only after the dialog closes. The page, which owns the actions, may
    // be gone by then, and another action may have started while the dialog was open; in either
    // case the choice is dropped.
    const InfoDialogChoice choice = co_await std::move(dialog);
    if (!actions || !actions->running().isEmpty())
        co_return;
    if (choice == InfoDialogChoice::createBackup)
        actions->exportBackup();
    else if (choice == InfoDialogChoice::chooseBackup)
        actions->chooseBackup();
}

} // namespace

// Holds the page's state behind the pimpl so the header needs only a forward declaration.
struct SettingsPage::Parts
{
    // inputs is declared before controller, so it is initialised first and the reference can bind
    // to *inputs.controller, which must not be null.
    explicit Parts(SettingsInputs given)
        : inputs(std::move(given))
        , controller(*inputs.controller)
    { }

    SettingsInputs inputs;
    WorkspaceController &controller;
    SettingsDataActions *actions = nullptr;
    QStackedLayout *stack = nullptr;
    std::map<QString, SettingsTile *> tiles;
    // The reminder is not in `tiles`, so the busy handler never touches it.
    BackupReminderTile *reminder = nullptr;
    // The page shown in place of the settings, or null when the settings list is showing.
    QWidget *subPage = nullptr;
    // Non-null only while the message templates sub page is open, so that refresh can feed it the
    // snapshot.
    MessageTemplatesPage *messages = nullptr;
    // A QPointer, so a widget destroyed while a sub page was open is skipped rather than focused.
    QPointer<QWidget> returnFocus;

    // at() throws std::out_of_range for an unknown key, so a misspelt key fails loudly.
    SettingsTile *tile(const QString &key) const { return tiles.at(key); }
};

SettingsPage::SettingsPage(SettingsInputs inputs, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>(inputs))
{
    setObjectName(QStringLiteral("settings-page"));
    Parts &p = *m_parts;
    // Reparented at once so the actions die with the page; that is what nulls the QPointer
    // followChoice holds.
    p.actions = new SettingsDataActions(inputs, window());
    p.actions->setParent(this);
    // The stack becomes the page's layout; the first widget added, the settings frame, is index 0.
    p.stack = new QStackedLayout(this);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(InfoCard::spacingFor(sectionGap));

    // `add` captures this by reference and always adds to the section last assigned here, so each
    // tile belongs to the section set just before it.
    SettingsSection *section = nullptr;
    const auto add = [&p, &section](const char *key, const char *icon, const QString &title,
                                    const QString &subtitle, std::function<void()> action) {
        auto *tile = new SettingsTile(QLatin1StringView(key), QLatin1StringView(icon), title,
                                      subtitle, std::move(action));
        // emplace keeps the first entry for a key, so a repeated key would leave the second tile
        // unrecorded.
        p.tiles.emplace(QLatin1StringView(key), section->addTile(tile));
    };
    // The member pointer is looked up when the tile is built (at() throws on an unknown key), and
    // each press goes through runData.
    const auto data = [this](const char *key) -> std::function<void()> {
        return [this, action = dataActions().at(QLatin1StringView(key))] {
            runData(action);
        };
    };

    section = new SettingsSection(QStringLiteral("Практика"));
    // Built with no subtitle; refresh fills in the active services count.
    add("services", "school", QStringLiteral("Услуги и цены"), {}, inputs.openServices);
    column->addWidget(section);

    section = new SettingsSection(QStringLiteral("Приватность"));
    add("storage", "folder_copy", QStringLiteral("Где хранятся данные"),
        QStringLiteral("ПК и Android используют разные локальные базы. Перед переустановкой "
                       "нужен JSON-бэкап."),
        [this] {
            showingErrors(window(),
                          followChoice(showDataStorageDialog(window()), m_parts->actions));
        });
    add("theme", "contrast", QStringLiteral("Тема приложения"), {}, [this] {
        showingErrors(window(),
                      showThemeDialog(window(), Theme::mode(), m_parts->inputs.changeThemeMode));
    });
    // The cloud tile starts blank; refresh sets its icon, title and subtitle from the cloud
    // settings.
    add("cloud", "cloud_off", {}, {}, [this] {
        showingErrors(
            window(),
            showCloudDialog(window(), *m_parts->inputs.exchange, m_parts->inputs.confirmRestore));
    });
    add("privacy", "description", QStringLiteral("Политика конфиденциальности"),
        QStringLiteral("Правила сбора, хранения и защиты персональных данных."),
        [this] { showingErrors(window(), showPrivacyDialog(window())); });
    add("messages", "message", QStringLiteral("Шаблоны сообщений"),
        QStringLiteral("Редактирование шаблонов напоминаний об оплате и занятиях."),
        [this] { openMessageTemplates(); });
    add("documents", "article", QStringLiteral("Шаблоны документов"),
        QStringLiteral("DOCX: предпросмотр, переменные, копии и замена файлов."), [this] {
            showingErrors(window(),
                          showDocumentTemplateManagerDialog(window(), m_parts->inputs.documents));
        });
    add("tutor", "badge", QStringLiteral("Реквизиты преподавателя"), {}, [this] {
        const DocumentInputs &documents = m_parts->inputs.documents;
        showingErrors(
            window(),
            showTutorProfileDialog(window(), documents.tutorProfile(), documents.saveSetting));
    });
    add("backup", "backup", QStringLiteral("Резервная копия JSON"),
        QStringLiteral("Сохраняет учеников, занятия, оплаты, задания и напоминания в файл."),
        data("backup"));
    // Shares the backup runner with the backup tile, so both obey the one-action-at-a-time rule.
    // It is added with addItem because it is not a SettingsTile.
    p.reminder = new BackupReminderTile(p.controller, inputs.documents.clock, data("backup"));
    section->addItem(p.reminder);
    add("migration", "system_update", QStringLiteral("Переход на Kalinor 2.0"),
        QStringLiteral("Новая версия использует другую подпись Android. Создайте JSON-бэкап "
                       "перед установкой и восстановите его после."),
        [this] {
            showingErrors(window(), followChoice(showMigrationDialog(window()), m_parts->actions));
        });
    add("restore-latest", "restore", QStringLiteral("Восстановить последний бэкап"),
        QStringLiteral("Заменяет текущие локальные данные последним JSON-файлом из папки backups."),
        data("restore-latest"));
    add("choose-backup", "file_open", QStringLiteral("Выбрать JSON-бэкап"),
        QStringLiteral("Показывает список доступных резервных копий для восстановления."),
        data("choose-backup"));
    add("diagnostics", "health_and_safety", QStringLiteral("Диагностика базы"),
        QStringLiteral("Проверить файл базы, таблицы, связи и счетчики данных."),
        [this] { openDiagnostics(); });
    add("wipe", "delete", QStringLiteral("Полное удаление данных"),
        QStringLiteral("Удаляет локальные карточки, занятия, задания и оплаты."), data("wipe"));
    column->addWidget(section);

    section = new SettingsSection(QStringLiteral("Экспорт"));
    add("finance-pdf", "picture_as_pdf", QStringLiteral("PDF-финансы за месяц"),
        QStringLiteral("Доход, долги, предоплаты, НПД 4%/6% и список оплат."), data("finance-pdf"));
    add("csv", "table_chart", QStringLiteral("CSV"),
        QStringLiteral("Экспорт учеников, занятий, оплат, заданий, абонементов и напоминаний."),
        data("csv"));
    add("exports-folder", "folder_open", QStringLiteral("Открыть папку экспорта"),
        QStringLiteral("Папка с PDF, CSV и резервными копиями приложения."),
        data("exports-folder"));
    column->addWidget(section);

    section = new SettingsSection(QStringLiteral("О приложении"));
    // An empty action makes this a display-only tile.
    add("about", "info", QStringLiteral("Kalinor"),
        versionText(QCoreApplication::applicationVersion()), {});
    // Each address is converted once and captured by value, so its lambda keeps its own copy.
    const QString privacyAddress = QString::fromUtf8(buildInfo::privacyPolicyAddress);
    add("privacy-link", "privacy_tip", QStringLiteral("Политика конфиденциальности"),
        privacyAddress, [this, privacyAddress] { openLink(window(), privacyAddress); });
    const QString offerAddress = QString::fromUtf8(buildInfo::publicOfferAddress);
    add("offer-link", "gavel", QStringLiteral("Публичная оферта"), offerAddress,
        [this, offerAddress] { openLink(window(), offerAddress); });
    const QString supportAddress = QString::fromUtf8(buildInfo::supportEmail);
    add("support", "support_agent", QStringLiteral("Поддержка"), supportAddress,
        [this, supportAddress] { writeToSupport(window(), supportAddress); });
    column->addWidget(section);
    column->addStretch(1);

    // Added first, so it is index 0, the index closeSubPage returns to.
    p.stack->addWidget(new PageFrame(
        QStringLiteral("Настройки"),
        QStringLiteral("Услуги, данные и резервные копии, облако, шаблоны, экспорт и приложение."),
        {}, body));

    // Marks busy only the tile whose key equals `running`: "csv" makes only the CSV tile busy, and
    // an empty string clears them all.
    connect(p.actions, &SettingsDataActions::runningChanged, this, [this](const QString &running) {
        for (const auto &[key, action] : dataActions())
            m_parts->tile(key)->setBusy(key == running);
    });
    connect(&p.controller, &WorkspaceController::workspaceChanged, this, &SettingsPage::refresh);
    // Called once now to fill the subtitles and cloud state left empty above.
    refresh();
}

SettingsPage::~SettingsPage() = default;

void SettingsPage::refresh()
{
    Parts &p = *m_parts;
    // Holding the shared_ptr keeps this snapshot alive while it is handed to the message templates
    // page.
    const std::shared_ptr<const TutorWorkspace> workspace = p.controller.workspace();
    const TutorProfile profile = p.inputs.documents.tutorProfile();
    p.tile(QStringLiteral("services"))->setSubtitle(servicesSubtitle(*workspace));
    p.tile(QStringLiteral("theme"))->setSubtitle(themeModeLabel(Theme::mode()));
    SettingsTile *cloud = p.tile(QStringLiteral("cloud"));
    // The cloud counts as on only when the setting is exactly "true"; a missing setting or any
    // other value shows the off state.
    if (p.controller.getAppSetting(QString(cloudEnabledSettingKey)) == QStringLiteral("true")) {
        // A missing login becomes an empty string, so the subtitle still ends with the full stop.
        const QString login =
            p.controller.getAppSetting(QString(cloudUsernameSettingKey)).value_or(QString());
        cloud->setIcon(QStringLiteral("cloud_done"));
        cloud->setTitle(QStringLiteral("Облако: Яндекс.Диск"));
        cloud->setSubtitle(QStringLiteral("Подключено к аккаунту ") + login + QLatin1Char('.'));
    } else {
        cloud->setIcon(QStringLiteral("cloud_off"));
        cloud->setTitle(QStringLiteral("Синхронизация выключена"));
        cloud->setSubtitle(QStringLiteral("Облако включается только по явному согласию."));
    }
    p.tile(QStringLiteral("tutor"))->setSubtitle(tutorProfileSummary(profile));
    p.reminder->refresh();
    // Only an open message templates page is updated; otherwise there is nothing to feed.
    if (p.messages)
        p.messages->showWorkspace(workspace, profile);
}

void SettingsPage::runData(void (SettingsDataActions::*action)())
{
    SettingsDataActions *actions = m_parts->actions;
    // The guard against a second concurrent action; presses while one runs are dropped, not
    // queued.
    if (actions->running().isEmpty())
        (actions->*action)();
}

void SettingsPage::openMessageTemplates()
{
    Parts &p = *m_parts;
    WorkspaceController &controller = p.controller;
    // Saves and deletions go straight to the controller, whose workspaceChanged then reaches this
    // page through refresh.
    auto *messages =
        new MessageTemplatesPage({[&controller](const MessageTemplate &messageTemplate) {
                                      controller.saveMessageTemplate(messageTemplate);
                                  },
                                  [&controller](const QString &templateId) {
                                      controller.deleteMessageTemplate(templateId);
                                  }},
                                 p.inputs.documents.clock);
    // openSubPage first closes any open page, which nulls p.messages. The pointer is therefore set
    // only afterwards, and refresh then fills the new page at once.
    openSubPage(QStringLiteral("settings-messages"), messages);
    p.messages = messages;
    refresh();
}

void SettingsPage::openDiagnostics()
{
    WorkspaceController *controller = m_parts->inputs.controller;
    // The page gets the controller pointer by value and starts diagnostics through it when it
    // asks.
    openSubPage(QStringLiteral("settings-diagnostics"), new DatabaseDiagnosticsPage([controller] {
                    return controller->runDatabaseDiagnosticsInBackground();
                }));
}

void SettingsPage::openSubPage(const QString &name, QWidget *content)
{
    Parts &p = *m_parts;
    // Only one sub page exists at a time; opening another replaces it.
    closeSubPage();
    // Focus is recorded before the stack switches, so closing can return it to the tile that was
    // pressed.
    p.returnFocus = focusWidget();
    p.subPage = new QWidget;
    p.subPage->setObjectName(name);
    auto *column = new QVBoxLayout(p.subPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPushButton *back = textButton(QStringLiteral("Назад"), QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("settings-back"));
    back->setAutoDefault(false);
    // Back only switches the stack and schedules deletion; the sub page is not kept for reuse.
    connect(back, &QPushButton::clicked, this, &SettingsPage::closeSubPage);
    // Clear of the page's edges, so that its focus ring shows whole.
    auto *backRow = new QHBoxLayout;
    backRow->setContentsMargins(backMargin, backMargin, backMargin, 0);
    backRow->addWidget(back, 0, Qt::AlignLeft);
    column->addLayout(backRow);
    // Stretch 1 gives the content all the height below the back row.
    column->addWidget(content, 1);
    p.stack->addWidget(p.subPage);
    p.stack->setCurrentWidget(p.subPage);
    // Focus moves onto the new page so keyboard users start from "Назад".
    back->setFocus();
}

void SettingsPage::closeSubPage()
{
    Parts &p = *m_parts;
    // A no-op when no sub page is open, so it can be called freely, as openSubPage does.
    if (!p.subPage)
        return;
    p.stack->setCurrentIndex(0);
    // Cleared before deletion so refresh stops reaching a page that is going away.
    p.messages = nullptr;
    // The page over the settings may hold the focus or be the sender of this click: it goes later.
    p.subPage->hide();
    p.subPage->deleteLater();
    p.subPage = nullptr;
    // Restores focus only if the recorded widget still exists.
    if (p.returnFocus)
        p.returnFocus->setFocus();
}

} // namespace kalinor

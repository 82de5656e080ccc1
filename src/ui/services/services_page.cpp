/*
 * Implements the services page. The constructor places a PageFrame whose body holds a single
 * content widget, connects workspaceChanged to rebuild, and builds once. rebuild replaces that
 * content wholesale with fresh cards. Adding and editing go through the editService coroutine and
 * archiving goes straight to the controller; both show store errors in a snack bar.
 */
#include "services_page.h"

#include "domain/errors.h"
#include "service_archive_group.h"
#include "service_card.h"
#include "service_editor_dialog.h"
#include "service_usage.h"
#include "store/workspace_controller.h"
#include "ui/kit/buttons.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/snack_bar.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kalinor {

namespace {

constexpr int snackMs = 4000;
constexpr int cardSpacing = InfoCard::spacingFor(10);
constexpr int emptyHeight = 320;

QVBoxLayout *stack(QWidget *parent, int spacing)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QWidget *emptyCatalogue()
{
    auto *text = new QLabel(QStringLiteral("Добавьте первый предмет или услугу"));
    text->setObjectName(QStringLiteral("services-empty"));
    text->setProperty("role", QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFixedHeight(emptyHeight);
    return text;
}

// Asks for a service with the form and stores it: a new one when `editing` is none. The
// controller reloads before it returns, so the catalogue shows the stored service, never a
// provisional one. The form belongs to the window: the shell may replace the page meanwhile.
QCoro::Task<> editService(QPointer<QWidget> window, WorkspaceController &controller,
                          std::optional<TeachingService> editing)
{
    // The catalogue is passed as it stands when the form opens, so the duplicate-name check uses
    // that list.
    const std::optional<TeachingServiceDraft> draft =
        co_await askServiceDraft(window, controller.workspace()->services(), editing);
    if (!draft)
        co_return;
    // Only Error is caught. The snack bar goes to the window, and only if the window still exists
    // after the await.
    try {
        if (editing)
            controller.updateService(editing->id, *draft);
        else
            controller.createService(*draft);
    } catch (const Error &error) {
        if (window)
            SnackBar::show(window, error.message(), snackMs);
    }
}

} // namespace

ServicesPage::ServicesPage(WorkspaceController &controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("services-page"));
    auto *add = filledButton(QStringLiteral("Добавить услугу"), QStringLiteral("add"));
    add->setObjectName(QStringLiteral("services-add"));
    connect(add, &QPushButton::clicked, this, [this] { openEditor(std::nullopt); });

    auto *body = new QWidget;
    m_content = new QWidget(body);
    stack(body, 0)->addWidget(m_content);
    stack(this, 0)->addWidget(new PageFrame(
        QStringLiteral("Услуги и цены"),
        QStringLiteral("Предметы, стандартная длительность и базовая цена."), {add}, body, this));
    connect(&m_controller, &WorkspaceController::workspaceChanged, this, &ServicesPage::rebuild);
    rebuild();
}

void ServicesPage::openEditor(std::optional<TeachingService> editing)
{
    // The returned task is not awaited, so this returns as soon as the form is shown. The window,
    // not the page, is passed, so the coroutine never touches this page.
    editService(window(), m_controller, std::move(editing));
}

void ServicesPage::archive(const QString &serviceId)
{
    try {
        m_controller.archiveService(serviceId);
    } catch (const Error &error) {
        // This error is shown over the page itself, unlike editService, which uses the window.
        SnackBar::show(this, error.message(), snackMs);
    }
}

void ServicesPage::rebuild()
{
    const std::shared_ptr<const TutorWorkspace> workspace = m_controller.workspace();
    const QHash<QString, ServiceUsage> usage = serviceUsage(*workspace);
    QList<TeachingService> active;
    QList<TeachingService> archived;
    for (const TeachingService &service : workspace->services())
        (service.isArchived ? archived : active).append(service);
    const auto byName = [](const TeachingService &a, const TeachingService &b) {
        return a.name < b.name;
    };
    // stable_sort keeps the snapshot order among equal names. QString's operator< compares UTF-16
    // code units, so the order is case-sensitive and not locale-aware.
    std::stable_sort(active.begin(), active.end(), byName);
    std::stable_sort(archived.begin(), archived.end(), byName);

    auto *content = new QWidget;
    QVBoxLayout *column = stack(content, cardSpacing);
    // The empty text appears only when no service exists at all. With only archived services the
    // page shows just the archive group.
    if (workspace->services().isEmpty())
        column->addWidget(emptyCatalogue());
    for (const TeachingService &service : std::as_const(active)) {
        const QString id = service.id;
        ServiceCardActions actions;
        // The edit lambda copies the whole service at build time, so the form opens with the
        // values of the snapshot the card was made from.
        actions.edit = [this, service] {
            openEditor(service);
        };
        actions.archive = [this, id] {
            archive(id);
        };
        column->addWidget(new ServiceCard(service, usage.value(id), actions, content));
    }
    if (!archived.isEmpty()) {
        auto *group = new ServiceArchiveGroup(archived, usage, content);
        // The group is created anew on every rebuild, so its open state is kept in
        // m_archiveExpanded. It is restored here and kept current by the signal.
        group->section()->setExpanded(m_archiveExpanded);
        connect(group->section(), &CollapsibleSection::expandedChanged, this,
                [this](bool expanded) { m_archiveExpanded = expanded; });
        column->addWidget(group);
    }

    // The control that had the focus gets it back in the new content; an archived service's
    // button is gone, and the group its service went to takes the focus instead.
    QWidget *focused = QApplication::focusWidget();
    // Focus is read before the old content goes. Only a widget inside the current content counts,
    // and it is found again by object name, which is why cards and buttons carry the service id.
    const QString focusedName =
        focused && m_content->isAncestorOf(focused) ? focused->objectName() : QString();

    replaceContent(m_content, content);
    content->show();

    if (!focusedName.isEmpty()) {
        QWidget *target = content->findChild<QWidget *>(focusedName);
        // For example, after "Архивировать" the button service-archive-<id> no longer exists, so
        // the focus goes to the archive toggle.
        if (!target)
            target = content->findChild<QWidget *>(QStringLiteral("services-archive-toggle"));
        if (target)
            target->setFocus();
    }
}

} // namespace kalinor

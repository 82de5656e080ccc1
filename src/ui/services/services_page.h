#pragma once

#include "domain/tutor_models.h"

#include <QWidget>

#include <optional>

namespace kalinor {

class WorkspaceController;

// The page "Услуги и цены": the catalogue of teaching services, the active ones by name, each
// with its duration, price, the number of students it is assigned to and whether lessons use it,
// then the archived ones in a folded group. "Добавить услугу" and a card's "Изменить" open the
// service form and store what it gives through the controller; "Архивировать" archives at once.
// An error of the store is shown in the snack bar. Built from the controller's current snapshot
// and rebuilt after every change, keeping the focused control and the open archive group.
// Object names: "services-page", "services-add", "services-empty" (the text of an empty
// catalogue), the cards' names (ServiceCard) and the archive group's (ServiceArchiveGroup).
class ServicesPage : public QWidget
{
    Q_OBJECT

public:
    explicit ServicesPage(WorkspaceController &controller, QWidget *parent = nullptr);

    // Builds the cards again from the controller's snapshot.
    void rebuild();

private:
    void openEditor(std::optional<TeachingService> editing);
    void archive(const QString &serviceId);

    WorkspaceController &m_controller;
    QWidget *m_content = nullptr;
    bool m_archiveExpanded = false;
};

} // namespace kalinor

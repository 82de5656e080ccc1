#pragma once

#include "domain/tutor_models.h"
#include "service_usage.h"
#include "ui/kit/info_card.h"

#include <functional>

class QBoxLayout;

namespace kalinor {

// What the buttons of an active service's card do.
struct ServiceCardActions
{
    std::function<void()> edit;
    std::function<void()> archive;
};

// One service of the catalogue: the icon, the name, the duration and the price; for an active
// service how many students have it, and for a service that lessons, series or students' terms
// name the note "Используется в истории занятий". An active service has the buttons "Изменить"
// and "Архивировать", an archived one the chip "В архиве". From 520 wide the buttons stand at
// the right end of the row; narrower they go below the text, at the right.
// Object names: "service-card-<id>", "service-name-<id>", "service-terms-<id>",
// "service-assigned-<id>", "service-used-<id>", "service-edit-<id>", "service-archive-<id>",
// "service-archived-<id>" (the chip).
class ServiceCard : public InfoCard
{
    Q_OBJECT

public:
    static constexpr int actionsBesideTextWidth = 520;

    ServiceCard(const TeachingService &service, ServiceUsage usage, ServiceCardActions actions,
                QWidget *parent = nullptr);

    // True while the buttons (or the chip) are below the text.
    bool actionsBelowText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QBoxLayout *m_row;
    QWidget *m_actions;
};

// "60 мин · 1800 ₽ за занятие" or "90 мин · 2000 ₽/час": the amount in
// plain digits.
QString serviceTermsText(const TeachingService &service);
// "Назначена 1 ученику", otherwise "Назначена N ученикам" (0 included).
QString serviceAssignmentText(int students);

} // namespace kalinor

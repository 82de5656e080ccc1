#pragma once

#include "domain/tutor_models.h"
#include "service_usage.h"
#include "ui/kit/info_card.h"

#include <QHash>
#include <QList>

namespace kalinor {

class CollapsibleSection;

// The card of the archived services: a group titled "Архив · N", folded at start, that holds
// their cards in the given order, 8 apart.
// Object names: "services-archive-group" (the card), "services-archive-toggle" (the header).
class ServiceArchiveGroup : public InfoCard
{
    Q_OBJECT

public:
    ServiceArchiveGroup(const QList<TeachingService> &archived,
                        const QHash<QString, ServiceUsage> &usage, QWidget *parent = nullptr);

    CollapsibleSection *section() const { return m_section; }

private:
    CollapsibleSection *m_section;
};

} // namespace kalinor

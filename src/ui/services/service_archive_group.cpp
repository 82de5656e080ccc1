/*
 * Builds the archived services' card: each archived service becomes a ServiceCard in one column,
 * and a collapsible section titled with their count wraps that column. The card's own layout holds
 * only that section, with no margins.
 */
#include "service_archive_group.h"

#include "service_card.h"
#include "ui/kit/collapsible_section.h"

#include <QVBoxLayout>

namespace kalinor {

ServiceArchiveGroup::ServiceArchiveGroup(const QList<TeachingService> &archived,
                                         const QHash<QString, ServiceUsage> &usage, QWidget *parent)
    : InfoCard(6, parent)
{
    setObjectName(QStringLiteral("services-archive-group"));
    auto *cards = new QWidget;
    auto *column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(InfoCard::spacingFor(8));
    // Each card gets empty actions, since an archived card shows the chip instead of buttons. A
    // service missing from `usage` gets a default ServiceUsage: 0 students, not used.
    for (const TeachingService &service : archived)
        column->addWidget(new ServiceCard(service, usage.value(service.id), {}, cards));

    m_section =
        new CollapsibleSection(QStringLiteral("Архив · %1").arg(archived.size()), cards, this);
    m_section->header()->setObjectName(QStringLiteral("services-archive-toggle"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);
}

} // namespace kalinor

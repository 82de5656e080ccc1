#include "schedule_filters_card.h"

namespace kalinor {

// Being built: the class's parts come next.
struct ScheduleFiltersCard::Parts
{
};

ScheduleFiltersCard::ScheduleFiltersCard(QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
}

ScheduleFiltersCard::~ScheduleFiltersCard() = default;

} // namespace kalinor

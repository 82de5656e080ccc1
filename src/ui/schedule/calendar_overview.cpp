#include "calendar_overview.h"

namespace kalinor {

// Being built: the class's parts come next.
struct CalendarOverview::Parts
{
};

CalendarOverview::CalendarOverview(CalendarOverviewActions actions, std::shared_ptr<const Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    Q_UNUSED(actions)
    Q_UNUSED(clock)
}

CalendarOverview::~CalendarOverview() = default;

} // namespace kalinor

#include "calendar_week_view.h"

namespace kalinor {

// Being built: the class's parts come next.
struct CalendarWeekView::Parts
{
};

CalendarWeekView::CalendarWeekView(CalendarWeekActions actions, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    Q_UNUSED(actions)
}

CalendarWeekView::~CalendarWeekView() = default;

} // namespace kalinor

#include "calendar_month_view.h"

namespace kalinor {

// Being built: the class's parts come next.
struct CalendarMonthView::Parts
{
};

CalendarMonthView::CalendarMonthView(std::function<void(QDate day)> chooseDay, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    Q_UNUSED(chooseDay)
}

CalendarMonthView::~CalendarMonthView() = default;

} // namespace kalinor

#include "calendar_day_view.h"

namespace kalinor {

// Being built: the class's parts come next.
struct CalendarDayView::Parts
{
};

CalendarDayView::CalendarDayView(std::function<void(const Lesson &, LessonAction)> act, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    Q_UNUSED(act)
}

CalendarDayView::~CalendarDayView() = default;

} // namespace kalinor

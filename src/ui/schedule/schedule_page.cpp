#include "schedule_page.h"

namespace kalinor {

struct SchedulePage::Parts
{
};

SchedulePage::~SchedulePage() = default;

void SchedulePage::keyPressEvent(QKeyEvent *event)
{
    QWidget::keyPressEvent(event);
}

} // namespace kalinor

#include "schedule_conflict_notice.h"

#include <QLabel>

namespace kalinor {

ScheduleConflictNotice::ScheduleConflictNotice(QWidget *parent)
    : QWidget(parent)
    , m_lines(new QLabel(this))
{
}

void ScheduleConflictNotice::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
}

} // namespace kalinor

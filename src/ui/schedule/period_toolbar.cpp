#include "period_toolbar.h"

#include <QLabel>

namespace kalinor {

PeriodToolbar::PeriodToolbar(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(this))
{
}

} // namespace kalinor

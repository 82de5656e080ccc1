/*
 * Draws the hour labels beside the scale, each centred on its hour's offset.
 */
#include "time_scale.h"

#include "theme.h"

#include <QPainter>

#include <cmath>

namespace kalinor {

TimeRuler::TimeRuler(int top, QWidget *parent)
    : QWidget(parent)
    , m_top(top)
{
    // The extra half label leaves room below for the 21:00 label.
    setFixedSize(rulerWidth, top + timescale::height + labelHeight / 2);
}

int TimeRuler::labelTop(int hour) const
{
    // With top 20, hour 9 gives 20 + 48 − 8 = 60.
    return m_top + int(std::lround(timescale::offsetOf(hour * 60))) - labelHeight / 2;
}

void TimeRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(Theme::font(8));
    painter.setPen(withAlpha(Theme::palette().onSurface, 0.62));
    for (int hour = timescale::firstHour; hour <= timescale::lastHour; ++hour)
        painter.drawText(QRect(0, labelTop(hour), rulerWidth - 8, labelHeight),
                         Qt::AlignRight | Qt::AlignVCenter, hourText(hour));
}

} // namespace kalinor

#pragma once

#include <QWidget>

namespace kalinor {

// The working day's time scale: 08:00 at offset 0, 0.8 pixels a minute, 21:00 at offset 624.
namespace timescale {

constexpr int firstHour = 8;
constexpr int lastHour = 21;
constexpr qreal pixelsPerMinute = 0.8;
constexpr int height = int((lastHour - firstHour) * 60 * pixelsPerMinute);

// The offset of a minute of the day (hour × 60 + minute) on the scale; negative before 08:00.
constexpr qreal offsetOf(int minuteOfDay)
{
    return (minuteOfDay - firstHour * 60) * pixelsPerMinute;
}

} // namespace timescale

// The hours of the scale, "8:00" … "21:00", each centred on its line; the scale starts `top`
// below the ruler's top edge.
class TimeRuler : public QWidget
{
    Q_OBJECT

public:
    static constexpr int rulerWidth = 48;
    static constexpr int labelHeight = 16;

    explicit TimeRuler(int top, QWidget *parent = nullptr);

    // The text of the hour's label: the hour without a leading zero and ":00".
    static QString hourText(int hour) { return QStringLiteral("%1:00").arg(hour); }
    // Where the label of `hour` starts, from the ruler's top edge.
    int labelTop(int hour) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_top;
};

} // namespace kalinor

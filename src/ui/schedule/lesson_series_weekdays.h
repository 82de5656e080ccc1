#pragma once

#include <QList>
#include <QTime>
#include <QWidget>

#include <array>
#include <optional>

class QLabel;
class QPushButton;

namespace kalinor {

class TimeField;

// The weekdays of a series with a time each: the heading "Дни и время", a chip per weekday
// ("Пн" ... "Вс") to switch it on and off, and for every weekday switched on, in weekday order, a
// card with its time (10:00 when first switched on; a typed time stays while the day is off).
// With no weekday on, "Выберите дни и время" stands in for the cards.
// Object names: the chips "weekday-N", the time fields "weekday-N-time" (N the weekday 1...7).
class LessonSeriesWeekdays : public QWidget
{
    Q_OBJECT

public:
    explicit LessonSeriesWeekdays(QWidget *parent = nullptr);

    // The weekdays switched on (1 = Monday ... 7 = Sunday), in the order they were switched on.
    const QList<int> &weekdays() const { return m_weekdays; }
    // The time typed for the weekday, or none when the text is no time.
    std::optional<QTime> time(int weekday) const;

Q_SIGNALS:
    // A weekday was switched, or a time typed or picked.
    void changed();

private:
    void toggle(int weekday);

    QList<int> m_weekdays;
    std::array<QPushButton *, 7> m_chips {};
    std::array<QWidget *, 7> m_cards {};
    std::array<TimeField *, 7> m_times {};
    QLabel *m_none;
};

} // namespace kalinor

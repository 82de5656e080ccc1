#pragma once

#include "domain/tutor_workspace.h"
#include "lesson_action_keys.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

namespace kalinor {

// One day's lessons as cards: the day's figures, the first lesson's time, and per lesson its
// time, student, duration and price, its warnings (debt, no topic, no homework) and the buttons
// "Провести" (planned lessons only), "Перенести", "Принять оплату" and "Сообщение" (only while
// messages are available). Displays only: every button calls `act` with done, move, payment or
// message, and a click elsewhere on a card with edit.
// Object names: "calendar-day", "day-empty", "day-lesson-<id>" with its buttons
// "day-lesson-<id>-done", "-move", "-payment" and "-message".
class CalendarDayView : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarDayView(std::function<void(const Lesson &, LessonAction)> act,
                             QWidget *parent = nullptr);
    ~CalendarDayView() override;

    void setMessageAvailable(bool available);
    // `lessons`: the visible lessons of the day.
    void showDay(std::shared_ptr<const TutorWorkspace> workspace, QDate day,
                 const QList<Lesson> &lessons);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor

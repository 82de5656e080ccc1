#pragma once

#include "domain/schedule_metrics.h"
#include "domain/tutor_models.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

namespace kalinor {

struct CalendarWeekActions
{
    std::function<void(const Lesson &lesson)> editLesson;
    std::function<void(const QDateTime &moment)> addLesson;
};

// The week on a time scale from 08:00 to 21:00: the hour ruler, seven day columns from Monday
// with the lessons as blocks at their times (overlapping ones marked) and the free windows as
// buttons that add a lesson there. The columns scroll sideways when the page is narrow.
// Object names: "calendar-week", its lessons "week-lesson-<id>", its free windows
// "free-<Y>-<M>-<D>-<h>-<m>" (numbers without leading zeros).
class CalendarWeekView : public QWidget
{
    Q_OBJECT

public:
    explicit CalendarWeekView(CalendarWeekActions actions, QWidget *parent = nullptr);
    ~CalendarWeekView() override;

    // `lessons`: the week's visible lessons sorted by start; `windows`: their free windows, day
    // by day; `studentName` gives a student's full name, or "Ученик".
    void showWeek(QDate monday, const QList<Lesson> &lessons,
                  const QList<ScheduleFreeWindow> &windows,
                  const std::function<QString(const QString &studentId)> &studentName);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor

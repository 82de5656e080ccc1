#pragma once

#include "schedule_lessons.h"

#include <QWidget>

class QLabel;

namespace kalinor {

// The warning under a lesson's date and time that it would overlap other lessons: the title
// "Есть пересечение по времени", a line for each of the first three overlaps
// ("13.03.2025 10:00 - 10:30 Анна") and "И еще: N" for the rest. Hidden while there is none.
class ScheduleConflictNotice : public QWidget
{
    Q_OBJECT

public:
    explicit ScheduleConflictNotice(QWidget *parent = nullptr);

    void setConflicts(const QList<LessonConflict> &conflicts);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_lines;
};

} // namespace kalinor

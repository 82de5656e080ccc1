#pragma once

#include "schedule_lessons.h"

#include <QWidget>

#include <optional>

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
    // The overlaps of the lesson `lessonId` moved to `start` for `durationMinutes`; none while
    // the start or the duration (at least 1) is not known.
    void checkLesson(const TutorWorkspace &workspace, const QString &lessonId,
                     const std::optional<QDateTime> &start,
                     const std::optional<qint64> &durationMinutes);
    // What the notice reads: the title, then its lines.
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_lines;
};

} // namespace kalinor

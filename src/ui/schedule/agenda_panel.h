#pragma once

#include "compact_lesson_tile.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <memory>

namespace kalinor {

// Under the month view: the selected day's lessons as tiles with a button that adds a lesson on
// that day ("На выбранный день ничего не запланировано." when there is none), and a section,
// folded at first, with every lesson of the shown period ("В этом периоде занятий нет." when
// there is none). The period's list builds its tiles as they scroll in.
// Object names: "agenda-day", "agenda-add-lesson", "agenda-day-empty", "agenda-period" (the
// section), "agenda-period-empty"; the tiles keep their own names.
class AgendaPanel : public QWidget
{
    Q_OBJECT

public:
    explicit AgendaPanel(QWidget *parent = nullptr);
    ~AgendaPanel() override;

    // `dayLessons` and `periodLessons` sorted by start; `hasConflict` tells the overlapping ones.
    void showLessons(std::shared_ptr<const TutorWorkspace> workspace, QDate selected,
                     const QList<Lesson> &dayLessons, const QList<Lesson> &periodLessons,
                     std::function<bool(const QString &lessonId)> hasConflict, LessonExtras extras);

Q_SIGNALS:
    void addLessonRequested();
    void actionChosen(const QString &lessonId, LessonAction action);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor

#pragma once

#include "domain/tutor_workspace.h"

#include <QList>
#include <QString>

namespace kalinor {

// What can be done to one lesson from the schedule.
enum class LessonAction { documents, message, edit, done, move, payment, cancel, archive };

// The action's key, as used in object names: "documents", "message", "edit", "done", "move",
// "payment", "cancel", "archive".
QString lessonActionKey(LessonAction action);

struct LessonMenuEntry
{
    LessonAction action;
    QString label;
};

// The entries of a lesson's action menu, in this order: "Документы" and "Сообщение" (only when
// available), "Редактировать", "Проведено", "Перенести", "Оплата" ("Доплатить" when the lesson has
// a paid amount of at least 1 and still a remaining amount of at least 1), "Отменить",
// "В архив".
QList<LessonMenuEntry> lessonMenuEntries(const Lesson &lesson, const TutorWorkspace &workspace,
                                         bool documentsAvailable, bool messageAvailable);

} // namespace kalinor

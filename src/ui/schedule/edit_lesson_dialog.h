#pragma once

#include "domain/tutor_workspace.h"
#include "lesson_actions.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace kalinor {

// Shows the dialog "Редактировать занятие" for a stored lesson and completes when it closes:
// student (fixed for a package lesson and for a lesson with a linked payment), date, time,
// duration, topic and price, with the live conflict notice. "Сохранить" hands the update over
// and, when it is taken, closes with the snack "Занятие обновлено"; a refusal shows its message
// and keeps the dialog open.
// Object names: "edit-lesson-dialog", "edit-lesson-student" (the search field),
// "edit-lesson-date", "edit-lesson-time", "edit-lesson-duration", "edit-lesson-topic",
// "edit-lesson-price", "edit-lesson-conflicts" (the notice), "edit-lesson-error" (a refusal),
// "edit-lesson-cancel", "edit-lesson-save".
QCoro::Task<> showEditLessonDialog(QWidget *parent, Lesson lesson,
                                   std::function<void(const LessonUpdate &)> updateLesson,
                                   std::shared_ptr<const TutorWorkspace> workspace);

} // namespace kalinor

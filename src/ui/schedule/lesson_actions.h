#pragma once

#include "domain/clock.h"
#include "domain/lesson_series.h"
#include "domain/tutor_workspace.h"
#include "lesson_action_keys.h"
#include "store/workspace_controller.h"
#include "ui/finance/payment_dialog.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>

#include <functional>
#include <memory>

class QDialog;
class QLabel;
class QWidget;

namespace kalinor {

// A stored lesson as the edit dialog hands it back.
struct LessonUpdate
{
    QString lessonId;
    QString studentId;
    QDateTime startsAt;
    qint64 durationMinutes = 0;
    QString topic;
    qint64 price = 0;
};

// The operations a lesson action may run. Each raises kalinor::Error on refusal. The last three
// are optional: without them the matching menu entries and buttons are not offered.
struct LessonOperations
{
    std::function<void(const LessonUpdate &)> updateLesson;
    std::function<void(const QString &lessonId, LessonStatus status)> updateLessonStatus;
    std::function<void(const QString &lessonId)> archiveLesson;
    std::function<void(const QString &lessonId, const QDateTime &startsAt)> rescheduleLesson;
    std::function<void(const NewPayment &)> addPayment;
    std::shared_ptr<const Clock> clock; // "now" for the payment dialog and the protection rule
    std::function<LessonSeriesMutationResult(const BulkLessonSeriesUpdate &)> updateSeries;
    std::function<void(QWidget *context, const Lesson &lesson)> documents;
    std::function<void(QWidget *context, const Lesson &lesson)> message;
};

// Runs one action on one lesson, as the schedule's menus and buttons ask for it:
// - documents, message: the optional operation, nothing when it is absent;
// - edit: for a lesson of a series, when the series can be updated, first the question "Что
//   изменить?" ("Только это занятие" / "Это и будущие занятия"; dismissing it ends the action),
//   then the series update dialog or the edit dialog; other lessons go to the edit dialog;
// - done, cancel: the status, then the snack "Занятие отмечено проведенным" / "Занятие отменено";
// - move: the reschedule dialog;
// - payment: the payment dialog for the lesson's student with the remaining amount proposed, for
//   this lesson (or for its package); "Оплата добавлена" after a saved payment;
// - archive: "Занятие убрано в архив".
// A snack is shown only while `context` is still on screen. A refused operation shows its
// message as a snack instead, and a dialog in which it was refused stays open.
// The question's object names: "lesson-edit-scope", "lesson-edit-scope-single",
// "lesson-edit-scope-future".
QCoro::Task<> handleLessonAction(QWidget *context, Lesson lesson, LessonAction action,
                                 LessonOperations operations,
                                 std::shared_ptr<const TutorWorkspace> workspace);

// For the lesson dialogs: opens `dialog`, completes with its result when it closes and deletes
// it then.
QCoro::Task<int> runLessonDialog(QDialog *dialog);
// Shows the snack over the window of `context` while `context` still exists and is on screen.
void snackWhileShown(const QPointer<QWidget> &context, const QString &text);
// The line over a form's buttons that tells why its operation was refused: word-wrapped, in the
// error colour, hidden until there is something to tell.
QLabel *refusalLabel(const QString &objectName, QWidget *parent);
// Shows `text` on that line and has screen readers say it; an empty text hides the line.
void showRefusal(QLabel *label, const QString &text);
// Runs a form's operation: true when it was taken; a refusal (kalinor::Error) is shown on the
// form's refusal line, and false is returned.
bool runShowingRefusal(QLabel *error, const std::function<void()> &operation);

} // namespace kalinor

/*
 * Dispatches an action chosen on a lesson to the matching callback or dialog, and supplies helpers
 * the lesson dialogs share. handleLessonAction switches on the action: documents and message call
 * optional callbacks; done, cancel and archive run a callback at once and report through a snack;
 * edit, move and payment await their dialogs. Editing a series lesson first asks for the scope
 * when a series update is available. runLessonDialog opens a dialog and deletes it after it
 * finishes, while refusalLabel, showRefusal and runShowingRefusal turn a thrown Error into an
 * inline message.
 */
#include "lesson_actions.h"

#include "domain/errors.h"
#include "edit_lesson_dialog.h"
#include "lesson_series_update_dialog.h"
#include "reschedule_dialog.h"
#include "ui/kit/announcements.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/snack_bar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroSignal>

#include <optional>
#include <utility>

namespace kalinor {

namespace {

// Values start at 1 so neither matches QDialog::Rejected (0), which a dismissed question returns.
enum EditScope { singleLesson = 1, futureLessons = 2 };

// Asks whether to edit only this lesson of its series or it and the later ones; none when the
// question is dismissed.
QCoro::Task<std::optional<EditScope>> askEditScope(QWidget *context)
{
    auto *dialog = new DialogFrame(QStringLiteral("Что изменить?"), 400, context);
    dialog->setObjectName(QStringLiteral("lesson-edit-scope"));
    const std::pair<EditScope, const char *> choices[] = {
        {singleLesson, "Только это занятие"},
        {futureLessons, "Это и будущие занятия"},
    };
    for (const auto &[scope, text] : choices) {
        auto *button = outlinedButton(QString::fromUtf8(text), {}, dialog);
        button->setObjectName(scope == singleLesson ? QStringLiteral("lesson-edit-scope-single")
                                                    : QStringLiteral("lesson-edit-scope-future"));
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, dialog,
                         [dialog, scope] { dialog->done(scope); });
        dialog->body()->addWidget(button);
    }
    const int result = co_await runLessonDialog(dialog);
    // Any other result, such as a dismissal, means no choice.
    if (result == singleLesson || result == futureLessons)
        co_return EditScope(result);
    co_return std::nullopt;
}

// Runs a lesson operation and tells how it went: `done` when it was taken, its message when
// it was refused.
void runWithSnack(const QPointer<QWidget> &context, const std::function<void()> &operation,
                  const QString &done)
{
    // Only Error is caught: its message replaces the success text, and other exceptions propagate.
    try {
        operation();
    } catch (const Error &error) {
        snackWhileShown(context, error.message());
        return;
    }
    snackWhileShown(context, done);
}

QCoro::Task<> payForLesson(QPointer<QWidget> context, Lesson lesson, LessonOperations operations,
                           std::shared_ptr<const TutorWorkspace> workspace)
{
    AddPaymentInputs inputs;
    inputs.workspace = workspace;
    inputs.addPayment = operations.addPayment;
    inputs.clock = operations.clock;
    inputs.initialStudentId = lesson.studentId;
    // The payment form opens with what is still due on the lesson.
    inputs.initialAmount = workspace->lessonRemainingAmount(lesson);
    // A lesson of a package is paid through its package.
    if (lesson.packageId && !lesson.packageId->isEmpty()) {
        inputs.initialPurpose = PaymentPurpose::package;
        inputs.initialPackageId = lesson.packageId;
    } else {
        // Also taken for a lesson whose packageId is set but empty.
        inputs.initialPurpose = PaymentPurpose::lesson;
        inputs.initialLessonId = lesson.id;
    }
    const bool saved = co_await showAddPaymentDialog(context, std::move(inputs));
    if (saved)
        snackWhileShown(context, QStringLiteral("Оплата добавлена"));
}

} // namespace

QCoro::Task<int> runLessonDialog(QDialog *dialog)
{
    // The dialog may be destroyed while awaited; the guard keeps deleteLater from reaching a freed
    // object.
    const QPointer<QDialog> guard(dialog);
    // open() shows it window-modal and returns at once; the result comes from the finished signal.
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (guard)
        guard->deleteLater();
    co_return result;
}

void snackWhileShown(const QPointer<QWidget> &context, const QString &text)
{
    // A hidden or destroyed context gets no snack; a shown snack lasts 4000 ms.
    if (context && context->isVisible())
        SnackBar::show(context, text, 4000);
}

QLabel *refusalLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The role comes first: the style sheet reads it when the label is first polished.
    label->setProperty("role", QStringLiteral("error"));
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->hide();
    return label;
}

void showRefusal(QLabel *label, const QString &text)
{
    label->setText(text);
    // An empty text hides the label, which is how runShowingRefusal clears an earlier refusal.
    label->setVisible(!text.isEmpty());
    announce(label, text);
}

bool runShowingRefusal(QLabel *error, const std::function<void()> &operation)
{
    // Clears any earlier refusal before each try.
    showRefusal(error, {});
    try {
        operation();
    } catch (const Error &refusal) {
        showRefusal(error, refusal.message());
        return false;
    }
    return true;
}

QCoro::Task<> handleLessonAction(QWidget *context, Lesson lesson, LessonAction action,
                                 LessonOperations operations,
                                 std::shared_ptr<const TutorWorkspace> workspace)
{
    // The context can be destroyed during any await, so later steps pass the guard rather than the
    // raw pointer.
    const QPointer<QWidget> guard(context);
    switch (action) {
    case LessonAction::documents:
        if (operations.documents)
            operations.documents(context, lesson);
        break;
    case LessonAction::message:
        if (operations.message)
            operations.message(context, lesson);
        break;
    case LessonAction::edit:
        // Without a series or without updateSeries, editing goes straight to the single-lesson
        // dialog.
        if (lesson.seriesId && operations.updateSeries) {
            const std::optional<EditScope> scope = co_await askEditScope(context);
            // A dismissed question or a destroyed context ends the action.
            if (!scope || !guard)
                co_return;
            if (*scope == futureLessons) {
                // A named value, not a braced temporary inside co_await: g++ 12 would destroy
                // such a temporary twice.
                LessonSeriesUpdateInputs inputs {workspace, lesson, operations.updateSeries,
                                                 operations.clock};
                co_await showLessonSeriesUpdateDialog(guard, std::move(inputs));
                co_return;
            }
        }
        // Also reached after the "Только это занятие" choice.
        co_await showEditLessonDialog(guard, lesson, operations.updateLesson, workspace);
        break;
    case LessonAction::done:
        // Runs at once with no dialog or confirmation.
        runWithSnack(
            guard, [&] { operations.updateLessonStatus(lesson.id, LessonStatus::completed); },
            QStringLiteral("Занятие отмечено проведенным"));
        break;
    case LessonAction::move:
        co_await showRescheduleDialog(guard, lesson, operations.rescheduleLesson, workspace);
        break;
    case LessonAction::payment:
        co_await payForLesson(guard, lesson, operations, workspace);
        break;
    case LessonAction::cancel:
        runWithSnack(
            guard, [&] { operations.updateLessonStatus(lesson.id, LessonStatus::canceled); },
            QStringLiteral("Занятие отменено"));
        break;
    case LessonAction::archive:
        runWithSnack(
            guard, [&] { operations.archiveLesson(lesson.id); },
            QStringLiteral("Занятие убрано в архив"));
        break;
    }
}

} // namespace kalinor

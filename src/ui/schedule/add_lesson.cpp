/*
 * Wires the lesson editor's inputs to the workspace controller: each callback the editor calls
 * stores through the controller, and the editor's task runs under showingErrors so an escaping
 * refusal reaches the window.
 */
#include "add_lesson.h"

#include "lesson_editor_dialog.h"
#include "store/workspace_controller.h"
#include "ui/kit/dialog_errors.h"
#include "ui/students/student_dialogs.h"

namespace kalinor {

void showAddLessonDialog(QWidget *window, WorkspaceController &controller, const QDateTime &moment,
                         std::optional<QString> initialStudentId)
{
    LessonEditorInputs inputs;
    inputs.workspace = controller.workspace();
    inputs.moment = moment;
    inputs.initialStudentId = std::move(initialStudentId);
    inputs.addLesson = [&controller](const NewLesson &lesson) {
        controller.addLesson(lesson.studentId, lesson.startsAt, lesson.durationMinutes,
                             lesson.topic, lesson.price, 0);
    };
    inputs.createStudent = [&controller](const QuickStudentDraft &draft) {
        return createStudentForLesson(controller, draft);
    };
    inputs.createService = [&controller](const TeachingServiceDraft &draft) {
        QString id = controller.createService(draft);
        // The new service's id goes back together with the controller's workspace read after the
        // creation, so the editor sees the service.
        return std::pair(std::move(id), controller.workspace());
    };
    showingErrors(window, showLessonEditorDialog(window, std::move(inputs)));
}

} // namespace kalinor

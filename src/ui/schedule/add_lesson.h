#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class QWidget;

namespace kalinor {

class WorkspaceController;

// Opens the new-lesson editor over `window` for the day of `moment` (at its time when it is not
// midnight), storing through the controller: the lesson, a student or a service made on the way.
// A refusal that escapes the editor is shown as a snack over the window.
void showAddLessonDialog(QWidget *window, WorkspaceController &controller, const QDateTime &moment,
                         std::optional<QString> initialStudentId = {});

} // namespace kalinor

#pragma once

#include "domain/drafts.h"
#include "domain/student_search.h"
#include "ui/kit/dialog_frame.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kalinor {

class WorkspaceController;

// The student form, new or edit. Saving calls `save` with the draft; an error it raises is shown
// in the dialog, which stays open. Object names of the fields: "student-last-name",
// "student-first-name", "student-middle-name", "student-subject", "student-contact",
// "student-price", "student-person-last-name", "student-person-first-name",
// "student-person-middle-name", "student-person-role", "student-person-contact",
// "student-contract-party", "student-status" (edit only), "student-note", "student-save",
// "student-cancel".
class StudentFormDialog : public DialogFrame
{
    Q_OBJECT

public:
    // A new student (`existing` none) or the edit of `existing`.
    StudentFormDialog(std::function<void(const StudentDraft &)> save,
                      const std::optional<Student> &existing, QWidget *parent = nullptr);

    // The draft of the form when it is valid ("Введите имя" otherwise).
    std::optional<StudentDraft> draft();
};

// The new-student dialog; saves through the controller's addStudent.
QCoro::Task<> showAddStudentDialog(QWidget *parent, WorkspaceController &controller);
// The edit dialog; yields true when saved.
QCoro::Task<bool> showEditStudentDialog(QWidget *parent, WorkspaceController &controller,
                                        Student student);

// Stores a student entered from a lesson dialog (default price 0, no subject, no note) and
// returns its id.
QString createStudentForLesson(WorkspaceController &controller, const QuickStudentDraft &draft);

} // namespace kalinor

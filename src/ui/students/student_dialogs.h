#pragma once

#include "domain/drafts.h"
#include "domain/student_search.h"
#include "ui/kit/dialog_frame.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLabel;
class QPlainTextEdit;

namespace kalinor {

class SelectField;
class TextField;
class WorkspaceController;

// The student form, new or edit. Saving calls `save` with the draft; an error it raises is shown
// in the dialog, which stays open. Object names of the fields: "student-last-name",
// "student-first-name", "student-middle-name", "student-subject", "student-contact",
// "student-price", "student-person-last-name", "student-person-first-name",
// "student-person-middle-name", "student-person-role", "student-person-contact",
// "student-contract-party", "student-status" (edit only), "student-note", "student-save",
// "student-cancel"; the error of a failed save is "student-error".
class StudentFormDialog : public DialogFrame
{
    Q_OBJECT

public:
    // A new student (`existing` none) or the edit of `existing`.
    StudentFormDialog(std::function<void(const StudentDraft &)> save,
                      const std::optional<Student> &existing, QWidget *parent = nullptr);

    // The draft of the form when it is valid ("Введите имя" otherwise).
    std::optional<StudentDraft> draft();

private:
    void submit();

    std::function<void(const StudentDraft &)> m_save;
    TextField *m_lastName;
    TextField *m_firstName;
    TextField *m_middleName;
    TextField *m_subject;
    TextField *m_contact;
    TextField *m_price;
    TextField *m_personLastName;
    TextField *m_personFirstName;
    TextField *m_personMiddleName;
    TextField *m_personRole;
    TextField *m_personContact;
    SelectField *m_contractParty;
    SelectField *m_status = nullptr;
    QPlainTextEdit *m_note;
    QLabel *m_error;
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

#pragma once

#include "domain/student_search.h"
#include "ui/kit/dialog_frame.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace kalinor {

class SegmentedButton;
class SwitchToggle;
class TextField;

// A small form for a student typed into a lesson dialog: the name parts split from the typed
// text, a contact, and optionally a contact person and who signs the contract.
// Object names: "quick-last-name", "quick-first-name", "quick-middle-name", "quick-contact",
// "quick-contact-person" (the switch), "quick-person-last-name", "quick-person-first-name",
// "quick-person-middle-name", "quick-person-role", "quick-person-phone", "quick-contract-party",
// "quick-create" (the main button), "quick-cancel".
class QuickStudentDialog : public DialogFrame
{
    Q_OBJECT

public:
    QuickStudentDialog(const QString &query, QWidget *parent = nullptr);

    // The draft when the form is valid ("Укажите имя" under the first name otherwise).
    std::optional<QuickStudentDraft> draft();

private:
    TextField *m_lastName;
    TextField *m_firstName;
    TextField *m_middleName;
    TextField *m_contact;
    SwitchToggle *m_personSwitch;
    QWidget *m_personBox;
    TextField *m_personLastName;
    TextField *m_personFirstName;
    TextField *m_personMiddleName;
    TextField *m_personRole;
    TextField *m_personPhone;
    SegmentedButton *m_contractParty;
};

// Shows the dialog; yields the draft, or none when it was closed without creating.
QCoro::Task<std::optional<QuickStudentDraft>> showQuickStudentDialog(QWidget *parent,
                                                                     QString query);

} // namespace kalinor

#pragma once

#include "domain/tutor_models.h"

class QWidget;

namespace kalinor {

class TutorWorkspace;

// The line under the name: the subject, the contact and the names of the student's services,
// the empty ones left out, joined with " · ".
QString profileDetails(const TutorWorkspace &workspace, const Student &student);

// The card "Контакты и договор": the rows "Ученик" (subject and contact), "Контактное лицо"
// (full name, role and phone) and "Договор" (with whom, and that party's full name), each with
// an icon and a label; an empty value reads "не указано".
// Object names: "profile-contacts", its values "profile-contacts-student",
// "profile-contacts-person", "profile-contacts-contract".
QWidget *profileContactsCard(const Student &student, QWidget *parent);

} // namespace kalinor

#pragma once

#include "documents/tutor_profile.h"

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace kalinor {

// The dialog "Реквизиты преподавателя": the seven fields of the tutor's details filled from
// `profile`; "Сохранить" stores TutorProfile::toSettings() one setting at a time through
// `saveSetting` (no validation, empty values too) and yields true; "Отмена" yields false.
// Object names: "tutor-profile-dialog", the fields "tutor-<full-name|status|inn|phone|email|
// address|payment-details>", "tutor-profile-save", "tutor-profile-cancel".
QCoro::Task<bool>
showTutorProfileDialog(QWidget *parent, TutorProfile profile,
                       std::function<void(const QString &key, const QString &value)> saveSetting);

// The one-line summary of the details for the settings: the full name, the status and "ИНН " +
// INN, those not blank, joined by " · "; "ФИО, ИНН, статус, контакты и реквизиты для
// договоров." when the profile is empty.
QString tutorProfileSummary(const TutorProfile &profile);

} // namespace kalinor

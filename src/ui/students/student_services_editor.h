#pragma once

#include "domain/drafts.h"
#include "domain/tutor_workspace.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QWidget;

namespace kalinor {

// Saves the student's whole selection; raises kalinor::Error on refusal.
using SaveStudentServices = std::function<void(const QList<StudentServiceDraft> &)>;

// Shows "Предметы и условия ученика": which catalogue services the student takes, each with the
// catalogue price or an individual price rule, and an optional standing discount. "Сохранить
// предметы" saves the whole selection and closes; a refusal is shown in the dialog, which stays
// open with everything as typed. Completes when it closes.
// Object names: "student-services-editor", "services-editor-error", "services-editor-empty",
// "services-editor-save"; per service (its id): "service-<id>" (the card), "service-<id>-check",
// "service-<id>-individual" (the switch), "service-<id>-mode" (options "hourly", "fixed"),
// "service-<id>-price", "service-<id>-discount" (options "none", "percent", "fixed"),
// "service-<id>-discount-value".
QCoro::Task<> showStudentServicesEditor(QWidget *parent, SaveStudentServices save,
                                        QString studentId,
                                        std::shared_ptr<const TutorWorkspace> workspace);

} // namespace kalinor

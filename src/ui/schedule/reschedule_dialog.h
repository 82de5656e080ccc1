#pragma once

#include "domain/tutor_workspace.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>

class QWidget;

namespace kalinor {

// Shows the dialog "Перенести занятие" (new date and time, with the live conflict notice for the
// lesson's own duration) and completes when it closes; a taken move closes it with the snack
// "Занятие перенесено", a refusal shows its message and keeps it open.
// Object names: "reschedule-dialog", "reschedule-date", "reschedule-time",
// "reschedule-conflicts", "reschedule-error" (a refusal), "reschedule-cancel", "reschedule-save".
QCoro::Task<> showRescheduleDialog(
    QWidget *parent, Lesson lesson,
    std::function<void(const QString &lessonId, const QDateTime &startsAt)> reschedule,
    std::shared_ptr<const TutorWorkspace> workspace);

} // namespace kalinor

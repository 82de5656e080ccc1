#pragma once

#include "domain/clock.h"
#include "domain/tutor_models.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <functional>
#include <memory>

class QWidget;

namespace kalinor {

// The operations the dialogs call; each raises kalinor::Error on refusal (the dialog then stays
// open with the values entered and shows the message).
using AddHomework = std::function<void(const QString &studentId, const QString &text, QDate due)>;
using UpdateHomework =
    std::function<void(const QString &homeworkId, const QString &text, QDate due)>;

// "Новое задание": the text (required) and "Срок: " with the due date, three days from now.
// Object names: "homework-dialog", "homework-text", "homework-due", "homework-error",
// "homework-cancel", "homework-save".
QCoro::Task<> showAddHomeworkDialog(QWidget *parent, AddHomework addHomework, Student student,
                                    std::shared_ptr<const Clock> clock);

// "Редактировать задание": the same form, starting from the assignment.
QCoro::Task<> showEditHomeworkDialog(QWidget *parent, Homework homework,
                                     UpdateHomework updateHomework);

} // namespace kalinor

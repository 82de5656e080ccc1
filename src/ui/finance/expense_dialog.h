#pragma once

#include "domain/clock.h"
#include "domain/tutor_models.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kalinor {

// The expense form's values as it hands them over: amount in whole rubles, the day, the category
// (one of the list or the tutor's own, trimmed) and the comment (trimmed).
struct ExpenseDraftValues
{
    qint64 amount = 0;
    QDateTime spentAt;
    QString category;
    QString comment;
};

// What the expense form needs from its caller.
struct ExpenseDialogInputs
{
    std::function<void(const ExpenseDraftValues &)> save; // add or update; raises kalinor::Error
    std::shared_ptr<const Clock> clock;
    std::optional<Expense> expense; // none: a new expense
};

// Shows the expense form ("Новый расход" or "Изменить расход") and completes when it closes.
// Object names: "expense-dialog", "expense-amount", "expense-category", "expense-date",
// "expense-own-category", "expense-comment", "expense-error", "expense-cancel", "expense-save".
QCoro::Task<> showExpenseDialog(QWidget *parent, ExpenseDialogInputs inputs);

} // namespace kalinor

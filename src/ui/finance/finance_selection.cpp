/*
 * Selects what the finance lists show from a workspace snapshot: the payments of a range filtered
 * by student and state, the expenses of a range, and whether the payment list differs from the
 * paid payments the figures count. Also formats a moment as a local date and looks up a student's
 * name, with a placeholder when the student is unknown.
 */
#include "finance_selection.h"

#include "domain/errors.h"
#include "domain/formatters.h"

#include <QSet>

namespace kalinor {

QList<Payment> listedPayments(const TutorWorkspace &workspace, const FinanceDateRange &range,
                              const FinanceListFilter &filter)
{
    // An unset filter passes every payment. The workspace's order is kept in the result.
    const MomentSpan span = range.moments();
    QList<Payment> listed;
    for (const Payment &payment : workspace.payments()) {
        if (filter.studentId && payment.studentId != *filter.studentId)
            continue;
        if (filter.state && payment.status != *filter.state)
            continue;
        if (span.contains(payment.paidAt))
            listed.append(payment);
    }
    return listed;
}

bool listDiffersFromFigures(const TutorWorkspace &workspace, const FinanceDateRange &range,
                            const QList<Payment> &listed)
{
    // Ids are unique: the sets are equal when every listed payment is a paid one of the range
    // and there are as many of those as listed.
    const MomentSpan span = range.moments();
    qsizetype paidInRange = 0;
    for (const Payment &payment : workspace.payments()) {
        if (payment.status == PaymentState::paid && span.contains(payment.paidAt))
            ++paidInRange;
    }
    // Different counts already prove a difference. With equal counts, every listed payment must
    // still be paid: three paid in the range and a list of three with one unpaid gives true.
    if (paidInRange != listed.size())
        return true;
    for (const Payment &payment : listed) {
        if (payment.status != PaymentState::paid)
            return true;
    }
    return false;
}

QList<Expense> listedExpenses(const TutorWorkspace &workspace, const FinanceDateRange &range)
{
    const MomentSpan span = range.moments();
    QList<Expense> listed;
    for (const Expense &expense : workspace.expenses()) {
        // Only the range applies; expenses have no filters.
        if (span.contains(expense.spentAt))
            listed.append(expense);
    }
    return listed;
}

QString shortDate(const QDateTime &moment)
{
    // Converted to local time first, so a moment near midnight is shown on the user's local day.
    return dateText(moment.toLocalTime().date());
}

QString studentNameOf(const TutorWorkspace &workspace, const QString &studentId)
{
    try {
        // An unknown id makes studentById throw StateError, which becomes a placeholder name
        // instead of failing the row.
        return workspace.studentById(studentId).fullName();
    } catch (const StateError &) {
        return QStringLiteral("Ученик не найден");
    }
}

} // namespace kalinor

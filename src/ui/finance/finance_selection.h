#pragma once

#include "domain/finance_summary.h"
#include "domain/tutor_workspace.h"

#include <QList>
#include <QString>

#include <optional>

namespace kalinor {

// What the finance page lists for its period and filters.
struct FinanceListFilter
{
    std::optional<QString> studentId; // none: every student
    std::optional<PaymentState> state = PaymentState::paid; // none: every state
};

// The payments of the range that pass the filters, in the snapshot's order (newest first).
QList<Payment> listedPayments(const TutorWorkspace &workspace, const FinanceDateRange &range,
                              const FinanceListFilter &filter);
// Whether the listed payments are other than the range's paid payments (which the figures sum):
// the page then says that the filters apply to the list only.
bool listDiffersFromFigures(const TutorWorkspace &workspace, const FinanceDateRange &range,
                            const QList<Payment> &listed);
// The expenses of the range, in the snapshot's order (newest first).
QList<Expense> listedExpenses(const TutorWorkspace &workspace, const FinanceDateRange &range);

// A date as the page shows it: 05.03.2026.
QString shortDate(const QDateTime &moment);
// The name of the student of a payment, or a note that the student is not loaded.
QString studentNameOf(const TutorWorkspace &workspace, const QString &studentId);

} // namespace kalinor

/*
 * Computes the finance summary for a date range: income split by payer type, expenses, tax, profit
 * before and after tax, total debt and prepayment, and use of the annual income limit. Only paid
 * payments count. The yearly income always covers the calendar year of `now`, whatever range is
 * chosen. It also turns period presets into date ranges, gives each tax regime's preset values,
 * and judges how close income is to the limit.
 */
#include "finance_summary.h"

#include "errors.h"
#include "tutor_workspace.h"

#include <algorithm>
#include <cmath>

namespace kalinor {

namespace {

// Share of the annual limit from which income counts as approaching it.
constexpr double approachingLimitShare = 0.85;

// Income × rate in basis points, rounded to whole rubles, halves away from zero.
qint64 taxOn(qint64 income, qint64 rateBasisPoints)
{
    // Example: 12 345 rubles at 400 basis points is 493.8, rounded to 494.
    return std::llround(static_cast<double>(income)
                        * (static_cast<double>(rateBasisPoints) / 10000.0));
}

} // namespace

QDateTime FinanceDateRange::startInclusive() const
{
    // startOfDay() gives the first moment of the day should midnight itself be skipped.
    return start.startOfDay();
}

QDateTime FinanceDateRange::endExclusive() const
{
    // The first moment of the day after `end`, so every moment of the end day lies inside the
    // range.
    return end.addDays(1).startOfDay();
}

bool FinanceDateRange::contains(const QDateTime &moment) const
{
    return moments().contains(moment);
}

FinanceDateRange FinanceDateRange::forPreset(FinancePeriodPreset preset, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    const QDate monthStart(today.year(), today.month(), 1);
    switch (preset) {
    case FinancePeriodPreset::currentMonth:
        // The current month runs from its first day to today, not to the end of the month.
        return {monthStart, today};
    case FinancePeriodPreset::threeMonths:
        // Two months back from the first day of the current month, so the range covers three
        // calendar months counting the current one; sixMonths likewise covers six.
        return {monthStart.addMonths(-2), today};
    case FinancePeriodPreset::sixMonths:
        return {monthStart.addMonths(-5), today};
    case FinancePeriodPreset::currentYear:
        return {QDate(today.year(), 1, 1), today};
    case FinancePeriodPreset::custom:
        break;
    }
    // Reached only for custom, which has no dates of its own.
    throw InvalidArgument(QStringLiteral("Для своего периода укажите даты"),
                          QStringLiteral("preset"), toStoredName(preset));
}

FinanceSummary FinanceSummaryCalculator::calculate(const QDateTime &now,
                                                   const FinanceDateRange &range,
                                                   const TutorWorkspace &workspace)
{
    const MomentSpan period = range.moments();
    const int year = now.toLocalTime().date().year();
    const MomentSpan wholeYear =
        FinanceDateRange {QDate(year, 1, 1), QDate(year, 12, 31)}.moments();
    const TaxSettings &tax = workspace.taxSettings();

    FinanceSummary summary;
    for (const Payment &payment : workspace.payments()) {
        if (payment.status != PaymentState::paid)
            continue;
        // Checked before the period test, so a payment outside the chosen range can still count
        // toward the year.
        if (wholeYear.contains(payment.paidAt))
            summary.yearIncome += payment.amount;
        if (!period.contains(payment.paidAt))
            continue;
        if (payment.payerType == PaymentPayerType::legalEntity)
            summary.legalEntityIncome += payment.amount;
        else
            summary.individualIncome += payment.amount;
    }
    summary.income = summary.individualIncome + summary.legalEntityIncome;

    for (const Expense &expense : workspace.expenses()) {
        if (period.contains(expense.spentAt))
            summary.expenses += expense.amount;
    }

    if (tax.regime != TaxRegime::none) {
        // Each payer type is taxed at its own rate and rounded separately, then the two results
        // are added.
        summary.tax = taxOn(summary.individualIncome, tax.individualRateBasisPoints)
            + taxOn(summary.legalEntityIncome, tax.legalEntityRateBasisPoints);
    }
    summary.beforeTax = summary.income - summary.expenses;
    summary.afterTax = summary.beforeTax - summary.tax;

    for (const Student &student : workspace.students()) {
        // A negative balance adds its absolute value to the debt: −1 500 makes debtTotal grow by 1
        // 500. A zero balance adds nothing to either total.
        if (student.balance < 0)
            summary.debtTotal -= student.balance;
        else
            summary.prepaidTotal += student.balance;
    }

    summary.limitRemaining = tax.annualIncomeLimit - summary.yearIncome;
    // A limit below 1 gives zero usage instead of dividing by zero; 1 700 000 against a limit of 2
    // 000 000 gives 0.85.
    summary.limitUsage = tax.annualIncomeLimit < 1
        ? 0.0
        : static_cast<double>(summary.yearIncome) / static_cast<double>(tax.annualIncomeLimit);
    return summary;
}

std::optional<TaxRegimePreset> taxRegimePreset(TaxRegime regime)
{
    switch (regime) {
    case TaxRegime::none:
        return TaxRegimePreset {0, 0, 0};
    case TaxRegime::npd:
        return TaxRegimePreset {2400000, 400, 600};
    case TaxRegime::usnIncome:
        return TaxRegimePreset {490500000, 600, 600};
    case TaxRegime::custom:
        // Custom has no preset and yields none.
        break;
    }
    return std::nullopt;
}

double clampedLimitUsage(const FinanceSummary &summary)
{
    return std::clamp(summary.limitUsage, 0.0, 1.0);
}

bool isApproachingIncomeLimit(const FinanceSummary &summary, const TaxSettings &tax)
{
    // Needs a tax regime and a limit of at least 1. The clamped share is compared, so usage above
    // 1 still counts as approaching.
    return tax.regime != TaxRegime::none && tax.annualIncomeLimit >= 1
        && clampedLimitUsage(summary) >= approachingLimitShare;
}

bool isIncomeLimitReached(const FinanceSummary &summary)
{
    // Uses the unclamped share; with a limit below 1 the usage is zero, so this is false.
    return summary.limitUsage >= 1.0;
}

} // namespace kalinor

#pragma once

#include "enumerations.h"
#include "tutor_models.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace kalinor {

class TutorWorkspace;

// The period choices of the finance page, in the order the page offers them.
enum class FinancePeriodPreset { currentMonth, threeMonths, sixMonths, currentYear, custom };

template<> struct EnumTable<FinancePeriodPreset>
{
    using E = FinancePeriodPreset;
    static constexpr std::array<EnumEntry<E>, 5> entries {{
        {E::currentMonth, "currentMonth", ""},
        {E::threeMonths, "threeMonths", ""},
        {E::sixMonths, "sixMonths", ""},
        {E::currentYear, "currentYear", ""},
        {E::custom, "custom", ""},
    }};
};

// A half-open span of moments, [from, to).
struct MomentSpan
{
    QDateTime from;
    QDateTime to;

    bool contains(const QDateTime &moment) const
    {
        return moment.isValid() && moment >= from && moment < to;
    }
};

// A run of calendar days, both ends inclusive. A moment belongs to it when its local date does.
struct FinanceDateRange
{
    QDate start;
    QDate end;

    // Local midnight of the first day.
    QDateTime startInclusive() const;
    // Local midnight of the day after the last one: a calendar day later, so a day with a
    // daylight-saving change keeps its 23 or 25 hours.
    QDateTime endExclusive() const;
    // Whether the moment, taken in local time, is on one of the days.
    bool contains(const QDateTime &moment) const;
    // The moments of the days, from startInclusive() to endExclusive(): for testing many moments
    // against the range, the two midnights worked out once.
    MomentSpan moments() const { return {startInclusive(), endExclusive()}; }

    // The range of a preset: from the first of a month (or of January) to today, now's local
    // date. Throws InvalidArgument for custom, whose dates the user picks.
    static FinanceDateRange forPreset(FinancePeriodPreset preset, const QDateTime &now);

    friend bool operator==(const FinanceDateRange &, const FinanceDateRange &) = default;
};

// The figures of the finance page. Amounts are whole rubles.
struct FinanceSummary
{
    qint64 income = 0; // paid in the range, both payer types
    qint64 individualIncome = 0;
    qint64 legalEntityIncome = 0; // legal entities and sole proprietors
    qint64 expenses = 0;
    qint64 beforeTax = 0; // income - expenses
    qint64 tax = 0; // estimated on income alone
    qint64 afterTax = 0; // income - expenses - tax
    qint64 debtTotal = 0; // what students owe, as a positive amount
    qint64 prepaidTotal = 0;
    qint64 yearIncome = 0; // paid in now's calendar year, whatever the range
    qint64 limitRemaining = 0; // annual limit - yearIncome, may be negative
    double limitUsage = 0; // yearIncome / annual limit, 0 for a limit below 1; may exceed 1

    friend bool operator==(const FinanceSummary &, const FinanceSummary &) = default;
};

class FinanceSummaryCalculator
{
public:
    // Sums the paid payments and the expenses of the range, estimates the tax per payer type
    // (each part rounded to whole rubles on its own, halves away from zero; nothing with the
    // regime none), totals the students' debts and prepayments (archived students included) and
    // sets the year's income against the annual limit. `now` only picks the year.
    static FinanceSummary calculate(const QDateTime &now, const FinanceDateRange &range,
                                    const TutorWorkspace &workspace);
};

// The limit and rates a tax regime suggests.
struct TaxRegimePreset
{
    qint64 annualIncomeLimit = 0;
    qint64 individualRateBasisPoints = 0;
    qint64 legalEntityRateBasisPoints = 0;

    friend bool operator==(const TaxRegimePreset &, const TaxRegimePreset &) = default;
};

// The preset of a regime; none for custom, whose values are the tutor's own.
std::optional<TaxRegimePreset> taxRegimePreset(TaxRegime regime);

// The share of the annual limit used, held to 0...1 for display.
double clampedLimitUsage(const FinanceSummary &summary);
// Whether to warn that the year's income nears the limit: a limit of at least 1 ruble, at least
// 85 % of it used and a regime other than none. Stays true once the limit is reached.
bool isApproachingIncomeLimit(const FinanceSummary &summary, const TaxSettings &tax);
// Whether the year's income has reached the limit (a usage of 1 or more).
bool isIncomeLimitReached(const FinanceSummary &summary);

} // namespace kalinor

/*
 * Tests the finance domain: date ranges built from period presets, the local-midnight bounds of
 * those ranges, and the calculator that derives income, expenses, tax, year income, income-limit
 * use, debt and prepayment from a TutorWorkspace. The factory functions build minimal payments,
 * expenses, students and tax settings. `calculate` wraps the data in a workspace and uses the
 * March 2024 range and a "now" of 20 March unless a case passes others. Every moment is a local
 * date-time, so the results follow the time zone the runner sets.
 */
#include "domain/errors.h"
#include "domain/finance_summary.h"
#include "domain/tutor_workspace.h"

#include "support/printers.h"

#include <gtest/gtest.h>

#include <vector>

namespace kalinor {

// gtest finds these printers through argument-dependent lookup because they sit in the types'
// namespace, so failure messages show dates and fields instead of raw bytes.
inline void PrintTo(const FinanceDateRange &range, std::ostream *out)
{
    *out << range.start.toString(Qt::ISODate).toStdString() << " .. "
         << range.end.toString(Qt::ISODate).toStdString();
}

// Prints every field of the summary so that a failed comparison shows which figure differs.
inline void PrintTo(const FinanceSummary &s, std::ostream *out)
{
    *out << "{income " << s.income << " = " << s.individualIncome << " + " << s.legalEntityIncome
         << ", expenses " << s.expenses << ", before tax " << s.beforeTax << ", tax " << s.tax
         << ", after tax " << s.afterTax << ", debt " << s.debtTotal << ", prepaid "
         << s.prepaidTotal << ", year " << s.yearIncome << ", limit remaining " << s.limitRemaining
         << ", usage " << s.limitUsage << '}';
}

// Rates are in basis points: 400 bp is 4 %.
inline void PrintTo(const TaxRegimePreset &preset, std::ostream *out)
{
    *out << "limit " << preset.annualIncomeLimit << ", " << preset.individualRateBasisPoints
         << " bp, " << preset.legalEntityRateBasisPoints << " bp";
}

namespace {

constexpr auto individual = PaymentPayerType::individual;
constexpr auto legalEntity = PaymentPayerType::legalEntity;

// A local date-time.
QDateTime at(int year, int month, int day, int hour = 12, int minute = 0)
{
    // The default time of noon keeps a date well away from the midnight boundaries that the range
    // tests probe.
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// By default a payment is a paid lesson from an individual, which counts as income whenever its
// date is in range.
Payment payment(qint64 amount, QDateTime paidAt, PaymentPayerType payer = individual,
                PaymentState state = PaymentState::paid,
                PaymentPurpose purpose = PaymentPurpose::lesson)
{
    Payment p;
    p.id = QStringLiteral("p-%1").arg(amount);
    p.studentId = QStringLiteral("st-1");
    p.amount = amount;
    p.paidAt = std::move(paidAt);
    p.payerType = payer;
    p.status = state;
    p.purpose = purpose;
    return p;
}

Expense expense(qint64 amount, QDateTime spentAt)
{
    Expense e;
    e.id = QStringLiteral("e-%1").arg(amount);
    e.amount = amount;
    e.spentAt = std::move(spentAt);
    return e;
}

// A negative balance is debt and a positive one is prepayment. A student is archived either by
// status or by the flag, and both are settable here.
Student student(qint64 balance, StudentStatus status = StudentStatus::active,
                bool archivedFlag = false)
{
    Student s;
    s.id = QStringLiteral("st-%1").arg(balance);
    s.balance = balance;
    s.status = status;
    s.archivedFlag = archivedFlag;
    return s;
}

// Arguments follow the aggregate order of TaxSettings: regime, annual income limit, then the
// individual and legal-entity rates in basis points.
TaxSettings taxSettings(TaxRegime regime, qint64 limit, qint64 individualBp, qint64 legalBp)
{
    return {regime, limit, individualBp, legalBp};
}

// Built on demand: a local date-time made during static initialisation would be made before
// the test runner has set the time zone.
QDateTime march20()
{
    return at(2024, 3, 20);
}

// Both dates are inclusive; the range stops at midnight at the start of 1 April.
const FinanceDateRange march {QDate(2024, 3, 1), QDate(2024, 3, 31)};

// Data is taken by value and moved into the workspace, so a caller that still needs its data must
// pass a copy.
FinanceSummary calculate(TutorWorkspace::Data data, const FinanceDateRange &range = march,
                         const QDateTime &now = march20())
{
    const TutorWorkspace workspace(std::move(data));
    return FinanceSummaryCalculator::calculate(now, range, workspace);
}

// The start goes back N−1 whole months to the first of that month: three months from 15 March
// begins on 1 January, and from 15 February on 1 December 2023. The end is always today's date.
TEST(FinanceDateRange, PresetsRunFromTheFirstOfAMonthToToday)
{
    using P = FinancePeriodPreset;
    struct Case
    {
        QDateTime now;
        P preset;
        QDate start, end;
    } cases[] = {
        {at(2024, 3, 15), P::currentMonth, QDate(2024, 3, 1), QDate(2024, 3, 15)},
        {at(2024, 3, 15), P::threeMonths, QDate(2024, 1, 1), QDate(2024, 3, 15)},
        {at(2024, 3, 15), P::sixMonths, QDate(2023, 10, 1), QDate(2024, 3, 15)},
        {at(2024, 3, 15), P::currentYear, QDate(2024, 1, 1), QDate(2024, 3, 15)},
        {at(2024, 2, 15), P::sixMonths, QDate(2023, 9, 1), QDate(2024, 2, 15)},
        {at(2024, 2, 15), P::threeMonths, QDate(2023, 12, 1), QDate(2024, 2, 15)},
        {at(2024, 1, 1, 0, 0), P::currentMonth, QDate(2024, 1, 1), QDate(2024, 1, 1)},
        {at(2024, 12, 31, 23, 59), P::currentYear, QDate(2024, 1, 1), QDate(2024, 12, 31)},
        // The local date decides, however the moment is represented.
        {at(2024, 4, 1, 0, 30).toUTC(), P::currentMonth, QDate(2024, 4, 1), QDate(2024, 4, 1)},
    };
    for (const auto &c : cases) {
        // A failure names both the preset and the moment it was built from.
        EXPECT_EQ(FinanceDateRange::forPreset(c.preset, c.now), (FinanceDateRange {c.start, c.end}))
            << toStoredName(c.preset).toStdString() << " on "
            << c.now.toString(Qt::ISODate).toStdString();
    }
}

TEST(FinanceDateRange, CustomPresetHasNoRangeOfItsOwn)
{
    // Only InvalidArgument is caught, so any other exception still fails the test.
    try {
        FinanceDateRange::forPreset(FinancePeriodPreset::custom, march20());
        ADD_FAILURE() << "no error for the custom preset";
    } catch (const InvalidArgument &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Для своего периода укажите даты"));
    }
}

TEST(FinanceDateRange, BoundsAreLocalMidnightsOfCalendarDays)
{
    // startInclusive is local midnight of the first day, and endExclusive is local midnight of the
    // day after the last.
    EXPECT_EQ(march.startInclusive(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    EXPECT_EQ(march.endExclusive(), QDateTime(QDate(2024, 4, 1), QTime(0, 0)));

    // Days on which the clocks change (in New York in 2024, in Moscow in 2010) last 23 or 25
    // hours; the range still ends at the next local midnight.
    struct Case
    {
        QDate end;
        QDateTime moment;
        bool inside;
    } cases[] = {
        {QDate(2024, 3, 31), at(2024, 3, 31, 23, 30), true},
        {QDate(2024, 3, 31), at(2024, 4, 1, 0, 0), false},
        {QDate(2024, 3, 31), at(2024, 4, 1, 0, 0).toUTC(), false},
        {QDate(2024, 3, 31), at(2024, 3, 31, 23, 30).toUTC(), true},
        {QDate(2024, 3, 10), at(2024, 3, 11, 0, 30), false}, // New York: spring forward
        {QDate(2024, 11, 3), at(2024, 11, 3, 23, 30), true}, // New York: fall back
        {QDate(2010, 3, 28), at(2010, 3, 29, 0, 30), false}, // Moscow: spring forward
        {QDate(2010, 10, 31), at(2010, 10, 31, 23, 30), true}, // Moscow: fall back
    };
    for (const auto &c : cases) {
        // Each range spans four days and ends on the day being checked.
        const FinanceDateRange range {c.end.addDays(-3), c.end};
        // The end is the next calendar midnight, not the start plus a fixed number of seconds, so
        // a 23- or 25-hour day does not shift it.
        EXPECT_EQ(range.endExclusive(), QDateTime(c.end.addDays(1), QTime(0, 0)))
            << c.end.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(range.contains(c.moment), c.inside)
            << c.moment.toString(Qt::ISODate).toStdString();
    }

    EXPECT_TRUE(march.contains(at(2024, 3, 1, 0, 0)));
    // 29 February at 23:59:59 is one second before the range and stays outside.
    EXPECT_FALSE(march.contains(at(2024, 2, 29, 23, 59).addSecs(59)));
    // An invalid QDateTime never falls inside a range.
    EXPECT_FALSE(march.contains(QDateTime()));
}

// Year income covers the whole calendar year of now regardless of the range, so a payment on 31
// December counts although it is after now. Every purpose counts, and pending, failed or refunded
// payments count nowhere.
TEST(FinanceSummaryCalculator, OnlyPaidPaymentsInsideTheRangeCount)
{
    using S = PaymentState;
    using U = PaymentPurpose;
    // Each payment alone, with the range March 2024 and now in March 2024.
    struct Case
    {
        const char *what;
        Payment payment;
        qint64 income, yearIncome;
    } cases[] = {
        {"last day 23:30", payment(100, at(2024, 3, 31, 23, 30)), 100, 100},
        {"next day 00:00", payment(100, at(2024, 4, 1, 0, 0)), 0, 100},
        {"first day 00:00", payment(100, at(2024, 3, 1, 0, 0), legalEntity), 100, 100},
        {"day before 23:59", payment(100, at(2024, 2, 29, 23, 59)), 0, 100},
        {"end of the year", payment(100, at(2024, 12, 31, 23, 30)), 0, 100},
        {"next year", payment(100, at(2025, 1, 1, 0, 0)), 0, 0},
        {"last year", payment(100, at(2023, 12, 31, 23, 30)), 0, 0},
        {"prepayment", payment(100, march20(), individual, S::paid, U::prepayment), 100, 100},
        {"package", payment(100, march20(), legalEntity, S::paid, U::package), 100, 100},
        {"subscription", payment(100, march20(), individual, S::paid, U::subscription), 100, 100},
        {"pending", payment(100, march20(), individual, S::pending), 0, 0},
        {"failed", payment(100, march20(), legalEntity, S::failed), 0, 0},
        {"refunded", payment(100, march20(), individual, S::refunded), 0, 0},
    };
    for (const auto &c : cases) {
        // Each case gets fresh data, so the expected figures come from its one payment alone.
        TutorWorkspace::Data data;
        data.payments = {c.payment};
        const FinanceSummary summary = calculate(std::move(data));
        EXPECT_EQ(summary.income, c.income) << c.what;
        EXPECT_EQ(summary.yearIncome, c.yearIncome) << c.what;
    }
}

TEST(FinanceSummaryCalculator, FullSummaryOfAPeriod)
{
    TutorWorkspace::Data data; // default tax settings: npd, 2 400 000, 4 % and 6 %
    data.payments = {
        payment(6000, at(2024, 3, 2)),
        payment(4000, at(2024, 3, 31, 23, 30)),
        payment(5000, at(2024, 3, 10), legalEntity),
        payment(20000, at(2024, 1, 15), legalEntity), // this year, before the range
        payment(900, march20(), individual, PaymentState::refunded),
    };
    data.expenses = {
        expense(1500, at(2024, 3, 5)), expense(500, at(2024, 3, 31, 23, 30)),
        expense(7000, at(2024, 4, 1, 0, 0)), // the day after the range
    };

    // Income 6000 + 4000 + 5000 = 15000 (the January payment is outside March and the refunded one
    // never counts). Expenses are 1500 + 500, since the 7000 falls on 1 April. Tax is 4 % of 10000
    // plus 6 % of 5000, taken on income and not on the 13000 before tax. Year income is 15000 +
    // 20000, leaving 2400000 − 35000 of the limit. Debt and prepayment stay 0 without students.
    FinanceSummary expected;
    expected.income = 15000;
    expected.individualIncome = 10000;
    expected.legalEntityIncome = 5000;
    expected.expenses = 2000;
    expected.beforeTax = 13000;
    expected.tax = 700; // 400 + 300
    expected.afterTax = 12300;
    expected.yearIncome = 35000;
    expected.limitRemaining = 2365000;
    expected.limitUsage = 35000.0 / 2400000.0;
    EXPECT_EQ(calculate(std::move(data)), expected);
}

TEST(FinanceSummaryCalculator, TaxIsRoundedPerPayerTypeHalvesAwayFromZero)
{
    using R = TaxRegime;
    struct Case
    {
        TaxSettings settings;
        qint64 individualIncome, legalEntityIncome, expectedTax;
    } cases[] = {
        {taxSettings(R::npd, 2400000, 400, 600), 10000, 5000, 700},
        {taxSettings(R::usnIncome, 490500000, 600, 600), 10000, 5000, 900},
        {taxSettings(R::npd, 2400000, 400, 600), 12, 0, 0}, // 0.48
        {taxSettings(R::npd, 2400000, 400, 600), 13, 0, 1}, // 0.52
        {taxSettings(R::custom, 0, 200, 0), 125, 0, 3}, // 2.5, not the even 2
        {taxSettings(R::custom, 0, 0, 200), 0, 125, 3},
        {taxSettings(R::custom, 0, 400, 400), 12, 12, 0}, // 0.48 + 0.48, not round(0.96)
        {taxSettings(R::custom, 0, 400, 400), 13, 13, 2}, // 0.52 + 0.52, not round(1.04)
        {taxSettings(R::none, 2400000, 400, 600), 10000, 5000, 0}, // rates stored but unused
    };
    for (const auto &c : cases) {
        TutorWorkspace::Data data;
        data.taxSettings = c.settings;
        // A zero income is skipped rather than added as a zero payment.
        if (c.individualIncome)
            data.payments.append(payment(c.individualIncome, march20(), individual));
        if (c.legalEntityIncome)
            data.payments.append(payment(c.legalEntityIncome, march20(), legalEntity));
        const FinanceSummary summary = calculate(std::move(data));
        const auto where = ::testing::PrintToString(c.settings);
        EXPECT_EQ(summary.tax, c.expectedTax)
            << c.individualIncome << " + " << c.legalEntityIncome << " under " << where;
        // After-tax equals income minus tax here only because these cases have no expenses.
        EXPECT_EQ(summary.afterTax, summary.income - c.expectedTax) << where;
    }
}

TEST(FinanceSummaryCalculator, ExpensesAboveIncomeDoNotReduceTheTax)
{
    TutorWorkspace::Data data;
    data.payments = {payment(1000, march20())};
    data.expenses = {expense(5000, march20())};
    // Tax is 4 % of the 1000 income, not of the negative 4000 before tax, and after tax is −4000 −
    // 40.
    const FinanceSummary summary = calculate(std::move(data));
    EXPECT_EQ(summary.beforeTax, -4000);
    EXPECT_EQ(summary.tax, 40);
    EXPECT_EQ(summary.afterTax, -4040);
}

TEST(FinanceSummaryCalculator, YearIncomeFollowsNowNotTheRangeOrPayerType)
{
    TutorWorkspace::Data data;
    data.payments = {
        payment(300, at(2023, 5, 5)),
        payment(100, at(2024, 2, 1), individual),
        payment(200, at(2024, 6, 15), legalEntity),
    };
    const FinanceDateRange lastYear {QDate(2023, 1, 1), QDate(2023, 12, 31)};
    // The range is 2023 but now is in 2024, so income and year income come from different years.
    const FinanceSummary summary = calculate(std::move(data), lastYear, at(2024, 6, 15));
    EXPECT_EQ(summary.income, 300);
    EXPECT_EQ(summary.yearIncome, 300); // 100 + 200
}

TEST(FinanceSummaryCalculator, DebtAndPrepaymentOverEveryStudent)
{
    TutorWorkspace::Data data;
    // Debt is 500 + 300 and prepayment is 200 + 1000, archived students included; a zero balance
    // counts toward neither.
    data.students = {
        student(-500),
        student(-300, StudentStatus::active, true), // archived by flag
        student(200, StudentStatus::archived), // archived by status
        student(0),
        student(1000, StudentStatus::paused),
    };
    const FinanceSummary summary = calculate(std::move(data));
    EXPECT_EQ(summary.debtTotal, 800);
    EXPECT_EQ(summary.prepaidTotal, 1200);
}

TEST(FinanceIncomeLimit, UsageRemainderAndWarnings)
{
    using R = TaxRegime;
    struct Case
    {
        TaxRegime regime;
        qint64 limit, yearIncome, remaining;
        double usage, clamped;
        bool approaching, reached;
    } cases[] = {
        {R::npd, 2400000, 2039999, 360001, 2039999.0 / 2400000.0, 2039999.0 / 2400000.0, false,
         false},
        {R::npd, 2400000, 2040000, 360000, 0.85, 0.85, true, false},
        {R::npd, 2400000, 2400000, 0, 1.0, 1.0, true, true},
        {R::usnIncome, 2400000, 3000000, -600000, 1.25, 1.0, true, true},
        {R::none, 2400000, 3000000, -600000, 1.25, 1.0, false, true},
        {R::custom, 0, 50000, -50000, 0.0, 0.0, false, false},
        {R::custom, -10, 50000, -50010, 0.0, 0.0, false, false},
        {R::custom, 1, 1, 0, 1.0, 1.0, true, true},
    };
    for (const auto &c : cases) {
        TutorWorkspace::Data data;
        data.taxSettings = taxSettings(c.regime, c.limit, 400, 600);
        // 10 January is in the year of now but outside the March range, so only the year figures
        // see this payment.
        data.payments = {payment(c.yearIncome, at(2024, 1, 10))};
        // The data is copied into calculate because its tax settings are read again below.
        const FinanceSummary summary = calculate(data);
        const auto where = ::testing::PrintToString(data.taxSettings);
        EXPECT_EQ(summary.yearIncome, c.yearIncome) << where;
        EXPECT_EQ(summary.limitRemaining, c.remaining) << where;
        EXPECT_DOUBLE_EQ(summary.limitUsage, c.usage) << where;
        EXPECT_DOUBLE_EQ(clampedLimitUsage(summary), c.clamped) << where;
        EXPECT_EQ(isApproachingIncomeLimit(summary, data.taxSettings), c.approaching) << where;
        EXPECT_EQ(isIncomeLimitReached(summary), c.reached) << where;
    }
}

TEST(FinanceTaxRegimePresets, EachRegimeSuggestsItsLimitAndRates)
{
    // The npd preset equals the default tax settings that the full-summary test relies on; custom
    // has no preset, so the user must supply its values.
    EXPECT_EQ(taxRegimePreset(TaxRegime::none), (TaxRegimePreset {0, 0, 0}));
    EXPECT_EQ(taxRegimePreset(TaxRegime::npd), (TaxRegimePreset {2400000, 400, 600}));
    EXPECT_EQ(taxRegimePreset(TaxRegime::usnIncome), (TaxRegimePreset {490500000, 600, 600}));
    EXPECT_EQ(taxRegimePreset(TaxRegime::custom), std::nullopt);
}

TEST(FinancePeriodPreset, StoredNamesInDeclaredOrder)
{
    std::vector<QString> names;
    // Walks every preset through enumValues so that a new or reordered value changes the list
    // compared.
    for (FinancePeriodPreset preset : enumValues<FinancePeriodPreset>())
        names.push_back(toStoredName(preset));
    const std::vector<QString> expected {
        QStringLiteral("currentMonth"), QStringLiteral("threeMonths"), QStringLiteral("sixMonths"),
        QStringLiteral("currentYear"),  QStringLiteral("custom"),
    };
    EXPECT_EQ(names, expected);
}

} // namespace
} // namespace kalinor

#pragma once

#include "domain/clock.h"
#include "domain/finance_summary.h"
#include "finance_selection.h"
#include "store/background_work.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QPushButton;

namespace kalinor {

class FinanceFiltersCard;
class FinanceList;
class FinancePeriodCard;
class FinanceSummaryGrid;
class FinanceTaxBlock;
class SegmentedButton;
class TutorWorkspace;
class WorkspaceController;

// The page "Финансы": the period (a preset or a picked range), the five figures of the period,
// the tax estimate with the yearly limit, and the period's payments (with a student and a state
// filter) or its expenses. Payments are added, corrected and archived here, expenses too; the tax
// settings are edited and the finance report saved as PDF, built off the UI thread through the
// report runner. The page follows the controller's changes in place: the figures and the lists
// are computed again from the page's own state (period, filters, list mode), the rows that stay
// keep their widgets, and the scroll position and the focus stay where they were.
// Object names: "finance-page", "finance-report", "finance-add-payment", "finance-add-expense",
// "finance-privacy-notice", "finance-list-mode" (options "finance-mode-payments" and
// "finance-mode-expenses"), "finance-filter-notice", "finance-payments-empty" with
// "finance-add-first-payment", "finance-payments-not-found", "finance-expenses-empty" with
// "finance-add-first-expense", "finance-payments" and "finance-expenses" (the lists), and those
// of its parts.
class FinancePage : public QWidget
{
    Q_OBJECT

public:
    FinancePage(WorkspaceController &controller, std::shared_ptr<const Clock> clock,
                ReportRunner reportRunner, QWidget *parent = nullptr);

    // Shows the controller's current snapshot for the page's state.
    void refresh();
    // Shows the period of a preset, or the given range as "Свой период", as the period card does.
    void choosePeriod(FinancePeriodPreset preset, std::optional<FinanceDateRange> customRange = {});

private:
    FinanceDateRange selectedRange(const QDateTime &now) const;
    void showPayments(const TutorWorkspace &workspace);
    void showExpenses(const TutorWorkspace &workspace);
    void choosePreset(FinancePeriodPreset preset);
    QCoro::Task<> pickCustomRange();
    QCoro::Task<> saveReport();
    void setReportBusy(bool busy);
    void addPayment();
    void editPayment(const QString &paymentId);
    void addExpense();
    void editExpense(const QString &expenseId);
    QCoro::Task<> archiveExpense(QString expenseId);
    void editTaxSettings();
    void settleLayout();

    WorkspaceController &m_controller;
    std::shared_ptr<const Clock> m_clock;
    ReportRunner m_reportRunner;

    // The page's state.
    FinancePeriodPreset m_preset = FinancePeriodPreset::currentMonth;
    std::optional<FinanceDateRange> m_customRange;
    FinanceListFilter m_filter;
    bool m_expensesMode = false;
    bool m_reportRunning = false;

    // What is shown, from the last refresh.
    std::shared_ptr<const TutorWorkspace> m_workspace;
    FinanceDateRange m_range;
    FinanceSummary m_summary;

    QPushButton *m_report;
    QPushButton *m_addPayment;
    QPushButton *m_addExpense;
    FinancePeriodCard *m_period;
    FinanceSummaryGrid *m_figures;
    FinanceTaxBlock *m_tax;
    SegmentedButton *m_mode;
    FinanceFiltersCard *m_filters;
    QWidget *m_notice;
    QWidget *m_paymentsEmpty;
    QWidget *m_paymentsNotFound;
    QWidget *m_expensesEmpty;
    FinanceList *m_payments;
    FinanceList *m_expenses;
};

// The file name the page proposes for the report of a range:
// "kalinor_finance_2026_03_01-2026_03_31.pdf".
QString financeReportFileName(const FinanceDateRange &range);

} // namespace kalinor

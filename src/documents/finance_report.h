#pragma once

#include "domain/clock.h"
#include "domain/finance_summary.h"
#include "domain/tutor_workspace.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace kalinor {

// What the finance report shows, taken from one snapshot.
struct FinanceReportData
{
    TutorWorkspace workspace; // shares the snapshot's lists, copies nothing
    FinanceDateRange range;
    QString periodText; // 01.03.2026 — 31.03.2026
    FinanceSummary summary;
    QList<Payment> payments; // paid ones of the range, newest first
    QList<Expense> expenses; // of the range, newest first
};

// The finance report: the summary of a date range with the tax estimate, every paid payment and
// every expense of the range, and every student's balance at the time of the report.
class FinanceReportService
{
public:
    // Reports go to "reports" inside `documentsFolder`; `clock` dates the monthly report's
    // summary.
    explicit FinanceReportService(QString documentsFolder,
                                  std::shared_ptr<const Clock> clock = systemClock());

    static FinanceReportData buildData(const FinanceDateRange &range, const FinanceSummary &summary,
                                       const TutorWorkspace &workspace);
    // Throws Error when the fonts cannot be loaded.
    static QByteArray buildReportBytes(const FinanceReportData &data);

    // Builds the report and writes it whole to `outputPath` (or the default file), replacing an
    // existing file; returns the path written. Throws Error when it cannot be built or written.
    QString buildReport(const std::optional<QString> &outputPath, const FinanceDateRange &range,
                        const FinanceSummary &summary, const TutorWorkspace &workspace) const;
    // The report of the calendar month of `month`, with the summary computed for now.
    QString buildMonthlyReport(const std::optional<QString> &outputPath, QDate month,
                               const TutorWorkspace &workspace) const;

    // "reports/kalinor_finance_<YYYYMMDD>_<YYYYMMDD>.pdf", the folder created when missing.
    QString defaultFile(const FinanceDateRange &range) const;

    // A tax rate in basis points as a percentage: 400 -> "4%", 650 -> "6.50%".
    static QString rateText(qint64 basisPoints);

private:
    QString m_documentsFolder;
    std::shared_ptr<const Clock> m_clock;
};

} // namespace kalinor

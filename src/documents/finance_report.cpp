/*
 * Builds a PDF finance report for a date range. buildData picks the range's paid payments and its
 * expenses from the workspace, newest first. buildReportBytes lays out the summary, three tables
 * and a closing note through the shared report helpers, and buildReport writes the bytes to the
 * given or default file. buildMonthlyReport turns a month into its first-to-last-day range and
 * computes the summary with the service's clock before taking the same path. The service keeps
 * only the folder and the clock between calls.
 */
#include "finance_report.h"

#include "documents/pdf_document.h"
#include "documents/report_layout.h"
#include "domain/errors.h"
#include "domain/formatters.h"

#include <algorithm>

namespace kalinor {

namespace {

// Converts to local time before taking the date, so the printed day is the local calendar day of
// the moment rather than its day in the zone it carries.
QString dayText(const QDateTime &moment)
{
    return dateText(moment.toLocalTime().date());
}

QString studentName(const TutorWorkspace &workspace, const QString &studentId)
{
    try {
        return workspace.studentById(studentId).fullName();
    } catch (const StateError &) {
        // The store keeps no payment without its student; should one turn up, the report
        // still lists the payment.
        return {};
    }
}

// Fixed widths are the text width in points, with the cell padding added when the table is laid
// out. The flexible Ученик and Назначение columns split what is left 1.5 to 1. Rows follow
// data.payments, so they run newest first.
PdfTable paymentsTable(const FinanceReportData &data)
{
    PdfTable table;
    table.columns = {{QStringLiteral("Дата"), 65, 0},
                     {QStringLiteral("Ученик"), 0, 1.5},
                     {QStringLiteral("Назначение"), 0, 1.0},
                     {QStringLiteral("Плательщик"), 72, 0},
                     {QStringLiteral("Сумма"), 76, 0}};
    table.rows.reserve(data.payments.size());
    for (const Payment &payment : data.payments) {
        table.rows.append({dayText(payment.paidAt), studentName(data.workspace, payment.studentId),
                           label(payment.purpose), label(payment.payerType),
                           money(payment.amount)});
    }
    return table;
}

// Same width rule as the payments table: Категория and Комментарий share the flexible width 1.2 to
// 1.8, so the comment gets the larger part.
PdfTable expensesTable(const FinanceReportData &data)
{
    PdfTable table;
    table.columns = {{QStringLiteral("Дата"), 65, 0},
                     {QStringLiteral("Категория"), 0, 1.2},
                     {QStringLiteral("Комментарий"), 0, 1.8},
                     {QStringLiteral("Сумма"), 78, 0}};
    table.rows.reserve(data.expenses.size());
    for (const Expense &expense : data.expenses)
        table.rows.append(
            {dayText(expense.spentAt), expense.category, expense.comment, money(expense.amount)});
    return table;
}

// Lists every student of the workspace in its order with the current balance; the report's range
// does not filter this table.
PdfTable balancesTable(const TutorWorkspace &workspace)
{
    PdfTable table;
    table.columns = {{QStringLiteral("Ученик"), 0, 1.6},
                     {QStringLiteral("Предмет"), 0, 1.0},
                     {QStringLiteral("Баланс"), 88, 0}};
    table.rows.reserve(workspace.students().size());
    for (const Student &student : workspace.students())
        table.rows.append({student.fullName(), student.subject, money(student.balance)});
    return table;
}

// Writes year, month and day as eight digits with no separators, so default file names sort by
// period start.
QString compactDate(QDate date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

FinanceReportService::FinanceReportService(QString documentsFolder,
                                           std::shared_ptr<const Clock> clock)
    : m_documentsFolder(std::move(documentsFolder))
    , m_clock(std::move(clock))
{ }

// Whole percentages drop the fraction and all others show two decimals: 1300 gives "13%", 125
// gives "1.25%". QString::number always uses a dot, whatever the locale.
QString FinanceReportService::rateText(qint64 basisPoints)
{
    if (basisPoints % 100 == 0)
        return QString::number(basisPoints / 100) + QLatin1Char('%');
    return QString::number(double(basisPoints) / 100.0, 'f', 2) + QLatin1Char('%');
}

FinanceReportData FinanceReportService::buildData(const FinanceDateRange &range,
                                                  const FinanceSummary &summary,
                                                  const TutorWorkspace &workspace)
{
    // Both lists start empty and are filled below; periodText joins the two dates with a dash and
    // serves as the heading line and part of the PDF title.
    FinanceReportData data {
        workspace, range, dateText(range.start) + QStringLiteral(" — ") + dateText(range.end),
        summary,   {},    {}};
    const MomentSpan moments = range.moments();
    for (const Payment &payment : workspace.payments()) {
        // Only paid payments count, and only when paidAt falls inside the range's span; a payment
        // in any other state is left out even when it is dated in range.
        if (payment.status == PaymentState::paid && moments.contains(payment.paidAt))
            data.payments.append(payment);
    }
    // A stable sort on descending paidAt, so payments with the same moment keep the workspace's
    // order.
    std::stable_sort(data.payments.begin(), data.payments.end(),
                     [](const Payment &a, const Payment &b) { return a.paidAt > b.paidAt; });
    for (const Expense &expense : workspace.expenses()) {
        // Expenses have no state check: each one whose spentAt lies in the span is listed.
        if (moments.contains(expense.spentAt))
            data.expenses.append(expense);
    }
    std::stable_sort(data.expenses.begin(), data.expenses.end(),
                     [](const Expense &a, const Expense &b) { return a.spentAt > b.spentAt; });
    return data;
}

QByteArray FinanceReportService::buildReportBytes(const FinanceReportData &data)
{
    const FinanceSummary &summary = data.summary;
    // The current tax settings supply only the rates shown in two row labels; every amount comes
    // from the summary as given.
    const TaxSettings &tax = data.workspace.taxSettings();

    PdfDocument pdf(report::pageMargin);
    report::addTitle(pdf, QStringLiteral("Финансовый отчёт"));
    pdf.addSpace(6);
    pdf.addParagraph(data.periodText);
    pdf.addSpace(18);
    report::addSummary(pdf,
                       {{QStringLiteral("Доход"), money(summary.income)},
                        {QStringLiteral("Расходы"), money(summary.expenses)},
                        {QStringLiteral("Остаток до налога"), money(summary.beforeTax)},
                        {QStringLiteral("Ориентировочный налог"), money(summary.tax)},
                        {QStringLiteral("Остаток после налога"), money(summary.afterTax)},
                        {QStringLiteral("Физлица ") + rateText(tax.individualRateBasisPoints),
                         money(summary.individualIncome)},
                        {QStringLiteral("Юрлица/ИП ") + rateText(tax.legalEntityRateBasisPoints),
                         money(summary.legalEntityIncome)},
                        {QStringLiteral("Текущие долги"), money(summary.debtTotal)},
                        {QStringLiteral("Текущие предоплаты"), money(summary.prepaidTotal)}});

    report::addSection(pdf, QStringLiteral("Оплаты"));
    report::addTableOrLine(pdf, paymentsTable(data), QStringLiteral("За период оплат нет."));
    report::addSection(pdf, QStringLiteral("Расходы"));
    report::addTableOrLine(pdf, expensesTable(data), QStringLiteral("За период расходов нет."));
    report::addSection(pdf, QStringLiteral("Балансы учеников на дату отчёта"));
    report::addTableOrLine(pdf, balancesTable(data.workspace),
                           QStringLiteral("Ученики не добавлены."));
    report::addNote(pdf,
                    QStringLiteral("Расчёт справочный. Kalinor не формирует чеки и "
                                   "декларации, не отправляет сведения в налоговую. Расходы "
                                   "не уменьшают базу НПД или УСН «Доходы»."));
    return pdf.toPdf(QStringLiteral("Финансовый отчёт ") + data.periodText);
}

QString FinanceReportService::buildReport(const std::optional<QString> &outputPath,
                                          const FinanceDateRange &range,
                                          const FinanceSummary &summary,
                                          const TutorWorkspace &workspace) const
{
    // The bytes are built before the path is chosen or anything is written, so a failure while
    // building the report leaves no file behind.
    const QByteArray bytes = buildReportBytes(buildData(range, summary, workspace));
    const QString path = outputPath ? *outputPath : defaultFile(range);
    savePdf(path, bytes);
    return path;
}

QString FinanceReportService::buildMonthlyReport(const std::optional<QString> &outputPath,
                                                 QDate month, const TutorWorkspace &workspace) const
{
    // Gives the first of the month and, one month ahead minus a day, its last day: any date in
    // February gives the 1st to the 28th, or to the 29th in a leap year.
    const QDate first(month.year(), month.month(), 1);
    const FinanceDateRange range {first, first.addMonths(1).addDays(-1)};
    // The calculator gets the clock's current moment, not the end of the month.
    const FinanceSummary summary =
        FinanceSummaryCalculator::calculate(m_clock->now(), range, workspace);
    return buildReport(outputPath, range, summary, workspace);
}

QString FinanceReportService::defaultFile(const FinanceDateRange &range) const
{
    // The name holds both ends of the range, so a later report for the same range goes to the same
    // file and replaces it.
    return report::reportFile(m_documentsFolder,
                              QStringLiteral("kalinor_finance_") + compactDate(range.start)
                                  + QLatin1Char('_') + compactDate(range.end)
                                  + QStringLiteral(".pdf"));
}

} // namespace kalinor

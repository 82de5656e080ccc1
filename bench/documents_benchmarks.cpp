// Documents of a heavy practice: a built-in Word template filled for one student, the finance
// report of a whole year and the monthly report of the busiest student. Each report runs beside
// the floor of Qt's PDF writer measured in the same run: the same rows of plain text drawn with
// QPainter::drawText, without layout, cell boxes or page flow, onto as many pages.

#include "heavy_practice.h"
#include "median_reporter.h"

#include "documents/built_in_document_templates.h"
#include "documents/document_template_service.h"
#include "documents/finance_report.h"
#include "documents/pdf_document.h"
#include "documents/student_report.h"
#include "domain/formatters.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace kalinor::bench {

namespace {

using namespace Qt::StringLiterals;

// Each registered benchmark runs this many repetitions, and printComparison reads the median of
// them through MedianReporter.
constexpr int repetitions = 5;
// A report whose median exceeds this many milliseconds is flagged OVER THE GOAL by
// printComparison; the plain-text baseline has no goal.
constexpr double goalMs = 200;

using TextRows = QList<QStringList>;

// What the baseline draws: rows of plain text, the tables' header rows in bold as in the
// reports (so that it embeds the same two fonts).
struct PlainText
{
    // Every row of every table in order, each row a list of cell texts; plainTextPdf spreads them
    // over the pages in this order.
    TextRows rows;
    // Indices into rows of the rows drawn in bold, one per table added.
    QList<qsizetype> boldRows;

    // The header's index is recorded before anything is appended, so it points at the title row:
    // after a first table of three body rows, the second header lands at index 4.
    void addTable(const QStringList &titles, const TextRows &body)
    {
        boldRows.append(rows.size());
        rows.append(titles);
        rows.append(body);
    }
};

// A fixed tutor profile for filling the built-in template, so each run fills the same fields with
// the same text.
TutorProfile benchProfile()
{
    TutorProfile profile;
    profile.tutorFullName = QStringLiteral("Петрова Анна Викторовна");
    profile.tutorStatus = QStringLiteral("Самозанятый");
    profile.tutorInn = QStringLiteral("123456789012");
    profile.tutorPhone = QStringLiteral("+7 900 111-22-33");
    profile.tutorEmail = QStringLiteral("petrova@example.com");
    profile.tutorAddress = QStringLiteral("г. Москва");
    profile.tutorPaymentDetails = QStringLiteral("СБП по номеру телефона");
    return profile;
}

QString dayText(const QDateTime &moment)
{
    // Converts to local time before taking the date, so a moment late in the UTC day can land on
    // the next local day; main sets TZ unless the caller did, which keeps these dates steady
    // between machines.
    return dateText(moment.toLocalTime().date());
}

int pageCount(const QByteArray &pdf)
{
    // Counts page objects by their exact marker followed by a newline; the page tree's "/Type
    // /Pages" does not match, because the byte after "/Page" there is "s".
    return int(pdf.count("/Type /Page\n"));
}

// The floor: the rows drawn one cell after another with QPainter::drawText in Roboto 10 pt on
// A4 with the reports' margins, the cells of a row spread evenly over the width, over `pages`
// pages; the PDF bytes.
QByteArray plainTextPdf(const PlainText &text, int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer and painter live in this inner block so that both are destroyed, finishing
        // the PDF into the buffer, before bytes is returned.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(32, 32, 32, 32), QPageLayout::Point));
        QPainter painter(&writer);
        QFont regular(pdfFontFamily());
        regular.setPointSizeF(10);
        QFont bold = regular;
        bold.setBold(true);
        // The rows shared out evenly over exactly `pages` pages.
        const TextRows &rows = text.rows;
        // Never more pages than rows and never fewer than one: with 10 rows and 3 pages the count
        // stays 3, with 2 rows it drops to 2, and with no rows it is 1.
        const qsizetype pageCount = std::max<qsizetype>(std::min<qsizetype>(pages, rows.size()), 1);
        // Ceiling division gives the most rows any page receives: 10 rows over 3 pages gives 4.
        const qsizetype rowsPerPage = (rows.size() + pageCount - 1) / pageCount;
        // The printable height is split into rowsPerPage steps; the max keeps an empty row list
        // from dividing by zero.
        const qreal pitch = qreal(writer.height()) / qreal(std::max<qsizetype>(rowsPerPage, 1));
        qsizetype page = 0;
        qsizetype rowOnPage = 0;
        for (qsizetype index = 0; index < rows.size(); ++index) {
            // A row's page is index * pageCount / rows.size(), rounded down. For 10 rows over 3
            // pages, rows 0-3 go to page 0, rows 4-6 to page 1 and rows 7-9 to page 2, so page
            // sizes differ by at most one row.
            if (index * pageCount / rows.size() != page) {
                writer.newPage();
                ++page;
                rowOnPage = 0;
            }
            // Each row looks up its own index in boldRows, so only the title rows recorded by
            // addTable use the bold font.
            painter.setFont(text.boldRows.contains(index) ? bold : regular);
            const QStringList &cells = rows[index];
            // The counter is bumped before use, and drawText at a point places text on its
            // baseline. So the first row of a page sits one pitch down, and the last row of a full
            // page sits on the bottom edge of the printable area.
            const qreal y = qreal(++rowOnPage) * pitch;
            for (qsizetype column = 0; column < cells.size(); ++column) {
                // Columns start at equal fractions of the width whatever their text length: five
                // cells start at 0, 1/5, 2/5, 3/5 and 4/5 of it.
                const qreal x = qreal(writer.width()) * qreal(column) / qreal(cells.size());
                painter.drawText(QPointF(x, y), cells[column]);
            }
        }
    }
    return bytes;
}

// The rows of the year's finance report as its tables list them.
PlainText financeText(const FinanceReportData &data)
{
    TextRows payments;
    payments.reserve(data.payments.size());
    for (const Payment &payment : data.payments) {
        // One row per payment in the report's column order; the student's name is looked up by id
        // in the workspace for each payment.
        payments.append({dayText(payment.paidAt),
                         data.workspace.studentById(payment.studentId).fullName(),
                         label(payment.purpose), label(payment.payerType), money(payment.amount)});
    }
    TextRows expenses;
    expenses.reserve(data.expenses.size());
    for (const Expense &expense : data.expenses) {
        expenses.append(
            {dayText(expense.spentAt), expense.category, expense.comment, money(expense.amount)});
    }
    TextRows balances;
    // One balance row for every student of the workspace, not only those with payments in the
    // year.
    balances.reserve(data.workspace.students().size());
    for (const Student &student : data.workspace.students())
        balances.append({student.fullName(), student.subject, money(student.balance)});
    PlainText text;
    // The three tables are added in the order the report prints them, each header recorded as a
    // bold row.
    text.addTable({u"Дата"_s, u"Ученик"_s, u"Назначение"_s, u"Плательщик"_s, u"Сумма"_s}, payments);
    text.addTable({u"Дата"_s, u"Категория"_s, u"Комментарий"_s, u"Сумма"_s}, expenses);
    text.addTable({u"Ученик"_s, u"Предмет"_s, u"Баланс"_s}, balances);
    return text;
}

// The student and month with the most lessons, homework and payments, and those rows as the
// student report lists them.
struct StudentMonth
{
    Student student;
    // The first day of the busiest month, the same value that keyed its group.
    QDate month;
    PlainText text;
};

StudentMonth busiestStudentMonth(const TutorWorkspace &workspace)
{
    // The rows of one student in one month, kept per table; size is their total, the measure of
    // which group is busiest.
    struct MonthRows
    {
        TextRows lessons;
        TextRows homework;
        TextRows payments;
        qsizetype size() const { return lessons.size() + homework.size() + payments.size(); }
    };
    QHash<std::pair<QString, QDate>, MonthRows> months; // by student id and first of the month
    // Maps a date to the first of its month, so every date in a month shares one key with the
    // student id.
    const auto month = [](const QString &studentId, QDate date) {
        return std::pair(studentId, QDate(date.year(), date.month(), 1));
    };
    for (const Lesson &lesson : workspace.lessons()) {
        // Lessons and payments are grouped by the local date of their moment, while homework is
        // grouped by its due date as it stands.
        months[month(lesson.studentId, lesson.startsAt.toLocalTime().date())].lessons.append(
            {dayText(lesson.startsAt), lesson.topic, label(lesson.status), money(lesson.price)});
    }
    for (const Homework &homework : workspace.homeworks()) {
        months[month(homework.studentId, homework.dueDate)].homework.append(
            {dateText(homework.dueDate), homework.text, label(homework.status)});
    }
    for (const Payment &payment : workspace.payments()) {
        months[month(payment.studentId, payment.paidAt.toLocalTime().date())].payments.append(
            {dayText(payment.paidAt), label(payment.purpose), money(payment.amount)});
    }
    auto busiest = months.constBegin();
    // The strict > keeps the group reached first on a tie. QHash does not iterate in insertion
    // order, so a tie goes to whichever group the hash reaches first.
    for (auto it = months.constBegin(); it != months.constEnd(); ++it) {
        if (it.value().size() > busiest.value().size())
            busiest = it;
    }
    // This is true only when the hash is empty: the loop above never runs, so busiest stays at
    // constBegin, which then equals constEnd.
    if (busiest == months.constEnd())
        throw std::runtime_error("the practice has no lessons");
    PlainText text;
    text.addTable({u"Дата"_s, u"Тема"_s, u"Статус"_s, u"Стоимость"_s}, busiest.value().lessons);
    text.addTable({u"Срок"_s, u"Задание"_s, u"Статус"_s}, busiest.value().homework);
    text.addTable({u"Дата"_s, u"Назначение"_s, u"Сумма"_s}, busiest.value().payments);
    // The student is fetched by the id in the winning key; the key's date is already the first of
    // the month.
    return {workspace.studentById(busiest.key().first), busiest.key().second, text};
}

// Runs `write` as a benchmark of whole milliseconds, five repetitions, medians reported.
template<typename Write> void registerMs(const char *name, Write write)
{
    // The lambda holds its own copy of write, so everything write captured by value stays alive
    // for as long as the benchmark is registered.
    benchmark::RegisterBenchmark(name,
                                 [write](benchmark::State &state) {
                                     for (auto _ : state)
                                         write();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

// Page counts of the real reports, measured once outside the timing so that each baseline is drawn
// over the same number of pages.
struct ReportPages
{
    int finance = 0;
    int student = 0;
};

ReportPages registerBenchmarks(const TutorWorkspace &workspace, const QString &folder)
{
    const DocumentTemplateService templates(folder, heavyPracticeClock());
    // The built-in templates are written into folder before registering, since the timed fill
    // reads the template file from there.
    templates.ensureBuiltInTemplates();
    DocxGenerationRequest request;
    request.outputPath = QDir(folder).filePath(QStringLiteral("filled.docx"));
    request.templatePath = QDir(templates.ensureTemplatesDirectory())
                               .filePath(builtInDocumentTemplates().constFirst().fileName);
    // The fill uses the first built-in template and the workspace's first student.
    request.student = workspace.students().constFirst();
    request.profile = benchProfile();
    registerMs("BM_FillBuiltInDocxTemplate",
               [templates, request] { templates.buildDocxFromTemplate(request); });

    // The year's finance report as the payments page builds it: the summary, then the PDF.
    const QDate today = heavyPracticeClock()->now().date();
    // The year comes from the heavy practice's fixed clock, so it is the same on every run.
    const FinanceDateRange year {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    const FinanceReportService reports(folder, heavyPracticeClock());
    const QString financeFile = QDir(folder).filePath(QStringLiteral("finance.pdf"));
    // Timed the way the payments page does it: the summary is recalculated on each iteration, then
    // the PDF is written to finance.pdf.
    registerMs("BM_FinanceReportYear", [&workspace, reports, year, financeFile] {
        const FinanceSummary summary =
            FinanceSummaryCalculator::calculate(heavyPracticeClock()->now(), year, workspace);
        reports.buildReport(financeFile, year, summary, workspace);
    });
    const FinanceReportData yearData = FinanceReportService::buildData(year, {}, workspace);
    ReportPages pages;
    // The real report's page count is taken once from its bytes; the baseline is then asked for
    // exactly that many pages.
    pages.finance = pageCount(FinanceReportService::buildReportBytes(yearData));
    const PlainText yearText = financeText(yearData);
    const QString financePlainFile = QDir(folder).filePath(QStringLiteral("finance-plain.pdf"));
    // pages is copied here with only the finance count set, which is the only field this benchmark
    // reads.
    registerMs("BM_FinanceReportYearPlainText", [yearText, pages, financePlainFile] {
        savePdf(financePlainFile, plainTextPdf(yearText, pages.finance));
    });
    // Prints the real and plain page counts side by side. The plain count falls short of the
    // report's when the report has more pages than there are rows.
    std::printf("Year %d: %lld payments, %lld expenses, %lld students; the report has %d pages, "
                "the plain text %d\n",
                today.year(), qint64(yearData.payments.size()), qint64(yearData.expenses.size()),
                qint64(workspace.students().size()), pages.finance,
                pageCount(plainTextPdf(yearText, pages.finance)));

    const StudentMonth busiest = busiestStudentMonth(workspace);
    const StudentReportService studentReports(folder);
    const QString studentFile = QDir(folder).filePath(QStringLiteral("student.pdf"));
    // workspace is captured by reference, so it must outlive RunSpecifiedBenchmarks; run keeps it
    // alive until after the benchmarks have run.
    registerMs("BM_StudentReportBusiestMonth", [&workspace, studentReports, busiest, studentFile] {
        studentReports.buildMonthlyReport(studentFile, busiest.month, busiest.student, workspace);
    });
    pages.student = pageCount(
        StudentReportService::buildMonthlyReportBytes(busiest.month, busiest.student, workspace));
    const QString studentPlainFile = QDir(folder).filePath(QStringLiteral("student-plain.pdf"));
    // Copied after pages.student is set, unlike the finance baseline's copy above.
    registerMs("BM_StudentReportPlainText", [busiest, pages, studentPlainFile] {
        savePdf(studentPlainFile, plainTextPdf(busiest.text, pages.student));
    });
    std::printf("Busiest student month: %s, %s: %lld rows; the report has %d pages, the plain "
                "text %d\n\n",
                qPrintable(busiest.student.fullName()),
                qPrintable(busiest.month.toString(u"MM.yyyy")), qint64(busiest.text.rows.size()),
                pages.student, pageCount(plainTextPdf(busiest.text, pages.student)));
    std::fflush(stdout);
    return pages;
}

// Prints one report against its baseline from the medians MedianReporter holds. A benchmark left
// out by --benchmark_filter has no median, so its lines are skipped, and the whole block is
// skipped when both are missing.
void printComparison(const MedianReporter &reporter, const char *title, const char *report,
                     const char *plain, int pages)
{
    const auto reportMs = reporter.medianMs(report);
    const auto plainMs = reporter.medianMs(plain);
    if (!reportMs && !plainMs)
        return;
    std::printf("%s (%d pages)\n", title, pages);
    if (reportMs) {
        std::printf("  report median:                %8.1f ms   (CPU %.1f ms; goal: %.0f ms)%s\n",
                    *reportMs, *reporter.medianCpuMs(report), goalMs,
                    *reportMs > goalMs ? "  OVER THE GOAL" : "");
    }
    if (plainMs) {
        std::printf("  plain drawText median:        %8.1f ms   (CPU %.1f ms)\n", *plainMs,
                    *reporter.medianCpuMs(plain));
    }
    if (reportMs && plainMs)
        std::printf("  ratio (report / plain text):  %8.2f\n", *reportMs / *plainMs);
}

int run(int argc, char **argv)
{
    // Initialize removes the benchmark flags it knows; any argument left over is reported and ends
    // the run with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The temporary folder holds the database and every output file, and it is removed when run
    // returns, after the benchmarks.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString database = folder.filePath(QStringLiteral("kalinor.sqlite"));
    const TutorWorkspace workspace = writeAndLoadHeavyPractice(database);

    // Registration also measures the page counts, which the comparison titles need after the run.
    const ReportPages pages = registerBenchmarks(workspace, folder.path());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // main has already set TZ unless the caller set it; it is printed because the grouping by
    // local date depends on it.
    std::printf("\nTZ=%s\n", std::getenv("TZ"));
    printComparison(reporter, "Finance report of a year", "BM_FinanceReportYear",
                    "BM_FinanceReportYearPlainText", pages.finance);
    printComparison(reporter, "Student report of the busiest month", "BM_StudentReportBusiestMonth",
                    "BM_StudentReportPlainText", pages.student);
    return 0;
}

} // namespace

} // namespace kalinor::bench

int main(int argc, char **argv)
{
    // Set before the application starts and before any date conversion, so local dates come from
    // the same zone on every machine unless TZ is given.
    kalinor::bench::useMoscowTimeUnlessSet();
    // The PDF writer and the fonts need a GUI application; no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Constructed only after QT_QPA_PLATFORM is set, because the platform plugin is chosen when
    // the application is created.
    QGuiApplication app(argc, argv);
    try {
        const int status = kalinor::bench::run(argc, argv);
        // Shutdown runs only on success; on an exception the message goes to stderr and the status
        // is 1.
        benchmark::Shutdown();
        return status;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kalinor_bench_documents: %s\n", e.what());
        return 1;
    }
}

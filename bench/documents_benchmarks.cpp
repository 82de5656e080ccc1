// Documents of a heavy practice: a built-in Word template filled for one student, and the
// finance report of a whole year.

#include "heavy_practice.h"

#include "documents/built_in_document_templates.h"
#include "documents/document_template_service.h"
#include "documents/finance_report.h"
#include "store/local_tutor_database.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace kalinor::bench {

namespace {

constexpr int repetitions = 5;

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

void registerBenchmarks(const TutorWorkspace &workspace, const QString &folder)
{
    const DocumentTemplateService templates(folder, heavyPracticeClock());
    templates.ensureBuiltInTemplates();
    DocxGenerationRequest request;
    request.outputPath = QDir(folder).filePath(QStringLiteral("filled.docx"));
    request.templatePath = QDir(templates.ensureTemplatesDirectory())
                               .filePath(builtInDocumentTemplates().constFirst().fileName);
    request.student = workspace.students().constFirst();
    request.profile = benchProfile();
    benchmark::RegisterBenchmark("BM_FillBuiltInDocxTemplate",
                                 [templates, request](benchmark::State &state) {
                                     for (auto _ : state)
                                         templates.buildDocxFromTemplate(request);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);

    const QDate today = heavyPracticeClock()->now().date();
    const FinanceDateRange year {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    const FinanceReportService reports(folder, heavyPracticeClock());
    const QString reportFile = QDir(folder).filePath(QStringLiteral("finance.pdf"));
    benchmark::RegisterBenchmark("BM_FinanceReportYear",
                                 [&workspace, reports, year, reportFile](benchmark::State &state) {
                                     for (auto _ : state) {
                                         const FinanceSummary summary =
                                             FinanceSummaryCalculator::calculate(
                                                 heavyPracticeClock()->now(), year, workspace);
                                         reports.buildReport(reportFile, year, summary, workspace);
                                     }
                                     const FinanceReportData data =
                                         FinanceReportService::buildData(year, {}, workspace);
                                     state.counters["payments"] = double(data.payments.size());
                                     state.counters["expenses"] = double(data.expenses.size());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

int run(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString database = folder.filePath(QStringLiteral("kalinor.sqlite"));
    const TutorWorkspace workspace = writeAndLoadHeavyPractice(database);

    registerBenchmarks(workspace, folder.path());
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nTZ=%s\n", std::getenv("TZ"));
    return 0;
}

} // namespace

} // namespace kalinor::bench

int main(int argc, char **argv)
{
    kalinor::bench::useMoscowTimeUnlessSet();
    // The PDF writer and the fonts need a GUI application; no display is needed.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    try {
        const int status = kalinor::bench::run(argc, argv);
        benchmark::Shutdown();
        return status;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kalinor_bench_documents: %s\n", e.what());
        return 1;
    }
}

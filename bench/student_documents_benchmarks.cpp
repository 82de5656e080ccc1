// The documents the student profile makes, for the student of the heavy practice with the most
// lessons: the monthly report of the current month, the quick PDF contract, and the built-in Word
// contract "Договор с учеником" filled as the export dialog fills it (no lesson, the template's
// stored mappings).

#include "heavy_practice.h"
#include "median_reporter.h"

#include "documents/contract_document_service.h"
#include "documents/document_template_metadata.h"
#include "documents/document_template_service.h"
#include "documents/student_report.h"

#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace kalinor::bench {

namespace {

// Times three documents made for the student with the most lessons of a heavy practice: the
// monthly report of the clock's current month, the quick PDF contract, and the built-in Word
// contract. main sets the time zone and an offscreen platform and builds the GUI application
// before anything else runs. run then writes the practice into a temporary folder, loads it, and
// registers the three benchmarks; all output files go to that folder. It runs them through a
// MedianReporter and prints the medians it collected. Each benchmark lambda holds its own copies
// of the service and inputs, so only the build itself is timed.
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

// The student with the most lessons (the first of the snapshot among equals) and that number.
std::pair<Student, qsizetype> heaviestStudent(const TutorWorkspace &workspace)
{
    // Lessons per student id; a student with no lessons reads as 0 through value().
    QHash<QString, qsizetype> lessons;
    for (const Lesson &lesson : workspace.lessons())
        ++lessons[lesson.studentId];
    const Student *heaviest = nullptr;
    for (const Student &student : workspace.students()) {
        // The strict comparison keeps the earlier student when counts are equal.
        if (!heaviest || lessons.value(student.id) > lessons.value(heaviest->id))
            heaviest = &student;
    }
    // An empty roster throws; main catches it and exits with 1.
    if (!heaviest)
        throw std::runtime_error("the practice has no students");
    return {*heaviest, lessons.value(heaviest->id)};
}

// The built-in template of that title, as the template library lists it.
DocumentTemplateInfo builtInTemplate(const DocumentTemplateService &templates, const QString &title)
{
    for (const DocumentTemplateInfo &info : templates.listTemplates()) {
        // Both the built-in flag and the exact title must match, so a user template with the same
        // name is passed over.
        if (info.isBuiltIn && info.displayName == title)
            return info;
    }
    throw std::runtime_error("the built-in contract template is missing");
}

// Runs `write` as a benchmark of whole milliseconds, five repetitions, medians reported.
template<typename Write> void registerMs(const char *name, Write write)
{
    benchmark::RegisterBenchmark(name,
                                 [write](benchmark::State &state) {
                                     // Every iteration overwrites the same output file.
                                     for (auto _ : state)
                                         write();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

// Registration and the median lookup in run both use these names; the indices used below follow
// this order.
const char *const benchmarks[] = {"BM_StudentMonthlyReportHeaviest", "BM_QuickPdfContractHeaviest",
                                  "BM_DocxContractHeaviest"};

void registerBenchmarks(const TutorWorkspace &workspace, const QString &folder)
{
    const std::pair<Student, qsizetype> heaviest = heaviestStudent(workspace);
    const Student &student = heaviest.first;
    const QDir out(folder);

    // The profile's "PDF": the report of the month the clock stands in.
    const QDate today = heavyPracticeClock()->now().date();
    // The first day of today's month, e.g. the 17th gives the 1st of the same month and year.
    const QDate month(today.year(), today.month(), 1);
    const StudentReportService reports(folder);
    const QString reportFile = out.filePath(QStringLiteral("report.pdf"));
    // The workspace is captured by reference; it lives in run until the benchmarks have finished.
    registerMs(benchmarks[0], [&workspace, reports, month, student, reportFile] {
        reports.buildMonthlyReport(reportFile, month, student, workspace);
    });

    const TutorProfile profile = benchProfile();
    const ContractDocumentService contracts(folder, heavyPracticeClock());
    const QString contractFile = out.filePath(QStringLiteral("contract.pdf"));
    registerMs(benchmarks[1], [contracts, student, profile, contractFile] {
        // No lesson is given, as in the export dialog.
        contracts.buildContract(std::nullopt, contractFile, student, profile);
    });

    const DocumentTemplateService templates(folder, heavyPracticeClock());
    // Must run before the lookup, or the built-in contract may not be listed and builtInTemplate
    // throws.
    templates.ensureBuiltInTemplates();
    const DocumentTemplateInfo contract =
        builtInTemplate(templates, QStringLiteral("Договор с учеником"));
    DocxGenerationRequest request;
    request.outputPath = out.filePath(QStringLiteral("contract.docx"));
    request.templatePath = contract.path;
    request.student = student;
    request.profile = profile;
    // The mappings are worked out once, outside the timed loop.
    request.mappings = documentMappingsForTemplate(std::nullopt, contract);
    registerMs(benchmarks[2], [templates, request] { templates.buildDocxFromTemplate(request); });

    // Built once, untimed, only to count pages. The trailing newline in the searched text keeps
    // "/Type /Pages" from being counted.
    const QByteArray reportBytes =
        StudentReportService::buildMonthlyReportBytes(month, student, workspace);
    std::printf("Heaviest student: %s, %lld lessons; the report of %s: pages %d\n\n",
                qPrintable(student.fullName()), qint64(heaviest.second),
                qPrintable(StudentReportService::monthText(month)),
                int(reportBytes.count("/Type /Page\n")));
    std::fflush(stdout);
}

int run(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Arguments the benchmark library does not know end the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The folder and everything written into it are removed when run returns, after the
    // benchmarks.
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString database = folder.filePath(QStringLiteral("kalinor.sqlite"));
    const TutorWorkspace workspace = writeAndLoadHeavyPractice(database);

    registerBenchmarks(workspace, folder.path());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nTZ=%s\nMedians (wall / CPU):\n", std::getenv("TZ"));
    for (const char *name : benchmarks) {
        // Only benchmarks that produced a median are printed.
        if (const std::optional<double> ms = reporter.medianMs(name))
            std::printf("  %-34s %8.1f ms   (CPU %.1f ms)\n", name, *ms,
                        *reporter.medianCpuMs(name));
    }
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
        // Called only when run returns normally.
        benchmark::Shutdown();
        return status;
    } catch (const std::exception &e) {
        // Reports errors from run, such as an empty roster or a missing template.
        std::fprintf(stderr, "kalinor_bench_student_documents: %s\n", e.what());
        return 1;
    }
}

// Backups and CSV exports of a heavy practice, each next to the sqlite3 command-line tool dumping
// the same tables in the same format, in one run.

#include "heavy_practice.h"

#include "exchange/csv_export.h"
#include "exchange/tutor_backup_service.h"
#include "store/local_tutor_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <stdexcept>

namespace kalinor::bench {

namespace {

constexpr int repetitions = 7;

// The tables a backup holds, and the eight a CSV export writes.
const char *const backupTables[] = {
    "students",  "services",         "student_services", "lesson_series", "lesson_series_slots",
    "lessons",   "homeworks",        "payments",         "expenses",      "lesson_packages",
    "reminders", "message_templates"};
const char *const csvTables[] = {"students",        "lessons",   "payments", "homeworks",
                                 "lesson_packages", "reminders", "expenses", "services"};

class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> medians;
};

// Runs sqlite3 in `mode` (-json or -csv) over the tables, its output going to `target`.
void dumpWithSqlite(const QString &database, const char *mode, const QStringList &queries,
                    const QString &target)
{
    QProcess process;
    process.setStandardOutputFile(target);
    process.start(QStringLiteral("sqlite3"),
                  {QLatin1StringView(mode), QStringLiteral("-header"), database,
                   queries.join(QLatin1Char(' '))});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        throw std::runtime_error("sqlite3 failed");
}

template<std::size_t N> QStringList selectAll(const char *const (&tables)[N])
{
    QStringList queries;
    for (const char *table : tables)
        queries.append(QStringLiteral("SELECT * FROM %1;").arg(QLatin1StringView(table)));
    return queries;
}

void registerBenchmarks(const TutorWorkspace &workspace, const QString &database,
                        const QString &folder)
{
    const TutorBackupService service(folder, heavyPracticeClock());
    const QString backupFile = QDir(folder).filePath(QStringLiteral("backup.json"));
    benchmark::RegisterBenchmark("BM_ExportBackup",
                                 [&workspace, service, backupFile](benchmark::State &state) {
                                     for (auto _ : state)
                                         service.exportWorkspace(workspace, {}, backupFile);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Sqlite3Json",
                                 [database, folder](benchmark::State &state) {
                                     const QStringList queries = selectAll(backupTables);
                                     const QString target = folder + QStringLiteral("/dump.json");
                                     for (auto _ : state)
                                         dumpWithSqlite(database, "-json", queries, target);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_ExportCsv",
                                 [&workspace, folder](benchmark::State &state) {
                                     const QString csvFolder = folder + QStringLiteral("/csv");
                                     for (auto _ : state)
                                         writeCsvExport(workspace, csvFolder,
                                                        heavyPracticeClock()->now());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Sqlite3Csv",
                                 [database, folder](benchmark::State &state) {
                                     const QStringList queries = selectAll(csvTables);
                                     const QString target = folder + QStringLiteral("/dump.csv");
                                     for (auto _ : state)
                                         dumpWithSqlite(database, "-csv", queries, target);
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

    registerBenchmarks(workspace, database, folder.path());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto ratio = [&](const char *ours, const char *theirs) {
        const auto a = reporter.medians.find(ours);
        const auto b = reporter.medians.find(theirs);
        if (a == reporter.medians.end() || b == reporter.medians.end())
            return;
        std::printf("%-16s %9.2f ms   %-16s %9.2f ms   ratio %.2f\n", ours, a->second, theirs,
                    b->second, a->second / b->second);
    };
    std::printf("\nTZ=%s\n", std::getenv("TZ"));
    ratio("BM_ExportBackup", "BM_Sqlite3Json");
    ratio("BM_ExportCsv", "BM_Sqlite3Csv");
    return 0;
}

} // namespace

} // namespace kalinor::bench

int main(int argc, char **argv)
{
    kalinor::bench::useMoscowTimeUnlessSet();
    QCoreApplication app(argc, argv);
    try {
        const int status = kalinor::bench::run(argc, argv);
        benchmark::Shutdown();
        return status;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kalinor_bench_exchange: %s\n", e.what());
        return 1;
    }
}

// Backups and CSV exports of a heavy practice next to the sqlite3 command-line tool dumping the
// same tables in the same format, in one run: written in this process straight from the file and
// from a loaded snapshot (the application's way), and as whole kalinor-cli processes against whole
// sqlite3 processes, by real time and by the processor time the processes took. Before timing, the
// streamed files are checked byte for byte against the snapshot's, and the backup against what
// nlohmann::json writes for the same document.

#include "heavy_practice.h"
#include "median_reporter.h"

#include "exchange/tutor_backup_service.h"
#include "store/local_tutor_database.h"
#include "store/workspace_tracking.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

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

// The processor time (user and system, in milliseconds) of the child processes waited for so far.
double childrenCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval &t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The processor time of each run of a whole process, by benchmark: on a shared machine it
// depends much less on the other work than the real time does.
std::map<std::string, std::vector<double>> processCpuMs;

std::optional<double> medianProcessCpuMs(const char *benchmark)
{
    const auto it = processCpuMs.find(benchmark);
    if (it == processCpuMs.end() || it->second.empty())
        return std::nullopt;
    std::vector<double> runs = it->second;
    std::nth_element(runs.begin(), runs.begin() + std::ptrdiff_t(runs.size() / 2), runs.end());
    return runs[runs.size() / 2];
}

// Runs a program to its end; its standard output goes to `target` (or is dropped). The
// processor time it took is added to the runs of `benchmark`, when given.
void runProgram(const QString &program, const QStringList &arguments,
                const QString &target = QString(), const char *benchmark = nullptr)
{
    const double cpuBefore = childrenCpuMs();
    QProcess process;
    if (target.isEmpty())
        process.setStandardOutputFile(QProcess::nullDevice());
    else
        process.setStandardOutputFile(target);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        throw std::runtime_error(program.toStdString()
                                 + " failed: " + process.readAllStandardError().toStdString());
    }
    if (benchmark)
        processCpuMs[benchmark].push_back(childrenCpuMs() - cpuBefore);
}

template<std::size_t N> QString selectAll(const char *const (&tables)[N])
{
    QStringList queries;
    for (const char *table : tables)
        queries.append(QStringLiteral("SELECT * FROM %1;").arg(QLatin1StringView(table)));
    return queries.join(QLatin1Char(' '));
}

// The same tables with the long lists in the snapshot's order, by the store's own SELECTs: what
// sorting them costs sqlite3 (not part of the ratios; the files of a backup must keep that order).
template<std::size_t N> QString selectInSnapshotOrder(const char *const (&tables)[N])
{
    const std::map<std::string_view, std::string> longLists = {
        {"lessons", lessonReading.selectAll()},
        {"homeworks", homeworkReading.selectAll()},
        {"payments", paymentReading.selectAll()},
        {"expenses", expenseReading.selectAll()},
        {"lesson_packages", lessonPackageReading.selectAll()}};
    QStringList queries;
    for (const char *table : tables) {
        const auto it = longLists.find(table);
        queries.append(it == longLists.end()
                           ? QStringLiteral("SELECT * FROM %1;").arg(QLatin1StringView(table))
                           : QString::fromStdString(it->second));
    }
    return queries.join(QLatin1Char(' '));
}

// sqlite3 in `mode` (-json or -csv) over the tables, its output going to `target`.
void dumpWithSqlite(const QString &database, const char *mode, const QString &queries,
                    const QString &target, const char *benchmark)
{
    runProgram(QStringLiteral("sqlite3"),
               {QLatin1StringView(mode), QStringLiteral("-header"), database, queries}, target,
               benchmark);
}

void removeFiles(const QString &folder)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// The bytes of the CSV files in a folder, in the order of their names (all of one export).
QList<QByteArray> csvFiles(const QString &folder)
{
    QList<QByteArray> files;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name))
        files.append(fileBytes(dir.filePath(name)));
    return files;
}

// A backup without its export moment, the one line that differs between two runs.
QByteArray withoutExportMoment(QByteArray backup)
{
    const qsizetype start = backup.indexOf("\"exportedAt\"");
    return start < 0 ? backup : backup.remove(start, backup.indexOf('\n', start) - start);
}

struct Paths
{
    QString database;
    QString folder;
    QString cli;

    QString file(const char *name) const { return QDir(folder).filePath(QLatin1StringView(name)); }
};

// The streamed backup and CSV files, in this process and from kalinor-cli, hold the bytes the
// snapshot gives (the backup apart from its export moment when written by kalinor-cli), and the
// backup is what nlohmann::json writes for the same document.
void checkStreamedFiles(const TutorWorkspace &workspace, const Paths &paths)
{
    QStringList problems;
    const TutorBackupService service(paths.folder, heavyPracticeClock());
    const auto store = LocalTutorDatabase::openForReading(paths.database, heavyPracticeClock());
    const DocumentSettings settings = documentTemplateBackupSettings(*store);

    service.exportWorkspace(workspace, settings, paths.file("snapshot.json"));
    service.exportWorkspace(*store, paths.file("streamed.json"));
    runProgram(paths.cli,
               {QStringLiteral("--db"), paths.database, QStringLiteral("backup"),
                QStringLiteral("--out"), paths.file("cli.json")});
    const QByteArray snapshot = fileBytes(paths.file("snapshot.json"));
    if (fileBytes(paths.file("streamed.json")) != snapshot)
        problems.append(QStringLiteral("the streamed backup differs from the snapshot's"));
    if (withoutExportMoment(fileBytes(paths.file("cli.json"))) != withoutExportMoment(snapshot))
        problems.append(QStringLiteral("kalinor-cli's backup differs from the snapshot's"));
    const std::string text = snapshot.toStdString();
    if (nlohmann::ordered_json::parse(text).dump(2) != text)
        problems.append(QStringLiteral("the backup is not what nlohmann::json writes"));

    const QString snapshotCsv = paths.file("check-snapshot");
    const QString streamedCsv = paths.file("check-streamed");
    const QString cliCsv = paths.file("check-cli");
    service.exportCsv(workspace, snapshotCsv);
    service.exportCsv(*store, streamedCsv);
    runProgram(paths.cli,
               {QStringLiteral("--db"), paths.database, QStringLiteral("export-csv"),
                QStringLiteral("--dir"), cliCsv});
    const QList<QByteArray> expected = csvFiles(snapshotCsv);
    if (expected.size() != 8 || csvFiles(streamedCsv) != expected)
        problems.append(QStringLiteral("the streamed CSV files differ from the snapshot's"));
    if (csvFiles(cliCsv) != expected)
        problems.append(QStringLiteral("kalinor-cli's CSV files differ from the snapshot's"));

    if (!problems.isEmpty())
        throw std::runtime_error(problems.join(QLatin1Char('\n')).toStdString());
}

template<typename Body> void registerTimed(const char *name, Body body)
{
    benchmark::RegisterBenchmark(name, body)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

void registerBenchmarks(LocalTutorDatabase &store, const TutorWorkspace &workspace,
                        const Paths &paths)
{
    const TutorBackupService service(paths.folder, heavyPracticeClock());
    const DocumentSettings settings = documentTemplateBackupSettings(store);
    const QString backupFile = paths.file("backup.json");
    const QString csvFolder = paths.file("csv");

    registerTimed("BM_Sqlite3Json", [paths](benchmark::State &state) {
        const QString queries = selectAll(backupTables);
        for (auto _ : state)
            dumpWithSqlite(paths.database, "-json", queries, paths.file("dump.json"),
                           "BM_Sqlite3Json");
    });
    registerTimed("BM_Sqlite3JsonOrdered", [paths](benchmark::State &state) {
        const QString queries = selectInSnapshotOrder(backupTables);
        for (auto _ : state)
            dumpWithSqlite(paths.database, "-json", queries, paths.file("dump.json"),
                           "BM_Sqlite3JsonOrdered");
    });
    registerTimed("BM_StreamBackup", [&store, service, backupFile](benchmark::State &state) {
        for (auto _ : state)
            service.exportWorkspace(store, backupFile);
    });
    registerTimed("BM_SnapshotBackup",
                  [&workspace, service, settings, backupFile](benchmark::State &state) {
                      for (auto _ : state)
                          service.exportWorkspace(workspace, settings, backupFile);
                  });
    registerTimed("BM_CliBackup", [paths, backupFile](benchmark::State &state) {
        for (auto _ : state) {
            runProgram(paths.cli,
                       {QStringLiteral("--db"), paths.database, QStringLiteral("backup"),
                        QStringLiteral("--out"), backupFile},
                       QString(), "BM_CliBackup");
        }
    });

    registerTimed("BM_Sqlite3Csv", [paths](benchmark::State &state) {
        const QString queries = selectAll(csvTables);
        for (auto _ : state)
            dumpWithSqlite(paths.database, "-csv", queries, paths.file("dump.csv"),
                           "BM_Sqlite3Csv");
    });
    registerTimed("BM_Sqlite3CsvOrdered", [paths](benchmark::State &state) {
        const QString queries = selectInSnapshotOrder(csvTables);
        for (auto _ : state)
            dumpWithSqlite(paths.database, "-csv", queries, paths.file("dump.csv"),
                           "BM_Sqlite3CsvOrdered");
    });
    registerTimed("BM_StreamCsv", [&store, service, csvFolder](benchmark::State &state) {
        for (auto _ : state)
            service.exportCsv(store, csvFolder);
    });
    registerTimed("BM_SnapshotCsv", [&workspace, service, csvFolder](benchmark::State &state) {
        for (auto _ : state)
            service.exportCsv(workspace, csvFolder);
    });
    registerTimed("BM_CliCsv", [paths, csvFolder](benchmark::State &state) {
        for (auto _ : state) {
            runProgram(paths.cli,
                       {QStringLiteral("--db"), paths.database, QStringLiteral("export-csv"),
                        QStringLiteral("--dir"), csvFolder},
                       QString(), "BM_CliCsv");
            // Each second names its own files: the folder is emptied between runs.
            state.PauseTiming();
            removeFiles(csvFolder);
            state.ResumeTiming();
        }
    });
}

int run(int argc, char **argv)
{
    // The repetitions of the benchmarks take turns in a random order, so that a busy moment of
    // the shared machine falls on the figures and their baselines alike.
    std::vector<char *> arguments(argv, argv + argc);
    char interleaving[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleaving);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const Paths paths {folder.filePath(QStringLiteral("kalinor.sqlite")), folder.path(),
                       QStringLiteral(KALINOR_CLI)};
    const TutorWorkspace workspace = writeAndLoadHeavyPractice(paths.database);

    checkStreamedFiles(workspace, paths);
    std::printf("The streamed backup and CSV files, in this process and from kalinor-cli, hold "
                "the snapshot's bytes\n\n");
    std::fflush(stdout);

    const auto store = LocalTutorDatabase::openForReading(paths.database, heavyPracticeClock());
    registerBenchmarks(*store, workspace, paths);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto ratio = [&](const char *what, const char *ours, const char *theirs) {
        const auto a = reporter.medianMs(ours);
        const auto b = reporter.medianMs(theirs);
        if (!a || !b)
            return;
        std::printf("%-26s %-18s %9.2f ms   %-21s %9.2f ms   ratio %.2f\n", what, ours, *a, theirs,
                    *b, *a / *b);
    };
    std::printf("\nTZ=%s\n", std::getenv("TZ"));
    ratio("backup, in this process", "BM_StreamBackup", "BM_Sqlite3Json");
    ratio("backup, from the snapshot", "BM_SnapshotBackup", "BM_Sqlite3Json");
    ratio("backup, whole processes", "BM_CliBackup", "BM_Sqlite3Json");
    ratio("CSV, in this process", "BM_StreamCsv", "BM_Sqlite3Csv");
    ratio("CSV, from the snapshot", "BM_SnapshotCsv", "BM_Sqlite3Csv");
    ratio("CSV, whole processes", "BM_CliCsv", "BM_Sqlite3Csv");
    std::printf("\nsqlite3 with the long lists in the snapshot's order (for comparison):\n");
    ratio("backup, whole processes", "BM_CliBackup", "BM_Sqlite3JsonOrdered");
    ratio("CSV, whole processes", "BM_CliCsv", "BM_Sqlite3CsvOrdered");

    const auto cpuRatio = [](const char *what, const char *ours, const char *theirs) {
        const auto a = medianProcessCpuMs(ours);
        const auto b = medianProcessCpuMs(theirs);
        if (!a || !b)
            return;
        std::printf("%-26s %-18s %9.2f ms   %-21s %9.2f ms   ratio %.2f\n", what, ours, *a, theirs,
                    *b, *a / *b);
    };
    std::printf("\nProcessor time (user and system) of the whole processes, medians:\n");
    cpuRatio("backup, whole processes", "BM_CliBackup", "BM_Sqlite3Json");
    cpuRatio("CSV, whole processes", "BM_CliCsv", "BM_Sqlite3Csv");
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

// The store on a heavy practice: loadWorkspace next to the bare SQLite reading of the same rows
// and the heap one snapshot holds; opening the file, alone and with the first load; a change
// with its reload; a 500-lesson series; and replacing everything by a snapshot (a restore).

#include "heavy_practice.h"
#include "median_reporter.h"
#include "raw_baseline.h"

#include "domain/lesson_series_service.h"
#include "store/local_tutor_database.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalinor::bench {

namespace {

// The number of repetitions behind every reported median. printOpeningSteps also uses it as its
// number of openings.
constexpr int repetitions = 10;
// The limit for loadWorkspace divided by the raw scan, in both wall and processor time. Going over
// it only prints a flag; the exit status is unaffected.
constexpr double allowedRatio = 1.5;
constexpr double frameMs = 16.0;
// Used only as the goal printed beside the measured opening time.
constexpr double openGoalMs = 30.0;

// Counts bytes handed out from the malloc arenas (uordblks) plus bytes in mmapped blocks (hblkhd).
// These fields come from glibc's mallinfo2.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Divides by 1048576, so 3145728 bytes give 3.0.
double mebibytes(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// Loads the file once through a fresh store and checks that loadWorkspace ran exactly the
// baseline's SELECTs, in the same order, and read back what was written.
void checkLoad(const QString &path, const HeavyPracticeCounts &counts)
{
    // Declared outside the block, so the texts and problems outlive the recorder and the store
    // that are destroyed at its end.
    std::vector<std::string> texts;
    QStringList problems;
    {
        // The recorder is created before openAtPath, so the store's connection is traced. The
        // first take() throws away what opening ran, leaving only loadWorkspace's statements.
        StatementRecorder recorder;
        const auto store = LocalTutorDatabase::openAtPath(path, heavyPracticeClock());
        recorder.take();
        const TutorWorkspace workspace = store->loadWorkspace();
        texts = recorder.take();
        problems = heavyPracticeMismatches(workspace, counts);
    }
    const auto queries = workspaceQueries();
    // A difference in count is reported, and the texts are then still compared pairwise up to the
    // shorter length, so both an extra statement and a changed one are listed.
    if (texts.size() != queries.size()) {
        problems.append(QStringLiteral("loadWorkspace ran %1 statements, the baseline runs %2")
                            .arg(texts.size())
                            .arg(queries.size()));
    }
    for (std::size_t i = 0; i < std::min(texts.size(), queries.size()); ++i) {
        // The comparison is exact, so even a whitespace change on either side counts as a
        // difference. Statements are reported counting from 1.
        if (texts[i] != queries[i].sql) {
            problems.append(
                QStringLiteral("statement %1 differs:\n  loadWorkspace: %2\n  baseline: %3")
                    .arg(i + 1)
                    .arg(QString::fromStdString(texts[i]), QString::fromUtf8(queries[i].sql)));
        }
    }
    // All problems become one exception. main prints it and exits with 1 before any benchmark
    // runs.
    if (!problems.isEmpty())
        throw std::runtime_error(problems.join(QLatin1Char('\n')).toStdString());
}

// A planned, unpaid lesson whose student has a package that can take it, so that completing it
// also charges the package; any planned lesson when there is none.
QString lessonToComplete(const TutorWorkspace &workspace)
{
    // The first lesson that passes the filter becomes the fallback. The search goes on for one
    // whose student has a usable package.
    const Lesson *fallback = nullptr;
    for (const Lesson &lesson : workspace.lessons()) {
        // A lesson is skipped unless it is planned, marked unpaid, and has no payment amount
        // attached to it.
        if (lesson.status != LessonStatus::planned || lesson.paymentStatus != PaymentStatus::unpaid
            || workspace.lessonPaidAmount(lesson.id) != 0)
            continue;
        if (!fallback)
            fallback = &lesson;
        // A package is usable when it is active, has lessons left and is valid on the lesson's
        // date. The first lesson with such a package is returned at once.
        for (const LessonPackage &package : workspace.packagesForStudent(lesson.studentId)) {
            if (package.status == LessonPackageStatus::active && package.remainingLessons() > 0
                && package.validUntil >= lesson.startsAt.date())
                return lesson.id;
        }
    }
    if (!fallback)
        throw std::runtime_error("the practice has no planned lesson to complete");
    return fallback->id;
}

// Completes a lesson and undoes it, checking after each that the snapshot brought up to date
// equals a full load.
void checkRefresh(LocalTutorDatabase &store, const QString &lessonId)
{
    TutorWorkspace snapshot = store.loadWorkspace();
    // The lesson is completed and then planned again, so the file ends in the state it started in.
    for (const LessonStatus status : {LessonStatus::completed, LessonStatus::planned}) {
        store.updateLessonStatus(lessonId, status);
        // The snapshot is brought up to date from the previous one rather than loaded from
        // scratch.
        snapshot = store.refreshWorkspace(snapshot);
        const TutorWorkspace loaded = store.loadWorkspace();
        // Only lessons, students, payments and packages are compared; the snapshot's other
        // collections are not checked.
        if (!(snapshot.lessons() == loaded.lessons() && snapshot.students() == loaded.students()
              && snapshot.payments() == loaded.payments()
              && snapshot.lessonPackages() == loaded.lessonPackages()))
            throw std::runtime_error("the refreshed snapshot differs from a full load");
        // The second round starts from the full load, so each round checks a single refresh.
        snapshot = loaded;
    }
}

// A 500-lesson weekly series (every day of the week) for the first active student and service.
LessonSeriesDraft largestSeries(const TutorWorkspace &workspace)
{
    // If every student or every service is archived, the corresponding draft fields keep their
    // defaults.
    LessonSeriesDraft draft;
    for (const Student &student : workspace.students()) {
        if (!student.isArchived()) {
            draft.studentId = student.id;
            break;
        }
    }
    for (const TeachingService &service : workspace.services()) {
        if (!service.isArchived) {
            draft.serviceId = service.id;
            draft.priceRule = service.priceRule;
            break;
        }
    }
    draft.startsOn = QDate(2026, 1, 5);
    // Every weekday has a slot, so there is one lesson per day, and seriesSizeLimit days give
    // seriesSizeLimit lessons.
    draft.endsOn = draft.startsOn.addDays(seriesSizeLimit - 1);
    draft.durationMinutes = 60;
    draft.topic = QStringLiteral("Серия");
    for (int weekday = 1; weekday <= 7; ++weekday)
        draft.slots.append({weekday, 17 * 60});
    return draft;
}

// Benchmarks that write a lot work on their own copy of the practice.
void registerWritingBenchmarks(LocalTutorDatabase &copy)
{
    // The draft and its occurrences are built once, outside the timing. Each iteration adds
    // another series to the copy, so the copy grows by 3 series per repetition.
    benchmark::RegisterBenchmark("BM_CreateLessonSeries500",
                                 [&copy](benchmark::State &state) {
                                     const auto draft = largestSeries(copy.loadWorkspace());
                                     const auto occurrences = generateLessonOccurrences(draft);
                                     for (auto _ : state) {
                                         QString id = copy.createLessonSeries(draft, occurrences);
                                         benchmark::DoNotOptimize(id);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);

    // The snapshot is loaded once, and each iteration writes the copy's own contents back over it.
    benchmark::RegisterBenchmark("BM_ReplaceWorkspace",
                                 [&copy](benchmark::State &state) {
                                     const TutorWorkspace snapshot = copy.loadWorkspace();
                                     for (auto _ : state)
                                         copy.replaceWorkspace(snapshot);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

// The same change as the controller makes it: the snapshot brought up to date from the rows
// the change wrote; with `timeTheChange` false only the snapshot is timed. The lesson is put
// back to planned between iterations, outside the timing.
void registerCompleteLessonAndRefresh(LocalTutorDatabase &store, const char *name,
                                      bool timeTheChange)
{
    benchmark::RegisterBenchmark(name,
                                 [&store, timeTheChange](benchmark::State &state) {
                                     // The snapshot carries over from iteration to iteration, so
                                     // each refresh starts from the previous one.
                                     TutorWorkspace snapshot = store.loadWorkspace();
                                     const QString lessonId = lessonToComplete(snapshot);
                                     for (auto _ : state) {
                                         // When only the snapshot is timed, the timer is paused
                                         // around the store's write.
                                         if (!timeTheChange)
                                             state.PauseTiming();
                                         store.updateLessonStatus(lessonId,
                                                                  LessonStatus::completed);
                                         if (!timeTheChange)
                                             state.ResumeTiming();
                                         snapshot = store.refreshWorkspace(snapshot);
                                         benchmark::DoNotOptimize(snapshot);
                                         // The undo and its refresh run outside the timing, so the
                                         // next iteration starts from a planned lesson and a
                                         // snapshot that matches the file.
                                         state.PauseTiming();
                                         store.updateLessonStatus(lessonId, LessonStatus::planned);
                                         snapshot = store.refreshWorkspace(snapshot);
                                         state.ResumeTiming();
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

// Most benchmarks share one open store on the file. The opening benchmarks capture the path by
// value and open a new connection in each iteration.
void registerBenchmarks(LocalTutorDatabase &store, const std::string &path)
{
    benchmark::RegisterBenchmark("BM_LoadWorkspace",
                                 [&store](benchmark::State &state) {
                                     for (auto _ : state) {
                                         TutorWorkspace workspace = store.loadWorkspace();
                                         benchmark::DoNotOptimize(workspace);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);

    // Start-up: open the file with its migration check, payment repairs and template seeding.
    benchmark::RegisterBenchmark("BM_OpenStore",
                                 [path](benchmark::State &state) {
                                     const QString file = QString::fromStdString(path);
                                     for (auto _ : state) {
                                         // Each iteration opens a store, and the previous one is
                                         // destroyed at the end of the iteration body, so closing
                                         // is timed as well.
                                         auto opened = LocalTutorDatabase::openAtPath(
                                             file, heavyPracticeClock());
                                         benchmark::DoNotOptimize(opened);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);

    // What the user waits for at start: a fresh connection opened with its checks and repairs,
    // then the first full load; beside it a fresh plain connection reading the same rows.
    benchmark::RegisterBenchmark("BM_OpenAndFirstLoad",
                                 [path](benchmark::State &state) {
                                     const QString file = QString::fromStdString(path);
                                     for (auto _ : state) {
                                         auto opened = LocalTutorDatabase::openAtPath(
                                             file, heavyPracticeClock());
                                         TutorWorkspace workspace = opened->loadWorkspace();
                                         benchmark::DoNotOptimize(workspace);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
    // The raw counterpart of the benchmark above: each iteration opens a connection, scans, and
    // closes it.
    benchmark::RegisterBenchmark("BM_RawOpenAndScan",
                                 [path](benchmark::State &state) {
                                     for (auto _ : state) {
                                         const RawConnection connection(path);
                                         qint64 checksum = scanWorkspaceRaw(connection.get());
                                         benchmark::DoNotOptimize(checksum);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);

    // One change and the reload that follows it, as every edit on a screen does. The lesson is
    // put back to planned between iterations, outside the timing.
    benchmark::RegisterBenchmark(
        "BM_CompleteLessonAndReload",
        [&store](benchmark::State &state) {
            // The lesson is chosen once. Putting it back to planned is not timed, but the full
            // reload after the change is.
            const QString lessonId = lessonToComplete(store.loadWorkspace());
            for (auto _ : state) {
                store.updateLessonStatus(lessonId, LessonStatus::completed);
                TutorWorkspace workspace = store.loadWorkspace();
                benchmark::DoNotOptimize(workspace);
                state.PauseTiming();
                store.updateLessonStatus(lessonId, LessonStatus::planned);
                state.ResumeTiming();
            }
        })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);

    // Both variants run the same loop. The second pauses during the write, so the difference
    // between their medians is the store's write.
    registerCompleteLessonAndRefresh(store, "BM_CompleteLessonAndRefresh", true);
    registerCompleteLessonAndRefresh(store, "BM_RefreshAfterCompletingLesson", false);

    // The floor of any change: one durable commit of one changed row on the same file, with the
    // store's journal settings (SQLite's defaults).
    benchmark::RegisterBenchmark("BM_RawCommit",
                                 [path](benchmark::State &state) {
                                     // The connection is opened once. Each iteration commits to
                                     // the main file, the same file the store reads.
                                     const RawConnection connection(path);
                                     for (auto _ : state)
                                         commitOneRowRaw(connection.get());
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);

    // The connection stays open across iterations, as the store's does, so both read from a
    // warm page cache and neither pays for opening the file.
    benchmark::RegisterBenchmark("BM_RawBaseline",
                                 [path](benchmark::State &state) {
                                     const RawConnection connection(path);
                                     for (auto _ : state) {
                                         qint64 checksum = scanWorkspaceRaw(connection.get());
                                         benchmark::DoNotOptimize(checksum);
                                     }
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Returns the calling thread's processor time in ms; for example, 2 s and 500000000 ns give
    // 2500.0.
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Where opening the store spends its time: the median of each step over a few openings, as wall
// time (with the disk's syncs) and as processor time of this thread (what a busy machine does
// not inflate).
void printOpeningSteps(const QString &path)
{
    struct Times
    {
        std::vector<double> wall;
        std::vector<double> cpu;
    };
    // The map finds each step's samples by name, but it iterates alphabetically, so order keeps
    // the steps in the sequence of the first opening.
    std::map<std::string, Times> steps;
    std::vector<std::string> order;
    for (int i = 0; i < repetitions; ++i) {
        auto lastWall = std::chrono::steady_clock::now();
        double lastCpu = threadCpuMs();
        // The callback runs after each step. Each sample is the time since the previous callback,
        // or since just before openAtPathStepByStep for the first step.
        LocalTutorDatabase::openAtPathStepByStep(path, heavyPracticeClock(), [&](const char *step) {
            const auto wall = std::chrono::steady_clock::now();
            const double cpu = threadCpuMs();
            // Step names are taken from the first opening only; later openings add samples to
            // them.
            if (i == 0)
                order.emplace_back(step);
            steps[step].wall.push_back(
                std::chrono::duration<double, std::milli>(wall - lastWall).count());
            steps[step].cpu.push_back(cpu - lastCpu);
            lastWall = wall;
            lastCpu = cpu;
        });
    }
    // Sorts in place and takes the upper median, so 10 samples give index 5, the sixth smallest.
    const auto median = [](std::vector<double> &values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("open the store, by step (median of %d):   wall       cpu\n", repetitions);
    for (const std::string &step : order) {
        Times &times = steps[step];
        std::printf("  %-28s %8.2f ms %7.2f ms\n", step.c_str(), median(times.wall),
                    median(times.cpu));
    }
}

int run(int argc, char **argv)
{
    // Initialize removes the flags it recognises. Any argument left over ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // KALINOR_BENCH_FILE names a new file to keep the practice in; by default it goes into a
    // temporary folder that is removed at the end.
    QTemporaryDir folder;
    QString path = qEnvironmentVariable("KALINOR_BENCH_FILE");
    if (path.isEmpty()) {
        // The temporary folder is needed only without the variable. It is removed when folder goes
        // out of scope at the end of run.
        if (!folder.isValid())
            throw std::runtime_error("cannot create a temporary folder");
        path = folder.filePath(QLatin1StringView(LocalTutorDatabase::fileName));
    }

    // Times the writing of the practice so the summary line can print it.
    const auto started = std::chrono::steady_clock::now();
    const HeavyPracticeCounts counts = writeHeavyPractice(path);
    const std::chrono::duration<double> generation = std::chrono::steady_clock::now() - started;
    std::printf("Heavy practice: %lld lessons, %lld payments, %lld homeworks, %lld students "
                "(not deleted); file %.1f MiB, written in %.2f s\n",
                qint64(counts.lessons), qint64(counts.payments), qint64(counts.homeworks),
                qint64(counts.students), mebibytes(double(QFileInfo(path).size())),
                generation.count());

    // Checks the load before any timing, and throws if the statements or the data do not match.
    checkLoad(path, counts);
    std::printf("loadWorkspace runs the baseline's %zu SELECTs and reads back what was written\n\n",
                workspaceQueries().size());
    // Flushes, so the lines above appear before the long benchmark run starts.
    std::fflush(stdout);

    const QString copyPath = path + QStringLiteral(".copy");
    // The old copy is removed first, because QFile::copy does not overwrite an existing file. The
    // copy is made before any writes, so the writing benchmarks leave the file the others read
    // untouched.
    QFile::remove(copyPath);
    if (!QFile::copy(path, copyPath))
        throw std::runtime_error("cannot copy the practice file");
    const auto store = LocalTutorDatabase::openAtPath(path, heavyPracticeClock());
    // checkRefresh leaves its lesson planned, so the later benchmarks start from the file as it
    // was written.
    checkRefresh(*store, lessonToComplete(store->loadWorkspace()));
    std::printf("a change brought into the snapshot row by row equals a full load\n\n");
    const auto copy = LocalTutorDatabase::openAtPath(copyPath, heavyPracticeClock());
    registerBenchmarks(*store, path.toStdString());
    registerWritingBenchmarks(*copy);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The heap is measured after the benchmarks. The difference is what one loaded workspace holds
    // while it is alive.
    const std::size_t before = heapInUse();
    std::size_t after = 0;
    {
        const TutorWorkspace workspace = store->loadWorkspace();
        after = heapInUse();
    }

    // Each median is optional and is empty when the benchmark did not run, for example when a
    // filter excluded it. Each line below prints only when its medians exist.
    const auto loadMs = reporter.medianMs("BM_LoadWorkspace");
    const auto rawMs = reporter.medianMs("BM_RawBaseline");
    const auto changeMs = reporter.medianMs("BM_CompleteLessonAndReload");
    const auto refreshMs = reporter.medianMs("BM_CompleteLessonAndRefresh");
    const auto refreshOnlyMs = reporter.medianMs("BM_RefreshAfterCompletingLesson");
    const auto openMs = reporter.medianMs("BM_OpenStore");
    const auto seriesMs = reporter.medianMs("BM_CreateLessonSeries500");
    const auto replaceMs = reporter.medianMs("BM_ReplaceWorkspace");
    std::printf("\nTZ=%s\n", std::getenv("TZ"));
    if (loadMs)
        std::printf("loadWorkspace median:      %8.2f ms\n", *loadMs);
    if (rawMs)
        std::printf("raw sqlite3 median:        %8.2f ms\n", *rawMs);
    if (loadMs && rawMs) {
        const double ratio = *loadMs / *rawMs;
        std::printf("ratio (load / raw):        %8.2f   (allowed: %.1f)%s\n", ratio, allowedRatio,
                    ratio > allowedRatio ? "  OVER THE LIMIT" : "");
        const double cpuRatio =
            *reporter.medianCpuMs("BM_LoadWorkspace") / *reporter.medianCpuMs("BM_RawBaseline");
        std::printf("ratio in processor time:   %8.2f%s\n", cpuRatio,
                    cpuRatio > allowedRatio ? "  OVER THE LIMIT" : "");
    }
    if (seriesMs)
        std::printf("create a 500-lesson series: %7.2f ms\n", *seriesMs);
    if (replaceMs)
        std::printf("replace the workspace:     %8.2f ms\n", *replaceMs);
    // The step-by-step breakdown is printed only when BM_OpenStore ran.
    if (openMs) {
        std::printf("open the store:            %8.2f ms   (goal: %.0f ms)\n", *openMs, openGoalMs);
        printOpeningSteps(path);
    }
    const auto openLoadMs = reporter.medianMs("BM_OpenAndFirstLoad");
    const auto rawOpenScanMs = reporter.medianMs("BM_RawOpenAndScan");
    if (openLoadMs && rawOpenScanMs) {
        std::printf("open + first load:         %8.2f ms\n", *openLoadMs);
        std::printf("raw open + scan:           %8.2f ms\n", *rawOpenScanMs);
        std::printf("ratio (open + load / raw): %8.2f   in processor time: %.2f\n",
                    *openLoadMs / *rawOpenScanMs,
                    *reporter.medianCpuMs("BM_OpenAndFirstLoad")
                        / *reporter.medianCpuMs("BM_RawOpenAndScan"));
    }
    if (changeMs)
        std::printf("complete a lesson + reload: %7.2f ms\n", *changeMs);
    if (refreshMs) {
        // The refresh is compared with frameMs and flagged when it takes longer than one frame.
        std::printf("complete a lesson + refresh: %6.2f ms   (one frame: 16 ms)%s\n", *refreshMs,
                    *refreshMs > frameMs ? "  OVER THE FRAME" : "");
    }
    const auto commitMs = reporter.medianMs("BM_RawCommit");
    if (commitMs && refreshMs) {
        std::printf("one durable commit (raw):  %8.2f ms\n", *commitMs);
        // How many durable commits the change with its refresh costs.
        std::printf("ratio (change + refresh / commit): %5.2f\n", *refreshMs / *commitMs);
    }
    if (refreshOnlyMs)
        std::printf("  of which the snapshot:   %8.2f ms\n", *refreshOnlyMs);
    if (refreshMs && changeMs)
        std::printf("ratio (refresh / reload):  %8.2f\n", *refreshMs / *changeMs);
    std::printf("snapshot heap (mallinfo2): %8.2f MiB\n",
                mebibytes(double(after) - double(before)));
    return 0;
}

} // namespace

} // namespace kalinor::bench

int main(int argc, char **argv)
{
    // Sets the time zone unless TZ is already set, before the practice is written or any date is
    // used.
    kalinor::bench::useMoscowTimeUnlessSet();
    try {
        // Any exception from the checks or the setup is printed with the program name and makes
        // the program exit with 1. benchmark::Shutdown runs only on the normal path.
        const int status = kalinor::bench::run(argc, argv);
        benchmark::Shutdown();
        return status;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kalinor_bench_store: %s\n", e.what());
        return 1;
    }
}

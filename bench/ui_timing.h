#pragma once

// What the benchmarks of the screens share: a controller on the heavy practice, the frames a
// window paints, the wall and UI-thread CPU time of a step, and the medians of both.

#include "heavy_practice.h"
#include "median_reporter.h"

#include "store/lesson_notification_scheduler.h"
#include "store/local_tutor_database.h"
#include "store/workspace_controller.h"
#include "ui/app/kalinor_shell.h"
#include "ui/kit/theme.h"

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalinor::bench {

inline constexpr int repetitions = 7;
inline constexpr QSize windowSize(1280, 820);

class NoReminders final : public LessonNotificationScheduler
{
public:
    void scheduleLessonNotification(const Lesson &, const Student &) override { }
    void cancelLessonNotification(const QString &) override { }
};

// Counts the frames a window paints: every repaint of it, whole or in part, begins with a paint
// event of the window itself (a picture taken of a page with grab() does not).
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *window) { window->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Handles what is waiting, until nothing is left that can be handled now. Without `timers`, the
// frames of animations (a snack bar sliding in, the cross-fade of a page switch) are left alone:
// they follow a change that is already on screen.
inline void settle(bool timers = true)
{
    const QEventLoop::ProcessEventsFlags flags =
        timers ? QEventLoop::AllEvents : QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers;
    for (int round = 0; round < 1000; ++round) {
        if (!QAbstractEventDispatcher::instance()->processEvents(flags))
            return;
    }
}

// Handles events (no animation frames) until the window has painted more than `before` times.
inline void untilPainted(const PaintCounter &counter, int before)
{
    while (counter.paints <= before)
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents
                                                            | QEventLoop::X11ExcludeTimers);
}

// Wall time and the UI thread's CPU time since start().
class Stopwatch
{
public:
    void start()
    {
        m_wall.start();
        m_cpuStartNs = threadCpuNs();
    }
    double wallMs() const { return double(m_wall.nsecsElapsed()) / 1e6; }
    double cpuMs() const { return double(threadCpuNs() - m_cpuStartNs) / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    QElapsedTimer m_wall;
    qint64 m_cpuStartNs = 0;
};

// Gives the benchmark's iteration the wall time, and adds the CPU time to "ui_cpu_ms" (the mean
// per iteration).
inline void record(benchmark::State &state, const Stopwatch &watch)
{
    state.SetIterationTime(watch.wallMs() / 1000);
    state.counters["ui_cpu_ms"] = benchmark::Counter(
        state.counters["ui_cpu_ms"].value + watch.cpuMs(), benchmark::Counter::kAvgIterations);
}

// The medians of the wall times (MedianReporter) and of the UI thread's CPU times.
class UiReporter : public MedianReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const auto cpu = run.counters.find("ui_cpu_ms");
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"
                && cpu != run.counters.end())
                m_cpuMs[run.run_name.function_name] = cpu->second.value;
        }
        MedianReporter::ReportRuns(runs);
    }

    std::optional<double> medianUiCpuMs(const std::string &name) const
    {
        const auto it = m_cpuMs.find(name);
        return it == m_cpuMs.end() ? std::nullopt : std::optional(it->second);
    }

private:
    std::map<std::string, double> m_cpuMs;
};

inline void scrollToEnd(QWidget *page)
{
    for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>())
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
}

// The practice's controller, and the moment the controller announced its latest snapshot.
struct Fixture
{
    std::shared_ptr<const Clock> clock = heavyPracticeClock();
    std::unique_ptr<WorkspaceController> controller;
    Stopwatch announced;

    explicit Fixture(const QString &path)
        : controller(std::make_unique<WorkspaceController>(
            LocalTutorDatabase::openAtPath(path, clock), std::make_shared<NoReminders>(), clock))
    {
        // Connected before any page, so it runs first.
        QObject::connect(controller.get(), &WorkspaceController::workspaceChanged, controller.get(),
                         [this] { announced.start(); });
    }

    std::unique_ptr<KalinorShell> shell()
    {
        auto shell = std::make_unique<KalinorShell>(
            *controller, [](ThemeMode) {}, clock);
        shell->resize(windowSize);
        shell->show();
        settle();
        return shell;
    }

    // A planned lesson of the practice's day (shown on the dashboard).
    QString lessonOfToday() const
    {
        const QDate today = clock->now().date();
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            if (lesson.status == LessonStatus::planned && lesson.startsAt.date() == today)
                return lesson.id;
        }
        throw std::runtime_error("the practice has no planned lesson today");
    }

    // A change, timed from the announcement of the new snapshot until the page has painted all of
    // it.
    template<typename Change>
    void timeChange(benchmark::State &state, const PaintCounter &counter, Change change)
    {
        const int before = counter.paints;
        change();
        untilPainted(counter, before);
        settle(false);
        record(state, announced);
        settle();
    }
};

// Prints one median line of the summary: wall and UI-thread CPU time, and the ratios to a
// baseline measured in the same run (a baseline itself is printed without a ratio).
struct MedianLines
{
    const UiReporter &reporter;

    void operator()(const char *what, const std::string &name,
                    const std::string &baseline = {}) const
    {
        const std::optional<double> wall = reporter.medianMs(name);
        const std::optional<double> cpu = reporter.medianUiCpuMs(name);
        if (!wall)
            return;
        std::printf("%-44s %8.2f ms wall", what, *wall);
        if (!cpu) { // timed across the store's work, not the UI thread's alone
            std::printf("\n");
            return;
        }
        std::printf(" %8.2f ms cpu", *cpu);
        const double baseWall = reporter.medianMs(baseline).value_or(0);
        const double baseCpu = reporter.medianUiCpuMs(baseline).value_or(0);
        if (baseWall > 0 && baseCpu > 0)
            std::printf("   ratio %5.1f wall %5.1f cpu", *wall / baseWall, *cpu / baseCpu);
        std::printf("\n");
    }
};

// A new page that `make` builds, in its own window of `size`, timed from the call to its first
// painted frame (with `untilIdle`, until it has also handled all it started) and deleted after.
template<typename Make>
void timeFirstPaint(benchmark::State &state, QSize size, Make make, bool untilIdle = false)
{
    for (auto _ : state) {
        Stopwatch watch;
        watch.start();
        auto page = make();
        const PaintCounter counter(page.get());
        page->resize(size);
        page->show();
        untilPainted(counter, 0);
        if (untilIdle)
            settle(false);
        record(state, watch);
        page.reset();
        settle();
    }
}

// Registers a screen benchmark timed by its own stopwatch: `iterations` runs of `run` in each of
// the repetitions, in milliseconds, reported by their aggregates.
inline void addScreenBenchmark(Fixture &fixture, const std::string &name, int iterations,
                               std::function<void(Fixture &, benchmark::State &)> run)
{
    benchmark::RegisterBenchmark(name.c_str(),
                                 [&fixture, run](benchmark::State &state) { run(fixture, state); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(iterations)
        ->Repetitions(repetitions)
        ->ReportAggregatesOnly(true);
}

inline void repaintWindow(Fixture &fixture, benchmark::State &state)
{
    const auto shell = fixture.shell();
    for (auto _ : state) {
        Stopwatch watch;
        watch.start();
        shell->repaint();
        record(state, watch);
    }
}

// The whole program of a screen benchmark: an offscreen application in the light theme, a heavy
// practice written to a temporary folder, a controller on it, the benchmarks `add` registers
// (their repetitions interleaved, so that a busy moment of the shared machine falls on the
// figures and their baselines alike), then `summary` of their medians. Errors are printed under
// `name`.
inline int runScreenBenchmarks(int argc, char **argv, const char *name,
                               const std::function<void(Fixture &)> &add,
                               const std::function<void(const UiReporter &, Fixture &)> &summary)
{
    useMoscowTimeUnlessSet();
    try {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication application(argc, argv);
        std::vector<char *> arguments(argv, argv + argc);
        char interleaving[] = "--benchmark_enable_random_interleaving=true";
        arguments.insert(arguments.begin() + 1, interleaving);
        int count = int(arguments.size());
        benchmark::Initialize(&count, arguments.data());
        if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
            return 1;
        Theme::loadFonts();
        Theme::apply(application, ThemeMode::light);

        QTemporaryDir folder;
        if (!folder.isValid())
            throw std::runtime_error("cannot create a temporary folder");
        const QString path = folder.filePath(QLatin1StringView(LocalTutorDatabase::fileName));
        const HeavyPracticeCounts counts = writeHeavyPractice(path);
        std::printf("Heavy practice: %lld students, %lld lessons, %lld reminders, %lld payments\n",
                    qint64(counts.students), qint64(counts.lessons), qint64(counts.reminders),
                    qint64(counts.payments));

        Fixture fixture(path);
        add(fixture);
        UiReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        summary(reporter, fixture);
        benchmark::Shutdown();
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}

} // namespace kalinor::bench

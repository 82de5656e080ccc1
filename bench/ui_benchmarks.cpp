// The dashboard on a heavy practice (offscreen): built and first painted, updated after one change
// (a reminder ticked near the bottom of the list, a lesson marked done), and shown again after
// another page; each beside a repaint of the unchanged page at the same size, in the same run.
// The store's part of a change (the write and the reload) is left out of the timing: the clock
// starts when the controller announces the new snapshot.

#include "heavy_practice.h"
#include "median_reporter.h"

#include "store/lesson_notification_scheduler.h"
#include "store/local_tutor_database.h"
#include "store/workspace_controller.h"
#include "ui/app/kalinor_shell.h"
#include "ui/dashboard/dashboard_page.h"
#include "ui/kit/theme.h"

#include <QAbstractEventDispatcher>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace kalinor::bench {

namespace {

constexpr int repetitions = 7;
constexpr QSize windowSize(1280, 820);

class NoReminders final : public LessonNotificationScheduler
{
public:
    void scheduleLessonNotification(const Lesson &, const Student &) override { }
    void cancelLessonNotification(const QString &) override { }
};

// Counts the paint events of the widgets of one window (a change repaints only what changed).
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(const QWidget *window)
        : m_window(window)
    {
        qApp->installEventFilter(this);
    }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->window() == m_window)
            ++paints;
        return false;
    }

private:
    const QWidget *m_window;
};

// Handles what is waiting, until nothing is left that can be handled now (deferred work
// included, timers that are not due left alone).
void settle()
{
    for (int round = 0; round < 1000; ++round) {
        if (!QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents))
            return;
    }
}

// Handles events until the window has painted once more than `before` paints.
void untilPainted(const PaintCounter &counter, int before)
{
    while (counter.paints <= before)
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::AllEvents);
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void scrollToEnd(QWidget *page)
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
    QElapsedTimer announced;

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
};

// A change timed from the announcement of the new snapshot to the painted page.
template<typename Change>
double timeChange(Fixture &fixture, const PaintCounter &counter, Change change)
{
    const int before = counter.paints;
    change();
    untilPainted(counter, before);
    settle();
    return msSince(fixture.announced);
}

void registerBenchmarks(Fixture &fixture)
{
    const auto manual = [](benchmark::internal::Benchmark *benchmark, int iterations) {
        benchmark->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(iterations)
            ->Repetitions(repetitions)
            ->ReportAggregatesOnly(true);
    };

    // A new dashboard in its own window, from its construction to its first painted frame, and
    // to the moment it has nothing left to do.
    for (const bool idle : {false, true}) {
        manual(benchmark::RegisterBenchmark(
                   idle ? "BM_DashboardUntilIdle" : "BM_DashboardFirstPaint",
                   [&fixture, idle](benchmark::State &state) {
                       for (auto _ : state) {
                           QElapsedTimer timer;
                           timer.start();
                           auto page = std::make_unique<DashboardPage>(
                               *fixture.controller, DashboardActions {}, fixture.clock);
                           const PaintCounter counter(page.get());
                           page->resize(windowSize);
                           page->show();
                           untilPainted(counter, 0);
                           if (idle)
                               settle();
                           state.SetIterationTime(msSince(timer) / 1000);
                           page.reset();
                           settle();
                       }
                   }),
               3);
    }

    manual(benchmark::RegisterBenchmark("BM_DashboardRepaint",
                                        [&fixture](benchmark::State &state) {
                                            DashboardPage page(*fixture.controller, {},
                                                               fixture.clock);
                                            page.resize(windowSize);
                                            page.show();
                                            settle();
                                            for (auto _ : state) {
                                                QElapsedTimer timer;
                                                timer.start();
                                                page.repaint();
                                                state.SetIterationTime(msSince(timer) / 1000);
                                            }
                                        }),
           10);

    // In the window: the last reminder ticked and unticked (the page scrolled to it), one of
    // today's lessons marked done (and put back outside the timing).
    manual(
        benchmark::RegisterBenchmark(
            "BM_TickReminder",
            [&fixture](benchmark::State &state) {
                auto shell = fixture.shell();
                const PaintCounter counter(shell.get());
                scrollToEnd(shell->currentPage());
                const Reminder last = fixture.controller->workspace()->reminders().back();
                bool done = last.isDone;
                for (auto _ : state) {
                    done = !done;
                    state.SetIterationTime(
                        timeChange(fixture, counter,
                                   [&] { fixture.controller->updateReminderDone(last.id, done); })
                        / 1000);
                }
                fixture.controller->updateReminderDone(last.id, last.isDone);
            }),
        6);

    manual(benchmark::RegisterBenchmark(
               "BM_MarkLessonDone",
               [&fixture](benchmark::State &state) {
                   auto shell = fixture.shell();
                   const PaintCounter counter(shell.get());
                   const QString lesson = fixture.lessonOfToday();
                   for (auto _ : state) {
                       state.SetIterationTime(timeChange(fixture, counter,
                                                         [&] {
                                                             fixture.controller->updateLessonStatus(
                                                                 lesson, LessonStatus::completed);
                                                         })
                                              / 1000);
                       fixture.controller->updateLessonStatus(lesson, LessonStatus::planned);
                       settle();
                   }
               }),
           3);

    // Back to the dashboard from the finance page, to the first frame and until idle.
    for (const bool idle : {false, true}) {
        manual(benchmark::RegisterBenchmark(idle ? "BM_SwitchBackUntilIdle"
                                                 : "BM_SwitchBackFirstPaint",
                                            [&fixture, idle](benchmark::State &state) {
                                                auto shell = fixture.shell();
                                                const PaintCounter counter(shell.get());
                                                for (auto _ : state) {
                                                    shell->selectPage(4);
                                                    settle();
                                                    const int before = counter.paints;
                                                    QElapsedTimer timer;
                                                    timer.start();
                                                    shell->selectPage(0);
                                                    untilPainted(counter, before);
                                                    if (idle)
                                                        settle();
                                                    state.SetIterationTime(msSince(timer) / 1000);
                                                }
                                            }),
               3);
    }

    manual(benchmark::RegisterBenchmark("BM_WindowRepaint",
                                        [&fixture](benchmark::State &state) {
                                            auto shell = fixture.shell();
                                            for (auto _ : state) {
                                                QElapsedTimer timer;
                                                timer.start();
                                                shell->repaint();
                                                state.SetIterationTime(msSince(timer) / 1000);
                                            }
                                        }),
           10);
}

void printSummary(const MedianReporter &reporter)
{
    const auto line = [&reporter](const char *what, const char *name, const char *baseline) {
        const std::optional<double> ms = reporter.medianMs(name);
        const std::optional<double> base = reporter.medianMs(baseline);
        if (ms && base)
            std::printf("%-46s %9.2f ms   ratio to the repaint: %7.1f\n", what, *ms, *ms / *base);
    };
    std::printf("\nmedians (TZ=%s, offscreen, %dx%d)\n", std::getenv("TZ"), windowSize.width(),
                windowSize.height());
    for (const auto &[what, name] :
         {std::pair {"repaint of the unchanged dashboard", "BM_DashboardRepaint"},
          std::pair {"repaint of the unchanged window", "BM_WindowRepaint"}}) {
        if (const std::optional<double> ms = reporter.medianMs(name))
            std::printf("%-46s %9.2f ms\n", what, *ms);
    }
    line("dashboard built, first frame", "BM_DashboardFirstPaint", "BM_DashboardRepaint");
    line("dashboard built, until idle", "BM_DashboardUntilIdle", "BM_DashboardRepaint");
    line("reminder ticked, page updated and painted", "BM_TickReminder", "BM_WindowRepaint");
    line("lesson marked done, page updated and painted", "BM_MarkLessonDone", "BM_WindowRepaint");
    line("back to the dashboard, first frame", "BM_SwitchBackFirstPaint", "BM_WindowRepaint");
    line("back to the dashboard, until idle", "BM_SwitchBackUntilIdle", "BM_WindowRepaint");
}

int run(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Theme::loadFonts();
    Theme::apply(application, ThemeMode::light);

    QTemporaryDir folder;
    if (!folder.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    const QString path = folder.filePath(QLatin1StringView(LocalTutorDatabase::fileName));
    const HeavyPracticeCounts counts = writeHeavyPractice(path);
    std::printf("Heavy practice: %lld students, %lld lessons, %lld reminders\n",
                qint64(counts.students), qint64(counts.lessons), qint64(counts.reminders));

    Fixture fixture(path);
    registerBenchmarks(fixture);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    return 0;
}

} // namespace

} // namespace kalinor::bench

int main(int argc, char **argv)
{
    kalinor::bench::useMoscowTimeUnlessSet();
    try {
        const int status = kalinor::bench::run(argc, argv);
        benchmark::Shutdown();
        return status;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "kalinor_bench_ui: %s\n", e.what());
        return 1;
    }
}

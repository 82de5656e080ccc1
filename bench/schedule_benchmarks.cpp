// The schedule page on a heavy practice (offscreen), in each of its four views on the practice's
// busiest month (and its busiest day): built and first painted, and updated after one lesson of
// the shown period is marked done, from the controller's announcement of the new snapshot until
// the page has handled all it brought; the snapshot's refresh (the store's write and reload, up to
// the announcement) is timed on its own. Beside them, a repaint of the unchanged window.

#include "heavy_practice.h"
#include "ui_timing.h"

#include "domain/schedule_calendar.h"
#include "ui/kit/theme.h"
#include "ui/schedule/schedule_page.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace kalinor::bench {

namespace {

const std::vector<std::pair<ScheduleViewMode, std::string>> views {
    {ScheduleViewMode::overview, "Overview"},
    {ScheduleViewMode::month, "Month"},
    {ScheduleViewMode::week, "Week"},
    {ScheduleViewMode::day, "Day"},
};

// The day with the most lessons in the month with the most lessons.
QDate busiestDay(const TutorWorkspace &workspace)
{
    QHash<int, int> perMonth;
    QHash<QDate, int> perDay;
    for (const Lesson &lesson : workspace.lessons()) {
        const QDate day = lesson.startsAt.date();
        ++perMonth[day.year() * 12 + day.month()];
        ++perDay[day];
    }
    int month = 0;
    for (auto it = perMonth.cbegin(); it != perMonth.cend(); ++it) {
        if (!perMonth.contains(month) || it.value() > perMonth[month])
            month = it.key();
    }
    QDate best;
    for (auto it = perDay.cbegin(); it != perDay.cend(); ++it) {
        if (it.key().year() * 12 + it.key().month() == month
            && (!best.isValid() || it.value() > perDay[best]))
            best = it.key();
    }
    if (!best.isValid())
        throw std::runtime_error("the practice has no lessons");
    return best;
}

// Remembers the view and the day, as the page does, so that a new page opens on them.
void rememberView(Fixture &fixture, ScheduleViewMode mode, QDate day)
{
    const ScheduleViewPreference preference {mode, day};
    QList<std::pair<QString, std::optional<QString>>> changes;
    const QMap<QString, QString> settings = preference.toSettings();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        changes.append({it.key(), it.value()});
    fixture.controller->updateAppSettings(changes);
    settle();
}

// A planned lesson of the day.
QString plannedLessonOf(const Fixture &fixture, QDate day)
{
    for (const Lesson &lesson : fixture.controller->workspace()->lessons()) {
        if (lesson.status == LessonStatus::planned && lesson.startsAt.date() == day)
            return lesson.id;
    }
    throw std::runtime_error("the busiest day has no planned lesson");
}

// A new schedule page in its own window on the view, to its first painted frame.
void openSchedule(Fixture &fixture, benchmark::State &state, ScheduleViewMode mode, QDate day)
{
    rememberView(fixture, mode, day);
    timeFirstPaint(state, windowSize, [&fixture] {
        return std::make_unique<SchedulePage>(*fixture.controller, fixture.clock, [] {});
    });
}

// A lesson of the shown day marked done while the shell shows the schedule in the view, and
// planned again outside the timing: the page's update (from the announcement until it has
// rebuilt, laid out and painted what changed), or
// the snapshot's refresh (from the call until the announcement).
void markDone(Fixture &fixture, benchmark::State &state, ScheduleViewMode mode, QDate day,
              bool snapshotOnly)
{
    rememberView(fixture, mode, day);
    const auto shell = fixture.shell();
    shell->selectPage(3);
    settle();
    if (!qobject_cast<SchedulePage *>(shell->currentPage()))
        throw std::runtime_error("the shell's fourth page is not the schedule");
    const QString lesson = plannedLessonOf(fixture, day);
    for (auto _ : state) {
        Stopwatch call;
        call.start();
        fixture.controller->updateLessonStatus(lesson, LessonStatus::completed);
        const double snapshotMs = call.wallMs() - fixture.announced.wallMs();
        // Not every view shows a lesson's status (the week's blocks do not): the update ends
        // when the page has handled everything the change brought, its painting included.
        settle(false);
        if (snapshotOnly)
            state.SetIterationTime(snapshotMs / 1000);
        else
            record(state, fixture.announced);
        settle();
        fixture.controller->updateLessonStatus(lesson, LessonStatus::planned);
        settle();
    }
}

void registerBenchmarks(Fixture &fixture, QDate day)
{
    const auto add = [&fixture](const std::string &name, int iterations, auto run) {
        addScreenBenchmark(fixture, name, iterations, run);
    };
    add("BM_WindowRepaint", 10, repaintWindow);
    for (const auto &[mode, name] : views) {
        add("BM_Schedule" + name + "FirstPaint", 3,
            [mode, day](Fixture &f, benchmark::State &s) { openSchedule(f, s, mode, day); });
        add("BM_Schedule" + name + "MarkDoneUpdate", 3,
            [mode, day](Fixture &f, benchmark::State &s) { markDone(f, s, mode, day, false); });
    }
    add("BM_ScheduleMarkDoneSnapshot", 3, [day](Fixture &f, benchmark::State &s) {
        markDone(f, s, ScheduleViewMode::day, day, true);
    });
}

void printSummary(const UiReporter &reporter, QDate day)
{
    std::printf("\nmedians (TZ=%s, offscreen, %dx%d, day %s), wall and UI thread CPU; ratios to "
                "the repaint of the unchanged window\n",
                std::getenv("TZ"), windowSize.width(), windowSize.height(),
                qPrintable(day.toString(Qt::ISODate)));
    const MedianLines line {reporter};
    line("repaint of the unchanged window", "BM_WindowRepaint");
    for (const auto &[mode, name] : views) {
        const std::string built = "schedule " + name + " built, first frame";
        const std::string done = "lesson done: " + name + " updated, painted";
        line(built.c_str(), "BM_Schedule" + name + "FirstPaint", "BM_WindowRepaint");
        line(done.c_str(), "BM_Schedule" + name + "MarkDoneUpdate", "BM_WindowRepaint");
    }
    line("lesson done: snapshot refresh (store)", "BM_ScheduleMarkDoneSnapshot");
}

} // namespace

} // namespace kalinor::bench

int main(int argc, char **argv)
{
    using namespace kalinor::bench;
    QDate day;
    return runScreenBenchmarks(
        argc, argv, "kalinor_bench_schedule",
        [&day](Fixture &fixture) {
            day = busiestDay(*fixture.controller->workspace());
            registerBenchmarks(fixture, day);
        },
        [&day](const UiReporter &reporter, Fixture &) { printSummary(reporter, day); });
}

// The dashboard on a heavy practice (offscreen): built and first painted, updated after one change
// (a reminder ticked near the bottom of the list, a lesson marked done from its tile), and shown
// again after another page; each beside a repaint of the unchanged page at the same size, in the
// same run. The store's part of a change (the write and the reload) is left out: the clock starts
// when the controller announces the new snapshot. Each figure is the wall time and, less
// sensitive to a busy machine, the CPU time of the UI thread ("ui_cpu_ms").
// The finance page likewise: built for the year and for all the years of the practice, and updated
// after one payment added, with the snapshot's refresh (the store's write and reload, up to the
// announcement) timed on its own.

#include "heavy_practice.h"
#include "ui_timing.h"

#include "ui/dashboard/dashboard_page.h"
#include "ui/finance/finance_page.h"
#include "ui/kit/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSet>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kalinor::bench {

namespace {

// A new dashboard in its own window, from its construction to its first painted frame, or until
// it has nothing left to do.
void openDashboard(Fixture &fixture, benchmark::State &state, bool untilIdle)
{
    timeFirstPaint(
        state, windowSize,
        [&fixture] {
            return std::make_unique<DashboardPage>(*fixture.controller, DashboardActions {},
                                                   fixture.clock);
        },
        untilIdle);
}

void repaintDashboard(Fixture &fixture, benchmark::State &state)
{
    DashboardPage page(*fixture.controller, {}, fixture.clock);
    page.resize(windowSize);
    page.show();
    settle();
    for (auto _ : state) {
        Stopwatch watch;
        watch.start();
        page.repaint();
        record(state, watch);
    }
}

// The last reminder ticked and unticked in turn, the page scrolled down to it.
void tickReminder(Fixture &fixture, benchmark::State &state)
{
    const auto shell = fixture.shell();
    const PaintCounter counter(shell.get());
    scrollToEnd(shell->currentPage());
    const Reminder last = fixture.controller->workspace()->reminders().back();
    bool done = last.isDone;
    for (auto _ : state) {
        done = !done;
        fixture.timeChange(state, counter,
                           [&] { fixture.controller->updateReminderDone(last.id, done); });
    }
    fixture.controller->updateReminderDone(last.id, last.isDone);
}

// One of today's lessons marked done from the page's own button (with its snack bar), and put
// back outside the timing.
void markLessonDone(Fixture &fixture, benchmark::State &state)
{
    const auto shell = fixture.shell();
    const PaintCounter counter(shell.get());
    const QString lesson = fixture.lessonOfToday();
    for (auto _ : state) {
        auto *button = shell->currentPage()->findChild<QAbstractButton *>(
            QStringLiteral("lesson-done-") + lesson);
        if (!button)
            throw std::runtime_error("the lesson's tile is not on the dashboard");
        fixture.timeChange(state, counter, [button] { button->click(); });
        fixture.controller->updateLessonStatus(lesson, LessonStatus::planned);
        settle();
    }
}

// Back to the dashboard from the finance page: to the first frame, or until nothing is left to do
// but the cross-fade.
void switchBack(Fixture &fixture, benchmark::State &state, bool untilIdle)
{
    const auto shell = fixture.shell();
    const PaintCounter counter(shell.get());
    for (auto _ : state) {
        shell->selectPage(4);
        settle();
        const int before = counter.paints;
        Stopwatch watch;
        watch.start();
        shell->selectPage(0);
        untilPainted(counter, before);
        if (untilIdle)
            settle(false);
        record(state, watch);
        settle();
    }
}

// The range from the day of the practice's first payment to today: all its years.
FinanceDateRange wholePractice(const Fixture &fixture)
{
    QDate first = fixture.clock->now().date();
    for (const Payment &payment : fixture.controller->workspace()->payments())
        first = std::min(first, payment.paidAt.toLocalTime().date());
    return {first, fixture.clock->now().date()};
}

// A new finance page in its own window showing a period, from its construction to its first
// painted frame.
void openFinance(Fixture &fixture, benchmark::State &state, bool allYears)
{
    const std::optional<FinanceDateRange> range =
        allYears ? std::optional(wholePractice(fixture)) : std::nullopt;
    for (auto _ : state) {
        Stopwatch watch;
        watch.start();
        auto page =
            std::make_unique<FinancePage>(*fixture.controller, fixture.clock, runInBackground);
        page->choosePeriod(
            allYears ? FinancePeriodPreset::custom : FinancePeriodPreset::currentYear, range);
        const PaintCounter counter(page.get());
        page->resize(windowSize);
        page->show();
        untilPainted(counter, 0);
        record(state, watch);
        page.reset();
        settle();
    }
}

// One payment added while the finance page of the shell shows the year, and archived again
// outside the timing: the page's update (from the announcement of the new snapshot until it is
// painted), or the snapshot's refresh (from the call until the announcement).
void addPayment(Fixture &fixture, benchmark::State &state, bool snapshotOnly)
{
    const auto shell = fixture.shell();
    shell->selectPage(4);
    settle();
    auto *page = qobject_cast<FinancePage *>(shell->currentPage());
    if (!page)
        throw std::runtime_error("the shell's fifth page is not the finance page");
    page->choosePeriod(FinancePeriodPreset::currentYear);
    settle();
    const PaintCounter counter(shell.get());
    const QString student = fixture.controller->workspace()->students().front().id;
    for (auto _ : state) {
        QSet<QString> before;
        for (const Payment &payment : fixture.controller->workspace()->payments())
            before.insert(payment.id);
        const int paints = counter.paints;
        Stopwatch call;
        call.start();
        fixture.controller->addPayment(student, 1500, fixture.clock->now(),
                                       PaymentPurpose::prepayment, PaymentPayerType::individual);
        const double snapshotMs = call.wallMs() - fixture.announced.wallMs();
        untilPainted(counter, paints);
        settle(false);
        if (snapshotOnly)
            state.SetIterationTime(snapshotMs / 1000);
        else
            record(state, fixture.announced);
        settle();
        for (const Payment &payment : fixture.controller->workspace()->payments()) {
            if (!before.contains(payment.id))
                fixture.controller->archivePayment(payment.id);
        }
        settle();
    }
}

void registerBenchmarks(Fixture &fixture)
{
    const auto add = [&fixture](const std::string &name, int iterations, auto run) {
        addScreenBenchmark(fixture, name, iterations, run);
    };
    add("BM_DashboardFirstPaint", 3,
        [](Fixture &f, benchmark::State &s) { openDashboard(f, s, false); });
    add("BM_DashboardUntilIdle", 3,
        [](Fixture &f, benchmark::State &s) { openDashboard(f, s, true); });
    add("BM_DashboardRepaint", 10, repaintDashboard);
    add("BM_TickReminder", 6, tickReminder);
    add("BM_MarkLessonDone", 3, markLessonDone);
    add("BM_SwitchBackFirstPaint", 3,
        [](Fixture &f, benchmark::State &s) { switchBack(f, s, false); });
    add("BM_SwitchBackUntilIdle", 3,
        [](Fixture &f, benchmark::State &s) { switchBack(f, s, true); });
    add("BM_WindowRepaint", 10, repaintWindow);
    add("BM_FinanceYearFirstPaint", 3,
        [](Fixture &f, benchmark::State &s) { openFinance(f, s, false); });
    add("BM_FinanceAllYearsFirstPaint", 3,
        [](Fixture &f, benchmark::State &s) { openFinance(f, s, true); });
    add("BM_FinanceAddPaymentUpdate", 3,
        [](Fixture &f, benchmark::State &s) { addPayment(f, s, false); });
    add("BM_FinanceAddPaymentSnapshot", 3,
        [](Fixture &f, benchmark::State &s) { addPayment(f, s, true); });
}

void printSummary(const UiReporter &reporter)
{
    std::printf("\nmedians (TZ=%s, offscreen, %dx%d), wall and UI thread CPU; ratios to the "
                "repaint of the unchanged page\n",
                std::getenv("TZ"), windowSize.width(), windowSize.height());
    const MedianLines line {reporter};
    line("repaint of the unchanged dashboard", "BM_DashboardRepaint");
    line("dashboard built, first frame", "BM_DashboardFirstPaint", "BM_DashboardRepaint");
    line("dashboard built, until idle", "BM_DashboardUntilIdle", "BM_DashboardRepaint");
    line("repaint of the unchanged window", "BM_WindowRepaint");
    line("reminder ticked, page updated and painted", "BM_TickReminder", "BM_WindowRepaint");
    line("lesson marked done (its button), painted", "BM_MarkLessonDone", "BM_WindowRepaint");
    line("back to the dashboard, first frame", "BM_SwitchBackFirstPaint", "BM_WindowRepaint");
    line("back to the dashboard, until idle (no fade)", "BM_SwitchBackUntilIdle",
         "BM_WindowRepaint");
    line("finance page built for the year, first frame", "BM_FinanceYearFirstPaint",
         "BM_WindowRepaint");
    line("finance page built for all years, first frame", "BM_FinanceAllYearsFirstPaint",
         "BM_WindowRepaint");
    line("payment added: finance page updated, painted", "BM_FinanceAddPaymentUpdate",
         "BM_WindowRepaint");
    line("payment added: snapshot refresh (store)", "BM_FinanceAddPaymentSnapshot");
}

} // namespace

} // namespace kalinor::bench

int main(int argc, char **argv)
{
    using namespace kalinor::bench;
    return runScreenBenchmarks(
        argc, argv, "kalinor_bench_ui", [](Fixture &fixture) { registerBenchmarks(fixture); },
        [](const UiReporter &reporter, Fixture &) { printSummary(reporter); });
}

/*
 * Exercises the schedule's four calendar views, the overview, month grid, week columns and day
 * cards, on in-memory workspace snapshots of two students. The tests check object names, cell
 * looks, accessible names, geometry, keyboard focus and the callbacks the views make. The fixture
 * creates each view on its first show and reuses it afterwards, so a second show tests an update
 * in place. Every callback appends to chosen, edited, added or acted, which the tests compare. The
 * clock reads noon on 12 March 2025 in each test, and settle runs after each show so layouts and
 * deletions take effect before anything is measured.
 */
#include "screen_fixture.h"
#include "ui/kit/calendar_day_cell.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/theme.h"
#include "ui/kit/time_block.h"
#include "ui/kit/time_scale.h"
#include "ui/schedule/calendar_day_view.h"
#include "ui/schedule/calendar_month_view.h"
#include "ui/schedule/calendar_overview.h"
#include "ui/schedule/calendar_week_view.h"

#include "domain/schedule_metrics.h"
#include "widget_input.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace kalinor::test {
namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Local time, in the zone the test run pins.
QDateTime at(QDate date, int hour, int minute = 0)
{
    return QDateTime(date, QTime(hour, minute));
}

const QDate march12(2025, 3, 12);
const QDate monday10(2025, 3, 10); // the Monday of the week of 12 March 2025

// Lets posted layouts, resizes and deferred deletes run.
void settle()
{
    // processEvents alone does not deliver DeferredDelete events, so they are sent explicitly;
    // three rounds let events posted while handling others run too.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

Student student(const char *id, const char *lastName, const char *firstName)
{
    Student result;
    result.id = s(id);
    result.lastName = s(lastName);
    result.firstName = s(firstName);
    // The display name is derived from last and first name, which is the form the views are
    // expected to show.
    result.name = result.fullName();
    return result;
}

Lesson lesson(const char *id, const QDateTime &start, qint64 minutes,
              LessonStatus status = LessonStatus::planned, qint64 price = 1500,
              const char *studentId = "anna")
{
    Lesson result;
    result.id = s(id);
    result.studentId = s(studentId);
    result.startsAt = start;
    result.durationMinutes = minutes;
    result.status = status;
    result.price = price;
    // Base and final price are equal, so no discount takes part.
    result.basePrice = price;
    return result;
}

Payment paymentFor(const char *lessonId, qint64 amount)
{
    Payment payment;
    // The id is derived from the lesson, so payments made for different lessons get distinct ids.
    payment.id = s("pay-") + s(lessonId);
    payment.studentId = s("anna");
    payment.amount = amount;
    payment.paidAt = at(march12, 9);
    payment.lessonId = s(lessonId);
    return payment;
}

std::shared_ptr<const TutorWorkspace>
workspaceOf(QList<Lesson> lessons, QList<Payment> payments = {}, QList<Homework> homeworks = {})
{
    TutorWorkspace::Data data;
    // Only these two students exist; a lesson naming another id has no student in the snapshot.
    data.students = {student("anna", "Иванова", "Анна"), student("boris", "Петров", "Борис")};
    data.lessons = std::move(lessons);
    data.payments = std::move(payments);
    data.homeworks = std::move(homeworks);
    return std::make_shared<const TutorWorkspace>(std::move(data));
}

// The child of `parent` named `name`; a missing one ends the test with its name.
template<typename T = QWidget> T *find(const QWidget *parent, const QString &name)
{
    auto *found = parent->findChild<T *>(name);
    if (!found)
        throw std::runtime_error("no widget named " + name.toStdString());
    return found;
}

CalendarDayCell *cell(const QWidget *view, const char *name)
{
    return find<CalendarDayCell>(view, s(name));
}

QStringList lineTexts(const CalendarDayCell *cell)
{
    QStringList texts;
    for (const CalendarCellLook::Mark &line : cell->look().lines)
        texts.append(line.text + (line.error ? QStringLiteral(" (error)") : QString()));
    return texts;
}

QStringList iconNames(const CalendarDayCell *cell)
{
    QStringList names;
    for (const CalendarCellLook::Mark &icon : cell->look().icons)
        names.append(icon.text + (icon.error ? QStringLiteral(" (error)") : QString()));
    return names;
}

QString accessibleName(QWidget *widget)
{
    // The name the accessibility layer reports, which is what the tests compare with the expected
    // labels.
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// The views over a snapshot, as the schedule page shows them, recording what they ask for.
class CalendarViewsTest : public ScreenTest
{
protected:
    // Noon on the 12th, the moment the next-lesson and today rules are measured from.
    void SetUp() override { m_clock->set(at(march12, 12)); }

    void TearDown() override
    {
        overview.reset();
        month.reset();
        week.reset();
        day.reset();
        // Deleting the views and settling before the next test leaves no deferred deletes behind.
        settle();
    }

    CalendarOverview &showOverview(const std::shared_ptr<const TutorWorkspace> &workspace,
                                   QDate focused, QDate selected, int width = 1100)
    {
        // Made once per test and then reused, so a later call with another snapshot updates the
        // same widgets.
        if (!overview) {
            overview = std::make_unique<CalendarOverview>(
                CalendarOverviewActions {[this](QDate date) { chosen.append(date); },
                                         [this](const Lesson &lesson) { edited.append(lesson.id); },
                                         [this](const QDateTime &moment) {
                                             added.append(moment);
                                         }},
                m_clock);
        }
        // The snapshot's whole lesson list is passed as the lessons to show.
        overview->showLessons(workspace, focused, selected, workspace->lessons());
        overview->resize(width, 900);
        overview->show();
        settle();
        return *overview;
    }

    CalendarMonthView &showMonth(const std::shared_ptr<const TutorWorkspace> &workspace,
                                 QDate focused, QDate selected, int width = 900)
    {
        if (!month)
            month =
                std::make_unique<CalendarMonthView>([this](QDate date) { chosen.append(date); });
        month->resize(width, 900);
        // The day summaries are computed from the snapshot first; the view only draws them.
        month->showMonth(focused, selected,
                         summarizeScheduleDays(workspace->lessons(), *workspace));
        month->show();
        settle();
        return *month;
    }

    CalendarWeekView &showWeek(const QList<Lesson> &lessons, int width = 1300)
    {
        if (!week) {
            week = std::make_unique<CalendarWeekView>(
                CalendarWeekActions {[this](const Lesson &lesson) { edited.append(lesson.id); },
                                     [this](const QDateTime &moment) {
                                         added.append(moment);
                                     }});
        }
        QList<ScheduleFreeWindow> windows;
        // Free windows for each of the seven days from Monday the 10th, found among the same
        // lessons.
        for (int i = 0; i < 7; ++i)
            windows += findFreeWindows(monday10.addDays(i), lessons);
        // A snapshot built from the same lessons serves only to look up student names.
        const auto workspace = workspaceOf(lessons);
        // The resolver holds the snapshot by shared pointer, so the names stay reachable after
        // this call returns.
        week->showWeek(monday10, lessons, windows, [workspace](const QString &id) {
            return workspace->studentById(id).fullName();
        });
        week->resize(width, 760);
        week->show();
        settle();
        return *week;
    }

    CalendarDayView &showDay(const std::shared_ptr<const TutorWorkspace> &workspace,
                             bool messageAvailable = true)
    {
        if (!day) {
            day = std::make_unique<CalendarDayView>(
                [this](const Lesson &lesson, LessonAction action) {
                    // Recorded as the lesson id and the action key, for example "a done".
                    acted.append(lesson.id + QLatin1Char(' ') + lessonActionKey(action));
                });
        }
        day->setMessageAvailable(messageAvailable);
        day->showDay(workspace, march12, workspace->lessons());
        day->resize(700, 900);
        day->show();
        settle();
        return *day;
    }

    // Searches the week view only.
    TimeBlock *block(const char *name) const { return find<TimeBlock>(week.get(), s(name)); }

    std::unique_ptr<CalendarOverview> overview;
    std::unique_ptr<CalendarMonthView> month;
    std::unique_ptr<CalendarWeekView> week;
    std::unique_ptr<CalendarDayView> day;
    QList<QDate> chosen;
    QStringList edited;
    QList<QDateTime> added;
    QStringList acted;
};

// Six rows of seven cells, 42 in all, starting on the Monday on or before the 1st. March 2025
// begins on a Saturday, so its grid runs from 24 February to 6 April. September 2025 begins on a
// Monday, so its grid runs from the 1st to 12 October, 42 days counting both ends.
TEST_F(CalendarViewsTest, MonthGridsRunSixWeeksFromTheMondayBeforeTheFirst)
{
    const struct
    {
        QDate focused;
        const char *first; // the first and the last cell, after the grid's prefix
        const char *last;
        const char *firstInMonth;
        const char *dimmedAfter; // the first day after the month
    } cases[] = {
        // March 2025 starts on a Saturday.
        {QDate(2025, 3, 13), "2025-2-24", "2025-4-6", "2025-3-1", "2025-4-1"},
        // September 2025 starts on a Monday: the grid starts on the 1st itself.
        {QDate(2025, 9, 30), "2025-9-1", "2025-10-12", "2025-9-1", "2025-10-1"},
    };
    const auto workspace = workspaceOf({});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        showOverview(workspace, c.focused, c.focused);
        showMonth(workspace, c.focused, c.focused);
        // The same expectations hold for the overview's grid and the month view's, told apart only
        // by the name prefix.
        for (const auto &[view, prefix] :
             {std::pair<QWidget *, const char *> {overview.get(), "overview-day-"},
              {month.get(), "month-day-"}}) {
            SCOPED_TRACE(prefix);
            // The first and last checks rely on findChildren returning the cells in the order they
            // were made.
            const QList<CalendarDayCell *> cells = view->findChildren<CalendarDayCell *>();
            ASSERT_EQ(cells.size(), 42);
            const QString p = s(prefix);
            EXPECT_EQ(cells.front()->objectName(), p + s(c.first));
            EXPECT_EQ(cells.back()->objectName(), p + s(c.last));
            // Numbers dimmed exactly on the days of the neighbouring months.
            for (const CalendarDayCell *one : cells) {
                const QDate date =
                    QDate::fromString(one->objectName().mid(p.size()), s("yyyy-M-d"));
                ASSERT_TRUE(date.isValid()) << one->objectName().toStdString();
                EXPECT_EQ(one->look().inMonth, date.month() == c.focused.month())
                    << one->objectName().toStdString();
                EXPECT_EQ(one->look().day, date.day());
            }
            // The first day after the month is dimmed and the 1st is not.
            EXPECT_FALSE(find<CalendarDayCell>(view, p + s(c.dimmedAfter))->look().inMonth);
            EXPECT_TRUE(find<CalendarDayCell>(view, p + s(c.firstInMonth))->look().inMonth);
        }
    }
}

// The rule the cases show: the first lesson that is not canceled and starts at or after now,
// completed ones included, so 12:00 counts when now is 12:00. When none is ahead, the latest one
// before now is shown. When every lesson is canceled, the text says there is none. With no lessons
// at all, the line is hidden.
TEST_F(CalendarViewsTest, OverviewNextLesson)
{
    // Now is 12 March 2025, 12:00.
    const struct
    {
        const char *name;
        QList<Lesson> lessons;
        const char *expected; // empty when the line is not shown
    } cases[] = {
        {"the first lesson from now on",
         {lesson("a", at(march12, 9), 60), lesson("b", at(march12, 12), 60),
          lesson("c", at(march12.addDays(2), 10), 60)},
         "Следующее занятие: 12.03.2025 12:00"},
        {"a canceled lesson is skipped",
         {lesson("a", at(march12, 9), 60), lesson("b", at(march12, 15), 60, LessonStatus::canceled),
          lesson("c", at(march12.addDays(1), 8, 30), 60, LessonStatus::completed)},
         "Следующее занятие: 13.03.2025 08:30"},
        {"all in the past: the last one",
         {lesson("a", at(march12.addDays(-3), 9), 60), lesson("b", at(march12, 11), 60),
          lesson("c", at(march12, 18), 60, LessonStatus::canceled)},
         "Следующее занятие: 12.03.2025 11:00"},
        {"only canceled lessons",
         {lesson("a", at(march12, 18), 60, LessonStatus::canceled)},
         "Следующее занятие: нет"},
        {"no lessons", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same overview is given each case's snapshot in turn.
        showOverview(workspaceOf(c.lessons), march12, march12);
        auto *next = find<ElidedLabel>(overview.get(), s("overview-next-lesson"));
        // A hidden label compares as an empty string, which the last case expects.
        EXPECT_EQ(next->isVisible() ? next->fullText() : QString(), s(c.expected));
    }
}

TEST_F(CalendarViewsTest, OverviewCellsCountLessonsAndReadDebt)
{
    // Two lessons on the 12th, one of them paid 500 of 1500; a canceled one counts nowhere.
    const auto workspace =
        workspaceOf({lesson("a", at(march12, 9), 60), lesson("b", at(march12, 11), 60),
                     lesson("c", at(march12, 14), 60, LessonStatus::canceled),
                     lesson("d", at(march12.addDays(1), 9), 60, LessonStatus::planned, 0)},
                    {paymentFor("b", 500)});
    // The 13th is the selected day, which only that cell's look reports.
    CalendarOverview &view = showOverview(workspace, march12, march12.addDays(1));
    const struct
    {
        const char *cell;
        QStringList lines;
        const char *label;
        bool selected;
    } cases[] = {
        {"overview-day-2025-3-12", {s("2")}, "12: 2 занятий, долг 2500 ₽", false},
        {"overview-day-2025-3-13", {s("1")}, "13: 1 занятий, долг 0 ₽", true},
        {"overview-day-2025-3-14", {}, "14: 0 занятий, долг 0 ₽", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cell);
        CalendarDayCell *one = cell(&view, c.cell);
        EXPECT_EQ(lineTexts(one), c.lines);
        // Debt on the 12th is a's 1500 plus the 1500 - 500 = 1000 left on b, so 2500; the 13th's
        // lesson costs 0, so it shows no debt.
        EXPECT_EQ(accessibleName(one), s(c.label));
        EXPECT_EQ(one->look().selected, c.selected);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(one)->role(), QAccessible::Button);
    }
    // Lessons a, b and d count, and the canceled one does not; paid is b's 500 and the remainder
    // is 2500.
    EXPECT_EQ(find<QLabel>(&view, s("overview-figure-lessons"))->text(), s("Занятия: 3"));
    EXPECT_EQ(find<QLabel>(&view, s("overview-figure-remaining"))->text(),
              s("Осталось: 2 500 ₽"));
    EXPECT_EQ(find<QLabel>(&view, s("overview-figure-paid"))->text(),
              s("Оплачено: 500 ₽"));
}

TEST_F(CalendarViewsTest, MonthCellOfAConflictDay)
{
    // Three lessons on the 12th, the first two overlapping; nothing paid.
    const auto workspace =
        workspaceOf({lesson("a", at(march12, 10), 60), lesson("b", at(march12, 10, 30), 60),
                     lesson("c", at(march12, 14), 60),
                     lesson("d", at(march12.addDays(1), 10), 60, LessonStatus::completed, 0)});
    const struct
    {
        int width;
        QStringList lines;
        QStringList icons;
        qreal aspect; // width to height of a cell
    } cases[] = {
        {900, {s("3 занятия"), s("Долг 4 500 ₽"), s("Накладка (error)")}, {}, 1.05},
        {500, {s("3 ур.")}, {s("payments"), s("warning (error)")}, 0.68},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // At 900 pixels the cell writes the count, the debt of 3 × 1500 = 4500 and a conflict
        // line. At 500 pixels it shortens the count, shows icons for payments and the warning
        // instead, and its cells grow taller than they are wide.
        CalendarMonthView &view = showMonth(workspace, march12, march12, c.width);
        CalendarDayCell *conflict = cell(&view, "month-day-2025-3-12");
        EXPECT_TRUE(conflict->look().errorBorder);
        EXPECT_EQ(lineTexts(conflict), c.lines);
        EXPECT_EQ(iconNames(conflict), c.icons);
        // The accessible name is the same at both widths.
        EXPECT_EQ(accessibleName(conflict),
                  s("12: 3 занятий, долг 4500 ₽, накладка"));
        // Width divided by height, within 0.03 of the case's ratio.
        EXPECT_NEAR(qreal(conflict->width()) / conflict->height(), c.aspect, 0.03);

        CalendarDayCell *calm = cell(&view, "month-day-2025-3-13");
        EXPECT_FALSE(calm->look().errorBorder);
        EXPECT_EQ(accessibleName(calm), s("13: 1 занятий, долг 0 ₽"));
        EXPECT_TRUE(iconNames(calm).isEmpty());
        EXPECT_EQ(lineTexts(calm).size(), 1);
    }
    // Four lessons, one completed, and 4500 charged: the three planned lessons at 1500 each and
    // the completed one at 0.
    EXPECT_EQ(find<QLabel>(month.get(), s("month-figure-lessons"))->text(), s("4 занятия"));
    EXPECT_EQ(find<QLabel>(month.get(), s("month-figure-completed"))->text(), s("Проведено: 1"));
    EXPECT_EQ(find<QLabel>(month.get(), s("month-figure-charged"))->text(),
              s("Начислено: 4 500 ₽"));
    EXPECT_EQ(find<QWidget>(month.get(), s("calendar-month-grid"))
                  ->findChildren<CalendarDayCell *>()
                  .size(),
              42);
}

// The canceled 45-minute lesson adds nothing; otherwise 90 minutes would read 2.25 hours. 100
// minutes is 1.67 hours, shown as 1.7. The overview drops the decimal on whole hours, while the
// day and month views keep one.
TEST_F(CalendarViewsTest, HoursTexts)
{
    const struct
    {
        qint64 minutes;
        const char *overview;
        const char *dayAndMonth;
    } cases[] = {
        {90, "Часы: 1.5 ч", "Часы: 1.5"},
        {120, "Часы: 2 ч", "Часы: 2.0"},
        {100, "Часы: 1.7 ч", "Часы: 1.7"},
        {0, "Часы: 0 ч", "Часы: 0.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes);
        // One lesson of that length, or none, and a canceled one that adds nothing.
        QList<Lesson> lessons {lesson("x", at(march12, 16), 45, LessonStatus::canceled)};
        // With zero minutes only the canceled lesson remains, and every view reads zero.
        if (c.minutes > 0)
            lessons.append(lesson("a", at(march12, 10), c.minutes));
        const auto workspace = workspaceOf(lessons);
        showOverview(workspace, march12, march12);
        showMonth(workspace, march12, march12);
        showDay(workspace);
        EXPECT_EQ(find<QLabel>(overview.get(), s("overview-figure-hours"))->text(), s(c.overview));
        EXPECT_EQ(find<QLabel>(month.get(), s("month-figure-hours"))->text(), s(c.dayAndMonth));
        EXPECT_EQ(find<QLabel>(day.get(), s("day-figure-hours"))->text(), s(c.dayAndMonth));
    }
}

TEST_F(CalendarViewsTest, OverviewDayCard)
{
    const struct
    {
        const char *name;
        QList<Lesson> lessons;
        bool emptySchedule;
        bool emptyDay;
        QStringList rows; // accessible names, in order
    } cases[] = {
        {"nothing at all", {}, true, false, {}},
        {"nothing that day", {lesson("a", at(march12.addDays(1), 9), 60)}, false, true, {}},
        {"that day's lessons by start, canceled included",
         {lesson("b", at(march12, 9, 5), 45, LessonStatus::canceled, 1800),
          lesson("a", at(march12, 14), 60, LessonStatus::planned, 2000, "boris"),
          lesson("c", at(march12, 8), 90, LessonStatus::planned, 1000, "nobody")},
         false,
         false,
         {s("08:00 Ученик, 90 мин · 1 000 ₽"),
          s("09:05 Иванова Анна, 45 мин · 1 800 ₽"),
          s("14:00 Петров Борис, 60 мин · 2 000 ₽")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The test sorts the lessons by start before building the snapshot, so the expected rows
        // follow that order.
        QList<Lesson> sorted = c.lessons;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Lesson &a, const Lesson &b) { return a.startsAt < b.startsAt; });
        // A fresh overview for each case, so rows left from an earlier case cannot count.
        overview.reset();
        settle();
        showOverview(workspaceOf(sorted), march12, march12);
        QWidget *card = find(overview.get(), s("overview-day-agenda"));
        // With no lessons at all, the card offers to create the first lesson and shows no
        // empty-day text; with lessons only on other days, it shows the empty-day text.
        EXPECT_EQ(find<QLabel>(card, s("overview-day-empty"))->isVisible(), c.emptyDay);
        EXPECT_EQ(find<QPushButton>(card, s("overview-create-first-lesson"))->isVisible(),
                  c.emptySchedule);
        // Only visible lesson rows count. A lesson whose student is missing from the snapshot gets
        // a generic label instead of a name, and the canceled lesson is listed too.
        QStringList rows;
        for (QAbstractButton *button : card->findChildren<QAbstractButton *>()) {
            if (button->objectName().startsWith(s("overview-lesson-")) && button->isVisible())
                rows.append(accessibleName(button));
        }
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(CalendarViewsTest, OverviewCallsBack)
{
    const auto workspace =
        workspaceOf({lesson("a", at(march12, 9), 60), lesson("b", at(march12, 11), 60)});
    CalendarOverview &view = showOverview(workspace, march12, march12);
    QTest::mouseClick(cell(&view, "overview-day-2025-3-20"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(&view, s("overview-today")), Qt::LeftButton);
    // Adding from the overview proposes 10:00 on the selected day.
    QTest::mouseClick(find<QToolButton>(&view, s("overview-add-lesson")), Qt::LeftButton);
    QTest::mouseClick(find<QAbstractButton>(&view, s("overview-lesson-b")), Qt::LeftButton);
    // Clicking a day cell chooses that day, and the today button chooses the 12th.
    EXPECT_EQ(chosen, (QList<QDate> {QDate(2025, 3, 20), march12}));
    EXPECT_EQ(added, QList<QDateTime> {at(march12, 10)});
    EXPECT_EQ(edited, QStringList {s("b")});
    EXPECT_EQ(accessibleName(find(&view, s("overview-add-lesson"))), s("Создать занятие"));

    // Without any lesson the card's own button adds on the selected day too.
    showOverview(workspaceOf({}), march12, march12.addDays(2));
    QTest::mouseClick(find<QPushButton>(&view, s("overview-create-first-lesson")), Qt::LeftButton);
    // The selected day is now the 14th, so the new lesson is proposed for 10:00 there.
    EXPECT_EQ(added.last(), at(march12.addDays(2), 10));
}

// From 900 pixels wide, the month card and the day card share a row, their widths in the ratio 6
// to 5; below that, the month card sits above the day card at the same width.
TEST_F(CalendarViewsTest, OverviewCardsSideBySideFrom900)
{
    const auto workspace = workspaceOf({lesson("a", at(march12, 9), 60)});
    const struct
    {
        int width;
        bool sideBySide;
    } cases[] = {{1100, true}, {900, true}, {899, false}, {600, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        CalendarOverview &view = showOverview(workspace, march12, march12, c.width);
        const QRect monthCard = find(&view, s("overview-month-grid"))->geometry();
        const QRect dayCard = find(&view, s("overview-day-agenda"))->geometry();
        if (c.sideBySide) {
            EXPECT_EQ(monthCard.top(), dayCard.top());
            EXPECT_LT(monthCard.right(), dayCard.left());
            EXPECT_NEAR(qreal(monthCard.width()) / dayCard.width(), 6.0 / 5.0, 0.05);
        } else {
            EXPECT_LT(monthCard.bottom(), dayCard.top());
            EXPECT_EQ(monthCard.width(), dayCard.width());
        }
        // Square cells.
        CalendarDayCell *one = cell(&view, "overview-day-2025-3-12");
        // Within one pixel.
        EXPECT_NEAR(one->width(), one->height(), 1);
    }
}

// Right and Left move one day; Down and Up move one week, to the 19th and the 5th from the 12th.
// Return and Space choose the focused day and move nothing, and the arrows choose nothing.
TEST_F(CalendarViewsTest, ArrowKeysMoveBetweenCellsAndEnterChooses)
{
    const auto workspace = workspaceOf({});
    const struct
    {
        Qt::Key key;
        const char *to; // the focused cell after the key, or the chosen day for Enter/Space
    } cases[] = {
        {Qt::Key_Right, "2025-3-13"}, {Qt::Key_Left, "2025-3-11"},   {Qt::Key_Down, "2025-3-19"},
        {Qt::Key_Up, "2025-3-5"},     {Qt::Key_Return, "2025-3-12"}, {Qt::Key_Space, "2025-3-12"},
    };
    showOverview(workspace, march12, march12);
    showMonth(workspace, march12, march12);
    for (const auto &[view, prefix] :
         {std::pair<QWidget *, const char *> {overview.get(), "overview-day-"},
          {month.get(), "month-day-"}}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(prefix) + c.to);
            chosen.clear();
            // The view's window is made active, since focus only lands in an active window.
            QApplication::setActiveWindow(view);
            CalendarDayCell *start = find<CalendarDayCell>(view, s(prefix) + s("2025-3-12"));
            start->setFocus();
            QTest::keyClick(start, c.key);
            if (c.key == Qt::Key_Return || c.key == Qt::Key_Space) {
                EXPECT_EQ(chosen, QList<QDate> {QDate::fromString(s(c.to), s("yyyy-M-d"))});
            } else {
                EXPECT_TRUE(chosen.isEmpty());
                EXPECT_EQ(QApplication::focusWidget(), find(view, s(prefix) + s(c.to)));
            }
        }
        // The edges of the grid keep the focus where it is.
        CalendarDayCell *corner = find<CalendarDayCell>(view, s(prefix) + s("2025-2-24"));
        corner->setFocus();
        QTest::keyClick(corner, Qt::Key_Up);
        QTest::keyClick(corner, Qt::Key_Left);
        EXPECT_EQ(QApplication::focusWidget(), corner);
    }
}

// A day outside the month can be chosen too; the selection stays on the 12th because the view is
// not shown again after the clicks.
TEST_F(CalendarViewsTest, MonthCellChoosesItsDay)
{
    CalendarMonthView &view = showMonth(workspaceOf({}), march12, march12);
    QTest::mouseClick(cell(&view, "month-day-2025-4-2"), Qt::LeftButton);
    QTest::mouseClick(cell(&view, "month-day-2025-3-1"), Qt::LeftButton);
    EXPECT_EQ(chosen, (QList<QDate> {QDate(2025, 4, 2), QDate(2025, 3, 1)}));
    EXPECT_TRUE(cell(&view, "month-day-2025-3-12")->look().selected);
    EXPECT_FALSE(cell(&view, "month-day-2025-3-13")->look().selected);
}

TEST_F(CalendarViewsTest, WeekRulerAndLessonTimes)
{
    CalendarWeekView &view = showWeek({lesson("a", at(monday10, 8, 30), 60)});
    auto *ruler = view.findChild<TimeRuler *>();
    ASSERT_NE(ruler, nullptr);
    EXPECT_EQ(ruler->width(), 48);
    EXPECT_EQ(TimeRuler::hourText(8), s("8:00"));
    EXPECT_EQ(TimeRuler::hourText(21), s("21:00"));
    // Each hour's label is centred on its line: 44 below the top the scale starts.
    EXPECT_EQ(ruler->labelTop(8), 44 - 8);
    // Each hour after 8:00 adds 48 pixels: 9:00 sits 48 lower, and 21:00 sits 13 × 48 = 624 lower.
    EXPECT_EQ(ruler->labelTop(9), 44 + 48 - 8);
    EXPECT_EQ(ruler->labelTop(21), 44 + 624 - 8);

    TimeBlock *lessonBlock = block("week-lesson-a");
    EXPECT_EQ(lessonBlock->text(), s("08:30 Иванова Анна"));
    // 8:30 is half an hour into the scale, 24 pixels, and an hour-long lesson is 48 pixels high.
    EXPECT_EQ(lessonBlock->y(), 44 + 24);
    EXPECT_EQ(lessonBlock->height(), 48);
    // The columns' headers: short day name and the day number.
    QStringList headers;
    for (QLabel *label : view.findChildren<QLabel *>())
        headers.append(label->text());
    for (const char *header : {"Пн 10", "Ср 12", "Вс 16"})
        EXPECT_TRUE(headers.contains(s(header))) << header;
}

// At 48 pixels an hour, a minute is 0.8 pixels: 60 minutes give 48 and 200 give 160. Blocks are
// kept between 34 and 160 pixels, so 20 and 30 minutes still give 34, and 240 and 300 stop at 160.
TEST_F(CalendarViewsTest, WeekBlockHeights)
{
    const struct
    {
        qint64 minutes;
        int height;
    } cases[] = {{20, 34}, {30, 34}, {60, 48}, {200, 160}, {240, 160}, {300, 160}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes);
        showWeek({lesson("a", at(monday10.addDays(1), 12), c.minutes)});
        EXPECT_EQ(block("week-lesson-a")->height(), c.height);
        // Noon is four hours into the scale, 4 × 48 pixels below its start.
        EXPECT_EQ(block("week-lesson-a")->y(), 44 + 4 * 48);
    }
}

// The visible day runs from 8:00 to 21:00. 20:40 lies 12 hours 40 minutes into it, 576 + 32 = 608
// pixels, and only its first 20 minutes, 16 pixels, show. A clipped part is not raised to the
// 34-pixel minimum of whole blocks.
TEST_F(CalendarViewsTest, WeekCutsOffWhatLiesOutsideTheWorkingDay)
{
    const struct
    {
        QTime start;
        qint64 minutes;
        int top; // within the column, the scale starting at 44; -1: no block
        int height;
    } cases[] = {
        {QTime(7, 30), 60, 44, 24}, // 07:30-08:30: only its last half hour
        {QTime(20, 40), 60, 44 + 608, 16}, // 20:40-21:40: 20 minutes show
        {QTime(6, 0), 60, -1, 0}, // wholly before 08:00
        {QTime(21, 0), 60, -1, 0}, // from the end of the working day
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start.toString().toStdString());
        CalendarWeekView &view = showWeek({lesson("a", QDateTime(monday10, c.start), c.minutes)});
        auto *found = view.findChild<TimeBlock *>(s("week-lesson-a"));
        if (c.top < 0) {
            // A lesson wholly outside those hours gets no block at all.
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->y(), c.top);
        EXPECT_EQ(found->height(), c.height);
    }
}

TEST_F(CalendarViewsTest, OverlappingLessonsStandSideBySide)
{
    const QDate tuesday = monday10.addDays(1);
    CalendarWeekView &view = showWeek({
        lesson("a", at(tuesday, 10), 60), lesson("b", at(tuesday, 10, 30), 60),
        lesson("c", at(tuesday, 10, 40), 10, LessonStatus::canceled),
        lesson("d", at(tuesday, 12), 60), lesson("e", at(tuesday, 13), 60), // touches d: no overlap
    });
    const QRect a = block("week-lesson-a")->geometry();
    const QRect b = block("week-lesson-b")->geometry();
    const QRect c = block("week-lesson-c")->geometry();
    const QRect d = block("week-lesson-d")->geometry();
    const QRect e = block("week-lesson-e")->geometry();
    // a, b and the canceled c overlap on the column: three lanes side by side.
    EXPECT_FALSE(a.intersects(b));
    EXPECT_FALSE(b.intersects(c));
    EXPECT_FALSE(a.intersects(c));
    // The column is 144 pixels wide, split into three lanes of about 48.
    EXPECT_NEAR(a.width(), 144 / 3, 1);
    EXPECT_EQ(a.width(), b.width());
    // d and e share no time: each is as wide as the column.
    EXPECT_EQ(d.width(), 144);
    EXPECT_EQ(e.width(), 144);
    EXPECT_EQ(d.left(), e.left());

    // Only a and b are in conflict: a canceled lesson overlaps nothing.
    const ThemePalette &theme = Theme::palette();
    const struct
    {
        const char *name;
        bool conflict;
        const char *accessible;
    } cases[] = {
        {"week-lesson-a", true, "10:00 Иванова Анна, Накладка"},
        {"week-lesson-b", true, "10:30 Иванова Анна, Накладка"},
        {"week-lesson-c", false, "10:40 Иванова Анна"},
        {"week-lesson-d", false, "12:00 Иванова Анна"},
    };
    for (const auto &one : cases) {
        SCOPED_TRACE(one.name);
        TimeBlock *found = block(one.name);
        // A conflict shows as the theme's error fill and a note, and the note's word is appended
        // to the accessible name.
        EXPECT_EQ(found->fill() == theme.errorContainer, one.conflict);
        EXPECT_EQ(found->note(), one.conflict ? s("Накладка") : QString());
        EXPECT_EQ(accessibleName(found), s(one.accessible));
        EXPECT_EQ(QAccessible::queryAccessibleInterface(found)->role(), QAccessible::Button);
    }
    // The view is used only through the fixture's block lookup.
    Q_UNUSED(view)
}

TEST_F(CalendarViewsTest, FreeWindowAddsAtItsStartAndLessonEdits)
{
    // Wednesday: a lesson 10:00-11:00 leaves 08:00-10:00 and 11:00-21:00 free.
    const QDate wednesday = march12;
    CalendarWeekView &view = showWeek({lesson("a", at(wednesday, 10), 60)});
    const struct
    {
        const char *name;
        const char *text;
        int top;
        int height;
        QDateTime start;
    } cases[] = {
        {"free-2025-3-12-8-0", "Свободно\n08:00", 44, 96, at(wednesday, 8)},
        {"free-2025-3-12-11-0", "Свободно\n11:00", 44 + 144, 480, at(wednesday, 11)},
        {"free-2025-3-10-8-0", "Свободно\n08:00", 44, 624, at(monday10, 8)},
    };
    // Window names hold the date, hour and minute of the start. 08:00-10:00 is 2 × 48 = 96 high at
    // the scale's top; 11:00-21:00 starts 3 × 48 = 144 lower and is 10 × 48 = 480 high. The empty
    // Monday is one window of 13 × 48 = 624.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TimeBlock *window = block(c.name);
        EXPECT_EQ(window->kind(), TimeBlock::Kind::outlined);
        EXPECT_EQ(window->text(), s(c.text));
        EXPECT_EQ(window->y(), c.top);
        EXPECT_EQ(window->height(), c.height);
        added.clear();
        QTest::mouseClick(window, Qt::LeftButton);
        // A click on a window proposes a lesson at the window's start.
        EXPECT_EQ(added, QList<QDateTime> {c.start});
    }
    QTest::mouseClick(block("week-lesson-a"), Qt::LeftButton);
    EXPECT_EQ(edited, QStringList {s("a")});
    Q_UNUSED(view)
}

// Tab goes day by day and, within a day, from top to bottom: Monday's window before 9:00, lessons
// a and b, the window from 10:30 when b ends, then Tuesday's first window. Return on that last one
// proposes 8:00 on Tuesday.
TEST_F(CalendarViewsTest, WeekBlocksTakeTheKeyboardInReadingOrder)
{
    QWidget window;
    auto *before = new QPushButton(s("Перед"), &window);
    week = std::make_unique<CalendarWeekView>(
        CalendarWeekActions {[this](const Lesson &lesson) { edited.append(lesson.id); },
                             [this](const QDateTime &moment) {
                                 added.append(moment);
                             }});
    // The window is the view's parent only for this test, with a button before it so Tab starts
    // outside the view; it is detached again at the end so the window's destruction does not
    // delete a view the unique_ptr still owns.
    week->setParent(&window);
    week->move(0, 40);
    week->show();
    const QList<Lesson> lessons {lesson("a", at(monday10, 9), 60),
                                 lesson("b", at(monday10, 9, 30), 60)};
    QList<ScheduleFreeWindow> windows;
    for (int i = 0; i < 7; ++i)
        windows += findFreeWindows(monday10.addDays(i), lessons);
    const auto workspace = workspaceOf(lessons);
    const auto name = [workspace](const QString &id) {
        return workspace->studentById(id).fullName();
    };
    // Shown twice: blocks made by the second call still come in their place.
    week->showWeek(monday10.addDays(-7), {}, {}, name);
    week->showWeek(monday10, lessons, windows, name);
    window.resize(1300, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    settle();
    before->setFocus();
    QStringList order;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(order,
              (QStringList {s("free-2025-3-10-8-0"), s("week-lesson-a"), s("week-lesson-b"),
                            s("free-2025-3-10-10-30"), s("free-2025-3-11-8-0")}));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(added, QList<QDateTime> {at(monday10.addDays(1), 8)});
    week->setParent(nullptr); // the fixture deletes it
}

// The names of the controls Tab reaches, `count` presses from `from`.
QStringList tabOrder(QWidget *from, int count)
{
    from->setFocus();
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        names.append(QApplication::focusWidget()->objectName());
    }
    return names;
}

TEST_F(CalendarViewsTest, DayAndOverviewTakeTheKeyboardInReadingOrder)
{
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *before = new QPushButton(s("Перед"), &window);
    column->addWidget(before);
    day = std::make_unique<CalendarDayView>([](const Lesson &, LessonAction) {});
    column->addWidget(day.get());
    overview = std::make_unique<CalendarOverview>(CalendarOverviewActions {[](QDate) {},
                                                                           [](const Lesson &) {},
                                                                           [](const QDateTime &) {
                                                                           }},
                                                  m_clock);
    column->addWidget(overview.get());
    window.resize(1100, 1600);
    window.show();
    QApplication::setActiveWindow(&window);
    // Shown twice: the cards and rows of the second call are made after everything else.
    day->setMessageAvailable(true);
    const auto first = workspaceOf({lesson("a", at(march12, 14), 60)});
    day->showDay(first, march12, first->lessons());
    overview->showLessons(first, march12, march12, first->lessons());
    const auto second = workspaceOf({lesson("b", at(march12, 9), 60, LessonStatus::completed),
                                     lesson("c", at(march12, 11), 60)});
    day->showDay(second, march12, second->lessons());
    overview->showLessons(second, march12, march12, second->lessons());
    settle();

    // Day cards come first, in start order, b then c. b is completed, so it has no done button; c
    // offers edit, done, move and payment before its message button.
    EXPECT_EQ(
        tabOrder(before, 8),
        (QStringList {s("day-lesson-b-edit"), s("day-lesson-b-move"), s("day-lesson-b-payment"),
                      s("day-lesson-b-message"), s("day-lesson-c-edit"), s("day-lesson-c-done"),
                      s("day-lesson-c-move"), s("day-lesson-c-payment")}));
    // In the overview, the lesson rows follow the add button.
    EXPECT_EQ(tabOrder(find(overview.get(), s("overview-add-lesson")), 2),
              (QStringList {s("overview-lesson-b"), s("overview-lesson-c")}));
    // The grid's cells follow "Сегодня" row by row.
    EXPECT_EQ(tabOrder(find(overview.get(), s("overview-today")), 2),
              (QStringList {s("overview-day-2025-2-24"), s("overview-day-2025-2-25")}));
    day->setParent(nullptr); // the fixture deletes them
    overview->setParent(nullptr);
}

TEST_F(CalendarViewsTest, ViewsUpdateInPlace)
{
    const auto first =
        workspaceOf({lesson("a", at(march12, 9), 60), lesson("b", at(march12, 11), 60)});
    showOverview(first, march12, march12);
    showWeek(first->lessons());
    showDay(first);
    QWidget *row = find(overview.get(), s("overview-lesson-a"));
    QWidget *dayCell = find(overview.get(), s("overview-day-2025-3-12"));
    QWidget *lessonBlock = block("week-lesson-a");
    QWidget *card = find(day.get(), s("day-lesson-a"));

    // b changes its price: a's parts stay, b's are made anew.
    QList<Lesson> changed = first->lessons();
    changed[1].price = 2000;
    const auto second = workspaceOf(changed);
    showOverview(second, march12, march12);
    showWeek(changed);
    showDay(second);
    // The unchanged lesson a keeps its row, day cell, week block and day card as the same objects.
    EXPECT_EQ(find(overview.get(), s("overview-lesson-a")), row);
    EXPECT_EQ(find(overview.get(), s("overview-day-2025-3-12")), dayCell);
    EXPECT_EQ(block("week-lesson-a"), lessonBlock);
    EXPECT_EQ(find(day.get(), s("day-lesson-a")), card);
    // b's row shows the new price.
    EXPECT_EQ(accessibleName(find(overview.get(), s("overview-lesson-b"))),
              s("11:00 Иванова Анна, 60 мин · 2 000 ₽"));
    // Exactly two lesson rows remain, so b's old row was not left behind.
    EXPECT_EQ(overview->findChildren<QAbstractButton *>(QRegularExpression(s("^overview-lesson-")))
                  .size(),
              2);
}

// Only a planned lesson offers the conduct button, and the message button appears only while
// messages are available; the move and payment buttons are there in every case.
TEST_F(CalendarViewsTest, DayViewButtonsByStatus)
{
    const struct
    {
        LessonStatus status;
        bool messageAvailable;
        QStringList buttons;
    } cases[] = {
        {LessonStatus::planned,
         true,
         {s("Провести"), s("Перенести"), s("Принять оплату"), s("Сообщение")}},
        {LessonStatus::completed, true, {s("Перенести"), s("Принять оплату"), s("Сообщение")}},
        {LessonStatus::canceled, true, {s("Перенести"), s("Принять оплату"), s("Сообщение")}},
        {LessonStatus::moved, true, {s("Перенести"), s("Принять оплату"), s("Сообщение")}},
        {LessonStatus::planned, false, {s("Провести"), s("Перенести"), s("Принять оплату")}},
        {LessonStatus::completed, false, {s("Перенести"), s("Принять оплату")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(toStoredName(c.status).toStdString()
                     + (c.messageAvailable ? " +message" : ""));
        // A fresh day view for each case, so each card is built for its own status.
        day.reset();
        settle();
        CalendarDayView &view =
            showDay(workspaceOf({lesson("a", at(march12, 9), 60, c.status)}), c.messageAvailable);
        QStringList shown;
        for (QPushButton *button : find(&view, s("day-lesson-a"))->findChildren<QPushButton *>()) {
            if (button->isVisible())
                shown.append(button->text());
        }
        EXPECT_EQ(shown, c.buttons);
    }
    // Messages becoming available show the button on the cards already there.
    day->setMessageAvailable(true);
    // The last case left messages unavailable, so only this call can have made the button visible.
    EXPECT_TRUE(find<QPushButton>(day.get(), s("day-lesson-a-message"))->isVisible());
}

TEST_F(CalendarViewsTest, DayViewCardsWarningsAndActions)
{
    // a: unpaid 1500, no topic, Anna without assigned homework. b: paid, with a topic, Boris has
    // homework to do.
    Lesson a = lesson("a", at(march12, 14), 60);
    // A topic of spaces only counts as no topic.
    a.topic = s("   ");
    Lesson b = lesson("b", at(march12, 9, 30), 45, LessonStatus::completed, 1200, "boris");
    b.topic = s("Дроби");
    Payment paid = paymentFor("b", 1200);
    paid.studentId = s("boris");
    // A done homework does not count as assigned, so lesson a still gets the homework warning.
    const Homework done {s("h1"), s("anna"), s("Задачи"), march12, HomeworkStatus::done};
    const Homework assigned {s("h2"), s("boris"), s("Упражнения"), march12,
                             HomeworkStatus::assigned};
    CalendarDayView &view = showDay(workspaceOf({a, b}, {paid}, {done, assigned}));

    EXPECT_EQ(find<QLabel>(&view, s("day-title"))->text(), s("День: 12.03.2025"));
    // The label names b at 09:30, the earliest lesson of the day, although the clock reads 12:00
    // and b is completed.
    EXPECT_EQ(find<QLabel>(&view, s("day-next-lesson"))->text(), s("Следующее занятие · 09:30"));
    EXPECT_EQ(find<QLabel>(&view, s("day-figure-lessons"))->text(), s("Занятий: 2"));
    EXPECT_EQ(find<QLabel>(&view, s("day-figure-paid"))->text(), s("Оплачено: 1 200 ₽"));
    // The remainder is a's unpaid 1500; b is paid in full.
    EXPECT_EQ(find<QLabel>(&view, s("day-figure-remaining"))->text(),
              s("Осталось: 1 500 ₽"));
    EXPECT_FALSE(find(&view, s("day-empty"))->isVisible());

    const auto warnings = [&](const char *card) {
        QStringList texts;
        for (QLabel *label : find(&view, s(card))->findChildren<QLabel *>()) {
            if (label->objectName().contains(s("-warning-")))
                texts.append(label->text());
        }
        return texts;
    };
    EXPECT_EQ(warnings("day-lesson-a"),
              (QStringList {s("Долг 1 500 ₽"), s("Нет темы"), s("Нет домашнего задания")}));
    EXPECT_TRUE(warnings("day-lesson-b").isEmpty());
    // The cards come in the order of their start.
    EXPECT_LT(find(&view, s("day-lesson-b"))->y(), find(&view, s("day-lesson-a"))->y());

    for (const char *button :
         {"day-lesson-a-done", "day-lesson-a-move", "day-lesson-b-payment", "day-lesson-b-message"})
        QTest::mouseClick(find<QPushButton>(&view, s(button)), Qt::LeftButton);
    // A click on the card outside its buttons, and its first row from the keyboard, edit.
    QWidget *card = find(&view, s("day-lesson-a"));
    // Near the right edge at mid height, away from the buttons, so the click lands on the card
    // itself.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 8, card->height() / 2));
    auto *row = find<QAbstractButton>(&view, s("day-lesson-b-edit"));
    // Made active so the key press reaches the focused row.
    QApplication::setActiveWindow(&view);
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_EQ(acted,
              (QStringList {s("a done"), s("a move"), s("b payment"), s("b message"), s("a edit"),
                            s("b edit")}));
    EXPECT_EQ(accessibleName(row), s("09:30 Петров Борис, 45 мин · 1 200 ₽"));
}

TEST_F(CalendarViewsTest, DayViewWithoutLessons)
{
    CalendarDayView &view = showDay(workspaceOf({lesson("a", at(march12.addDays(1), 9), 60)}));
    // The lesson of another day is not this day's: the view shows what it is given.
    view.showDay(workspaceOf({}), march12, {});
    settle();
    EXPECT_TRUE(find(&view, s("day-empty"))->isVisible());
    EXPECT_FALSE(find(&view, s("day-next-lesson"))->isVisible());
    // The card of the lesson no longer in the list is removed.
    EXPECT_EQ(view.findChild<QWidget *>(s("day-lesson-a")), nullptr);
    EXPECT_EQ(find<QLabel>(&view, s("day-figure-lessons"))->text(), s("Занятий: 0"));
}

} // namespace
} // namespace kalinor::test

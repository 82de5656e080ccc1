/*
 * Drives the lesson series dialog through real widget input on a shown test window and checks both
 * what it displays and what the controller stores. The fixture pins the clock, opens a controller
 * on the test database and keeps the dialog's coroutine task alive. Its helpers find controls by
 * object name, type, click, toggle preview rows and pick calendar dates, and each is followed by
 * settle() so queued work lands before the next check. Tests then read the stored series, slots
 * and lessons back from the workspace. Standalone cases check the hour and overlap wording, and
 * parameterised suites cover overlap confirmation and new-student creation.
 */
#include "ui/schedule/lesson_series_dialog.h"
#include "ui/schedule/lesson_series_preview.h"

#include "domain/errors.h"
#include "domain/formatters.h"
#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "ui/kit/check_box.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "ui/students/quick_student_dialog.h"
#include "ui/students/student_dialogs.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace kalinor::test {
namespace {

// Runs three rounds of sending posted events and processing pending ones, because handlers run in
// one round may post more work, such as a coroutine resuming after a save. A single round could
// leave the dialog half updated when the test checks it.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Reminders that the desktop refuses for every lesson.
class RefusedNotifications final : public LessonNotificationScheduler
{
public:
    // Throws for every lesson, so each reminder the controller tries to schedule fails. The
    // notification test expects the lessons to be stored anyway and the failures to be counted in
    // the dialog's error.
    void scheduleLessonNotification(const Lesson &, const Student &) override
    {
        throw std::runtime_error("notifications are not available");
    }
    // Cancelling does nothing, so that path never fails.
    void cancelLessonNotification(const QString &) override { }
};

StudentDraft person(const char *lastName, const char *firstName)
{
    StudentDraft draft;
    draft.lastName = utf8(lastName);
    draft.firstName = utf8(firstName);
    // The display name is the last name, a space, then the first name, the same order the dialog's
    // search field shows.
    draft.name = draft.lastName + QLatin1Char(' ') + draft.firstName;
    return draft;
}

// The series dialog over a real controller on the test's database. The pinned day is a Saturday,
// 1 March 2025, so that the period of a dialog opened on Monday 3 March runs to 31 March:
// five Mondays and four Thursdays.
class LessonSeriesDialogTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        // Noon on Saturday 1 March 2025. Every expected date below follows from this day unless a
        // test sets the clock again.
        m_clock->set(QDateTime(QDate(2025, 3, 1), QTime(12, 0)));
        openController();
        window->resize(1200, 900);
        window->show();
        // The window must be on screen so that layout, focus and popups behave as they do for a
        // user. A fatal failure here in SetUp means the test body is skipped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // An open dialog is rejected before the window goes, so the dialog's task can finish while
        // its parent still exists. Settling before and after the reset flushes the close and any
        // deletions it posts.
        if (DialogFrame *open = dialog())
            open->reject();
        settle();
        window.reset();
        settle();
    }

public:
    // Anna Иванова with the hourly Математика (2000 ₽ an hour, 60 minutes), the
    // only service.
    void addAnnaWithMaths(std::optional<LessonPriceRule> rule = std::nullopt,
                          std::optional<LessonDiscount> discount = std::nullopt)
    {
        anna = controller->addStudent(person("Иванова", "Анна"));
        maths = controller->createService(
            {utf8("Математика"), 60, LessonPriceRule {LessonPricingMode::hourly, 2000}});
        // The student gets a per-student link to the service only when a rule or a discount is
        // given. Otherwise the service stays unlinked, and the dialog still offers it as the only
        // service.
        if (rule || discount)
            controller->saveStudentServices(anna, {{anna, maths, rule, discount}});
    }

    LessonSeriesDialogInputs inputs(QDate date = QDate(2025, 3, 3))
    {
        LessonSeriesDialogInputs result;
        result.workspace = controller->workspace();
        result.clock = m_clock;
        result.date = date;
        // Wraps the controller call so that a refused save records the error's message in
        // `refusal` and then rethrows. The dialog therefore sees the same failure and shows its
        // own message.
        result.createSeries = [this](const LessonSeriesDraft &draft) {
            try {
                return controller->createLessonSeries(draft);
            } catch (const Error &error) {
                refusal = error.message();
                throw;
            }
        };
        // With `anna` cleared or never set, the dialog opens with no student chosen.
        if (!anna.isEmpty())
            result.initialStudentId = anna;
        return result;
    }

    void open(LessonSeriesDialogInputs given)
    {
        // The task is kept in the fixture so the dialog's coroutine outlives this call. A fatal
        // assertion here ends only this helper, not the calling test.
        task.emplace(showLessonSeriesDialog(window.get(), std::move(given)));
        settle();
        ASSERT_NE(dialog(), nullptr);
    }

    DialogFrame *dialog() const
    {
        auto *found = window->findChild<DialogFrame *>(QStringLiteral("lesson-series-dialog"));
        // Only a visible frame counts, so a dialog that has closed but is not yet deleted reads as
        // nullptr. Tests use this to tell that a save or an action closed the dialog.
        return found && found->isVisible() ? found : nullptr;
    }

    template<typename T = QWidget> T *find(const QString &name) const
    {
        return dialog()->findChild<T *>(name);
    }
    QLineEdit *field(const char *name) const { return edit(dialog(), name); }
    QPushButton *button(const char *name) const { return child<QPushButton>(dialog(), name); }
    QString text(const char *name) const
    {
        // Without a dialog or a label, this returns a placeholder string, so an equality check
        // fails with a readable value.
        const QLabel *label = dialog() ? child<QLabel>(dialog(), name) : nullptr;
        return label ? label->text() : QStringLiteral("<no dialog or no label>");
    }
    bool visible(const char *name) const
    {
        const QWidget *widget = find(QLatin1StringView(name));
        return widget && widget->isVisible();
    }

    void click(const char *name)
    {
        QTest::mouseClick(button(name), Qt::LeftButton);
        settle();
    }
    void type(const char *name, const QString &value)
    {
        QLineEdit *line = field(name);
        line->setFocus();
        retype(line, value);
        settle();
    }
    void weekday(int number)
    {
        // Weekday buttons are named weekday-1 to weekday-7. The tab-order test shows that 1 is
        // Monday and 7 is Sunday.
        QTest::mouseClick(button(QStringLiteral("weekday-%1").arg(number).toLatin1().constData()),
                          Qt::LeftButton);
        settle();
    }

    // The check box of the preview row of this start.
    CheckBox *row(QDate day, int hour, int minute = 0) const
    {
        // Row check boxes are named after their start; the tab-order test shows the key form, e.g.
        // 2025-03-05-10-00 for 5 March at 10:00. Only rows the preview has built exist, so this
        // can return nullptr.
        return find<CheckBox>(QStringLiteral("series-preview-")
                              + LessonSeriesPreview::rowKey(QDateTime(day, QTime(hour, minute))));
    }
    void toggle(QDate day, int hour, int minute = 0)
    {
        CheckBox *box = row(day, hour, minute);
        // The date in the message tells which row was missing.
        ASSERT_NE(box, nullptr) << day.toString(Qt::ISODate).toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
        settle();
    }

    // Picks a day in the calendar of a date button, `months` pages after the month it opens on.
    void pickDate(const char *name, int months, int day)
    {
        click(name);
        // Clicking a date button opens a DatePicker as the active popup. Each PageDown moves its
        // cursor one month, so 24 presses from March 2025 land on March 2027.
        auto *picker = qobject_cast<DatePicker *>(QApplication::activePopupWidget());
        ASSERT_NE(picker, nullptr);
        for (int i = 0; i < months; ++i)
            QTest::keyClick(picker->focusWidget(), Qt::Key_PageDown);
        const QDate month = picker->cursorDate();
        // The day is placed in whatever month the cursor reached, so it must exist in that month.
        const QDate target(month.year(), month.month(), day);
        auto *cell = picker->findChild<QAbstractButton *>(QStringLiteral("date-picker-day-")
                                                          + target.toString(Qt::ISODate));
        ASSERT_NE(cell, nullptr);
        QTest::mouseClick(cell, Qt::LeftButton);
        settle();
    }

    // The stored lessons of the one stored series, by start.
    QList<Lesson> seriesLessons() const
    {
        QList<Lesson> lessons;
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            // Only lessons with a series id are collected, so single lessons added for other
            // students are left out. The sort by start keeps indexes stable for checks by
            // position.
            if (lesson.seriesId)
                lessons.append(lesson);
        }
        std::sort(lessons.begin(), lessons.end(),
                  [](const Lesson &a, const Lesson &b) { return a.startsAt < b.startsAt; });
        return lessons;
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Keeps the dialog's coroutine alive; each call to open() replaces it.
    std::optional<QCoro::Task<>> task;
    QString anna;
    QString maths;
    // The message of the last error thrown through createSeries; it stays unset until a save is
    // refused.
    std::optional<QString> refusal;
};

TEST(LessonSeriesPreviewText, HoursAndOverlaps)
{
    const struct
    {
        qint64 minutes;
        const char *hours;
    } hours[] = {{90, "1,5 ч"}, {120, "2 ч"},  {100, "1,7 ч"},
                 {0, "0 ч"},    {45, "0,8 ч"}, {600, "10 ч"}};
    for (const auto &c : hours)
        EXPECT_EQ(seriesHoursText(c.minutes), utf8(c.hours)) << c.minutes;

    const struct
    {
        qsizetype count;
        const char *text;
    } overlaps[] = {{0, "0 пересечений"}, {1, "1 пересечение"}, {2, "2 пересечения"},
                    {4, "4 пересечения"}, {5, "5 пересечений"}, {21, "21 пересечений"}};
    for (const auto &c : overlaps)
        EXPECT_EQ(seriesConflictsText(c.count), utf8(c.text)) << c.count;
}

TEST_F(LessonSeriesDialogTest, PeriodRunsFromTheCalendarDateToThirtyDaysAfterToday)
{
    // The period starts on the date given to the dialog and ends 30 days after today. For example,
    // 1 March + 30 is 31 March, and 16 December 2026 + 30 is 15 January 2027, across the year end.
    const struct
    {
        QDate today;
        QDate date;
        const char *start;
        const char *end;
    } cases[] = {
        {QDate(2025, 3, 1), QDate(2025, 3, 15), "С 15.03.2025", "По 31.03.2025"},
        // Counted from today, not from the chosen date.
        {QDate(2025, 3, 1), QDate(2025, 2, 10), "С 10.02.2025", "По 31.03.2025"},
        {QDate(2026, 12, 16), QDate(2026, 12, 20), "С 20.12.2026", "По 15.01.2027"},
    };
    addAnnaWithMaths();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.start);
        // Each case moves the clock before opening, and the dialog is rejected and settled before
        // the next case, so only one frame exists at a time.
        m_clock->set(QDateTime(c.today, QTime(12, 0)));
        open(inputs(c.date));
        EXPECT_EQ(button("series-start-date")->text(), utf8(c.start));
        EXPECT_EQ(button("series-end-date")->text(), utf8(c.end));
        dialog()->reject();
        settle();
    }
}

TEST_F(LessonSeriesDialogTest, OpensWithTheStudentsServiceAndAnEmptyPreview)
{
    addAnnaWithMaths();
    open(inputs());
    DialogFrame *frame = dialog();
    // The frame has a fixed width of 1040 and a height capped at 700.
    EXPECT_EQ(frame->width(), 1040);
    EXPECT_LE(frame->height(), 700);
    EXPECT_EQ(frame->windowTitle(), utf8("Серия занятий"));
    EXPECT_EQ(frame->focusWidget(), field("series-student-search"));
    EXPECT_EQ(field("series-student-search")->text(), utf8("Иванова Анна"));
    EXPECT_EQ(child<SelectField>(frame, "series-service")->currentText(), utf8("Математика"));
    EXPECT_EQ(field("series-duration")->text(), QStringLiteral("60"));
    EXPECT_EQ(field("series-topic")->text(), QString());
    EXPECT_EQ(text("series-price"), utf8("Цена: 2000 ₽/час"));
    EXPECT_EQ(child<SelectField>(frame, "series-discount-choice")->currentText(),
              utf8("Без скидки"));
    // With no discount chosen, the value field is hidden.
    EXPECT_FALSE(visible("series-discount-value"));
    EXPECT_FALSE(visible("series-preview-count"));
    EXPECT_TRUE(visible("series-preview"));
    // With no weekday chosen the preview is empty, so the save button counts zero lessons and
    // stays disabled.
    EXPECT_EQ(button("series-save")->text(), utf8("Создать 0 занятия"));
    EXPECT_FALSE(button("series-save")->isEnabled());
    EXPECT_FALSE(visible("series-confirm-conflicts"));
    EXPECT_FALSE(visible("series-error"));
}

TEST_F(LessonSeriesDialogTest, WeekdaysStartAtTenAndKeepTheirTypedTime)
{
    addAnnaWithMaths();
    open(inputs());
    EXPECT_FALSE(visible("weekday-1-time"));
    // Thursday first: the slots keep the order the days were switched on.
    weekday(4);
    // Monday and Thursday each start at 10:00. Over 3–31 March that is five Mondays (3, 10, 17,
    // 24, 31) and four Thursdays (6, 13, 20, 27), nine lessons in all.
    weekday(1);
    EXPECT_EQ(field("weekday-1-time")->text(), QStringLiteral("10:00"));
    EXPECT_EQ(field("weekday-4-time")->text(), QStringLiteral("10:00"));
    EXPECT_TRUE(button("weekday-4")->isChecked());
    EXPECT_EQ(text("series-preview-count"), utf8("Будет создано 9 занятия"));

    type("weekday-4-time", QStringLiteral("18:30"));
    // Turning Thursday off drops its four lessons. Turning it on again below brings back the 18:30
    // typed earlier rather than the 10:00 default.
    weekday(4);
    EXPECT_FALSE(visible("weekday-4-time"));
    EXPECT_FALSE(button("weekday-4")->isChecked());
    EXPECT_EQ(text("series-preview-count"), utf8("Будет создано 5 занятия"));
    weekday(4);
    EXPECT_EQ(field("weekday-4-time")->text(), QStringLiteral("18:30"));
    EXPECT_EQ(button("series-save")->text(), utf8("Создать 9 занятия"));
    type("series-topic", utf8("Дроби"));
    click("series-save");

    EXPECT_EQ(dialog(), nullptr);
    const auto workspace = controller->workspace();
    ASSERT_EQ(workspace->lessonSeries().size(), 1);
    const LessonSeries &series = workspace->lessonSeries().front();
    EXPECT_EQ(series.studentId, anna);
    EXPECT_EQ(series.serviceId, maths);
    EXPECT_EQ(series.startsOn, QDate(2025, 3, 3));
    EXPECT_EQ(series.endsOn, QDate(2025, 3, 31));
    QList<std::pair<int, int>> slots;
    for (const LessonSeriesSlot &slot : workspace->lessonSeriesSlots())
        slots.append({slot.weekday, slot.minuteOfDay});
    std::sort(slots.begin(), slots.end());
    // Slots store minutes since midnight: 10:00 is 600 and 18:30 is 1110.
    EXPECT_EQ(slots, (QList<std::pair<int, int>> {{1, 600}, {4, 1110}}));

    const QList<Lesson> lessons = seriesLessons();
    ASSERT_EQ(lessons.size(), 9);
    EXPECT_EQ(lessons[0].startsAt, QDateTime(QDate(2025, 3, 3), QTime(10, 0)));
    EXPECT_EQ(lessons[1].startsAt, QDateTime(QDate(2025, 3, 6), QTime(18, 30)));
    EXPECT_EQ(lessons[8].startsAt, QDateTime(QDate(2025, 3, 31), QTime(10, 0)));
    EXPECT_EQ(lessons[0].topic, utf8("Дроби"));
    // One hour at 2000 an hour gives a price of 2000 per lesson.
    EXPECT_EQ(lessons[0].price, 2000);
}

TEST_F(LessonSeriesDialogTest, MoreThanFiveHundredLessonsLeaveThePreviewEmpty)
{
    const struct
    {
        QList<int> weekdays;
        const char *count; // none for the empty preview
    } cases[] = {
        {{1, 2, 3, 4, 5}, nullptr}, // two years and a month of workdays: over 500
        {{1}, "Будет создано 109 занятия"},
    };
    addAnnaWithMaths();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.weekdays.size());
        open(inputs());
        // Mondays from 3 March 2025 to 31 March 2027 span 758 days, and 758 / 7 rounded down plus
        // one gives 109. Five weekdays give about 540, which is over the 500 limit.
        pickDate("series-end-date", 24, 31); // 31 March 2027
        EXPECT_EQ(button("series-end-date")->text(), utf8("По 31.03.2027"));
        for (const int day : c.weekdays)
            weekday(day);
        EXPECT_EQ(visible("series-preview-count"), c.count != nullptr);
        EXPECT_EQ(button("series-save")->isEnabled(), c.count != nullptr);
        if (c.count) {
            EXPECT_EQ(text("series-preview-count"), utf8(c.count));
            // Only the rows in view (and a few beyond) are made.
            EXPECT_LT(dialog()->findChildren<CheckBox *>().size(), 30);
        } else {
            // Past the limit nothing is previewed, so the button counts zero and stays disabled.
            EXPECT_EQ(button("series-save")->text(), utf8("Создать 0 занятия"));
        }
        dialog()->reject();
        settle();
    }
}

TEST_F(LessonSeriesDialogTest, UncheckedRowsAreLeftOutUntilTheFormChanges)
{
    addAnnaWithMaths();
    open(inputs());
    weekday(1);
    weekday(4);
    // Nine hour-long lessons at 2000 an hour give 9 h and 18000.
    EXPECT_EQ(text("series-preview-summary"),
              utf8("9 ч · ") + money(18000) + utf8(" · 0 пересечений"));
    toggle(QDate(2025, 3, 6), 10);
    // Unchecking two rows takes them out of both the count and the save button's text.
    toggle(QDate(2025, 3, 10), 10);
    EXPECT_FALSE(row(QDate(2025, 3, 10), 10)->isChecked());
    EXPECT_EQ(button("series-save")->text(), utf8("Создать 7 занятия"));
    EXPECT_EQ(text("series-preview-count"), utf8("Будет создано 7 занятия"));

    // A new duration checks every row again.
    type("series-duration", QStringLiteral("90"));
    EXPECT_TRUE(row(QDate(2025, 3, 10), 10)->isChecked());
    EXPECT_EQ(button("series-save")->text(), utf8("Создать 9 занятия"));
    // 90 minutes at 2000 an hour is 3000 a lesson, so the nine lessons total 13.5 h and 27000.
    EXPECT_EQ(text("series-preview-summary"),
              utf8("13,5 ч · ") + money(27000) + utf8(" · 0 пересечений"));

    toggle(QDate(2025, 3, 6), 10);
    toggle(QDate(2025, 3, 10), 10);
    toggle(QDate(2025, 3, 10), 10); // back in
    // After these toggles, 6 and 13 March are out and 10 March is back in, leaving seven lessons.
    toggle(QDate(2025, 3, 13), 10);
    EXPECT_EQ(button("series-save")->text(), utf8("Создать 7 занятия"));
    click("series-save");

    EXPECT_EQ(dialog(), nullptr);
    const QList<Lesson> lessons = seriesLessons();
    ASSERT_EQ(lessons.size(), 7);
    for (const Lesson &lesson : lessons) {
        EXPECT_NE(lesson.startsAt.date(), QDate(2025, 3, 6));
        EXPECT_NE(lesson.startsAt.date(), QDate(2025, 3, 13));
        EXPECT_EQ(lesson.durationMinutes, 90);
        // The 90-minute duration is stored with its hourly price, 2000 × 1.5 = 3000.
        EXPECT_EQ(lesson.price, 3000);
    }
}

// One case of the overlap suite; its name becomes the instance name.
struct OverlapCase
{
    const char *name;
    bool leaveOut; // clear the overlapping row instead of pressing again
    // The number of series lessons expected in the store once the dialog closes.
    qsizetype stored;
};

class LessonSeriesOverlapTest : public LessonSeriesDialogTest,
                                public ::testing::WithParamInterface<OverlapCase>
{
};

TEST_P(LessonSeriesOverlapTest, IsConfirmedOnTheSecondPressOrLeftOut)
{
    addAnnaWithMaths();
    // Another student's lesson on Thursday 6 March, 10:30–11:30, and a canceled one on Monday
    // 10 March that overlaps nothing.
    const QString boris = controller->addStudent(person("Петров", "Борис"));
    // The series lesson at 10:00 on that Thursday runs to 11:00, so it overlaps the 10:30 start.
    // The 10 March lesson is canceled by the loop below, so the Monday at 10:00 is not counted as
    // an overlap.
    controller->addLesson(boris, QDateTime(QDate(2025, 3, 6), QTime(10, 30)), 60, {}, 1000);
    controller->addLesson(boris, QDateTime(QDate(2025, 3, 10), QTime(10, 0)), 60, {}, 1000);
    for (const Lesson &lesson : controller->workspace()->lessons()) {
        if (lesson.startsAt.date() == QDate(2025, 3, 10))
            controller->updateLessonStatus(lesson.id, LessonStatus::canceled);
    }
    open(inputs());
    weekday(1);
    weekday(4);
    // Only 6 March counts as an overlap.
    EXPECT_TRUE(text("series-preview-summary").endsWith(utf8(" · 1 пересечение")));
    CheckBox *overlap = row(QDate(2025, 3, 6), 10);
    ASSERT_NE(overlap, nullptr);
    // The overlapping row says so in its accessible name; the row over the canceled lesson gives
    // only its date and time.
    EXPECT_EQ(overlap->accessibleName(), utf8("06.03.2025 · 10:00, Пересечение с другим занятием"));
    EXPECT_EQ(row(QDate(2025, 3, 10), 10)->accessibleName(), utf8("10.03.2025 · 10:00"));

    // The first press stores nothing and shows a confirmation line instead.
    click("series-save");
    ASSERT_NE(dialog(), nullptr) << "saved at the first press";
    EXPECT_TRUE(visible("series-confirm-conflicts"));
    EXPECT_EQ(text("series-confirm-conflicts"),
              utf8("Есть пересечения. Нажмите ещё раз для подтверждения."));
    EXPECT_TRUE(seriesLessons().isEmpty());
    if (GetParam().leaveOut) {
        // Unchecking the overlapping row removes the only overlap and hides the confirmation, so
        // the next press saves eight lessons without confirming. In the other case the second
        // press confirms and saves all nine.
        toggle(QDate(2025, 3, 6), 10);
        EXPECT_FALSE(visible("series-confirm-conflicts"));
        EXPECT_TRUE(text("series-preview-summary").endsWith(utf8(" · 0 пересечений")));
    }
    click("series-save");
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(seriesLessons().size(), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Overlaps, LessonSeriesOverlapTest,
                         ::testing::Values(OverlapCase {"confirmed", false, 9},
                                           OverlapCase {"leftOut", true, 8}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LessonSeriesDialogTest, DiscountsOfTheDialogAndOfTheStudent)
{
    // Anna has 10 percent off Математика agreed.
    addAnnaWithMaths(std::nullopt, LessonDiscount {LessonDiscountType::percent, 10});
    open(inputs());
    // Five Mondays at 2000 with the student's 10 percent off give 1800 each and 9000 in all.
    weekday(1); // five Mondays
    ASSERT_NE(row(QDate(2025, 3, 3), 10), nullptr);
    EXPECT_EQ(row(QDate(2025, 3, 3), 10)->accessibleDescription(), money(1800));
    EXPECT_EQ(text("series-preview-summary"),
              utf8("5 ч · ") + money(9000) + utf8(" · 0 пересечений"));

    // Cases run in order on the same dialog. An empty, negative or non-numeric value hides the
    // preview. 300 off 2000 gives 1700, 25 percent gives 1500, and going back to no dialog
    // discount restores the student's 10 percent, 1800.
    const struct
    {
        const char *choice;
        const char *label;
        const char *value;
        std::optional<qint64> price; // none for the empty preview
    } cases[] = {
        {"Сумма", "Скидка, ₽", "", std::nullopt},
        {"Сумма", "Скидка, ₽", "300", 1700},
        {"Процент", "Скидка, %", "", std::nullopt},
        {"Процент", "Скидка, %", "-5", std::nullopt},
        {"Процент", "Скидка, %", "abc", std::nullopt},
        {"Процент", "Скидка, %", "25", 1500},
        {"Без скидки", nullptr, nullptr, 1800},
        {"Сумма", "Скидка, ₽", "300", 1700},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.choice) + " " + (c.value ? c.value : ""));
        auto *choice = child<SelectField>(dialog(), "series-discount-choice");
        if (choice->currentText() != utf8(c.choice)) {
            // The kind is changed only when it differs, so consecutive cases of one kind type into
            // the same field.
            choice->setCurrentIndex(choice->findText(utf8(c.choice)));
            settle();
            if (c.value) { // a new kind starts empty
                EXPECT_EQ(field("series-discount-value")->text(), QString());
            }
        }
        if (c.value) {
            QStringList captions;
            // The caption is looked up among the labels beside the value field, since it names the
            // unit of the chosen kind.
            for (const QLabel *label :
                 field("series-discount-value")->parentWidget()->findChildren<QLabel *>()) {
                captions.append(label->text());
            }
            EXPECT_TRUE(captions.contains(utf8(c.label))) << captions.join(u'|').toStdString();
            type("series-discount-value", utf8(c.value));
        } else {
            EXPECT_FALSE(visible("series-discount-value"));
        }
        EXPECT_EQ(visible("series-preview-count"), c.price.has_value());
        if (c.price) {
            EXPECT_EQ(row(QDate(2025, 3, 3), 10)->accessibleDescription(), money(*c.price));
        }
    }
    click("series-save");
    const QList<Lesson> lessons = seriesLessons();
    ASSERT_EQ(lessons.size(), 5);
    EXPECT_EQ(lessons[0].basePrice, 2000);
    EXPECT_EQ(lessons[0].price, 1700);
    // The last case leaves a fixed 300 off, and that is what gets stored, with the undiscounted
    // base price kept beside the final price.
    EXPECT_EQ(lessons[0].discount, (LessonDiscount {LessonDiscountType::fixed, 300}));
}

TEST_F(LessonSeriesDialogTest, PriceLineShowsTheRuleThatApplies)
{
    addAnnaWithMaths();
    const QString boris = controller->addStudent(person("Петров", "Борис"));
    const QString vera = controller->addStudent(person("Сидорова", "Вера"));
    // `boris` gets a fixed 1500 per lesson and `vera` an hourly 2400. `anna` has no rule of her
    // own, so the service's 2000 an hour applies.
    controller->saveStudentServices(
        boris, {{boris, maths, LessonPriceRule {LessonPricingMode::fixed, 1500}, std::nullopt}});
    controller->saveStudentServices(
        vera, {{vera, maths, LessonPriceRule {LessonPricingMode::hourly, 2400}, std::nullopt}});
    const struct
    {
        QString student;
        const char *line;
        qint64 price;
    } cases[] = {
        {anna, "Цена: 2000 ₽/час", 2000},
        {boris, "Цена: 1500 ₽ за занятие", 1500},
        {vera, "Цена: 2400 ₽/час", 2400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        LessonSeriesDialogInputs given = inputs();
        given.initialStudentId = c.student;
        open(std::move(given));
        EXPECT_EQ(text("series-price"), utf8(c.line));
        weekday(2);
        ASSERT_NE(row(QDate(2025, 3, 4), 10), nullptr);
        // The Tuesday lesson, 4 March at 10:00, shows the resulting price: a fixed price stands as
        // it is, and an hourly rate is applied to one hour.
        EXPECT_EQ(row(QDate(2025, 3, 4), 10)->accessibleDescription(), money(c.price));
        dialog()->reject();
        settle();
    }
}

TEST_F(LessonSeriesDialogTest, NotificationFailuresAndRefusalsKeepTheDialogOpen)
{
    // Reminders that cannot be scheduled: the lessons are stored all the same.
    controller =
        std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), m_clock),
                                              std::make_shared<RefusedNotifications>(), m_clock);
    addAnnaWithMaths();
    open(inputs());
    weekday(1);
    click("series-save");
    ASSERT_NE(dialog(), nullptr);
    // The lessons were stored, but the dialog stays open to show that all five reminders failed.
    // The label carries the same text as its accessible description.
    EXPECT_EQ(text("series-error"), utf8("Занятия сохранены, но 5 уведомлений не создано"));
    EXPECT_EQ(descriptionOf(child<QLabel>(dialog(), "series-error")),
              utf8("Занятия сохранены, но 5 уведомлений не создано"));
    EXPECT_EQ(seriesLessons().size(), 5);
    EXPECT_TRUE(button("series-save")->isEnabled());
    EXPECT_TRUE(button("series-cancel")->isEnabled());

    // A store that refuses the lessons: its message, nothing stored, the form as it was.
    failWrites("INSERT ON lessons");
    weekday(1);
    weekday(2);
    click("series-save");
    ASSERT_NE(dialog(), nullptr);
    ASSERT_TRUE(refusal.has_value());
    EXPECT_FALSE(refusal->isEmpty());
    // The dialog shows the message the controller threw, as recorded by the createSeries wrapper.
    EXPECT_EQ(text("series-error"), *refusal);
    EXPECT_EQ(seriesLessons().size(), 5);
    // The five earlier lessons remain, and the form still holds the four Tuesdays so the user can
    // try again.
    EXPECT_EQ(button("series-save")->text(), utf8("Создать 4 занятия"));
    EXPECT_TRUE(button("series-save")->isEnabled());
}

TEST_F(LessonSeriesDialogTest, IncompleteFormsShowNoPreview)
{
    const struct
    {
        const char *name;
        // Each case starts from a complete form with Monday on and then spoils one thing. Every
        // spoil must hide the count and disable save.
        std::function<void(LessonSeriesDialogTest &)> spoil;
    } cases[] = {
        {"no duration",
         [](auto &t) {
             t.type("series-duration", QString());
         }},
        {"zero duration",
         [](auto &t) {
             t.type("series-duration", QStringLiteral("0"));
         }},
        {"bad time",
         [](auto &t) {
             t.type("weekday-1-time", QStringLiteral("25:00"));
         }},
        {"no weekday",
         [](auto &t) {
             // Monday was the only day on, so this leaves none.
             t.weekday(1);
         }},
        {"no student",
         [](auto &t) {
             // Retyping the search replaces the chosen student with bare text that chooses no one.
             t.type("series-student-search", utf8("Иван"));
         }},
        {"end before start",
         [](auto &t) {
             // 2 March, in the month the picker opens on, falls before the 3 March start.
             t.pickDate("series-end-date", 0, 2);
         }},
    };
    addAnnaWithMaths();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(inputs());
        weekday(1);
        ASSERT_TRUE(visible("series-preview-count"));
        c.spoil(*this);
        EXPECT_FALSE(visible("series-preview-count"));
        EXPECT_FALSE(button("series-save")->isEnabled());
        dialog()->reject();
        settle();
    }
}

TEST_F(LessonSeriesDialogTest, StartAfterTheEndMovesTheEnd)
{
    addAnnaWithMaths();
    open(inputs());
    // One page on from March, 14 April is after the 31 March end, so the end moves to that same
    // day. 14 April 2025 is a Monday, so one lesson results.
    pickDate("series-start-date", 1, 14); // 14 April 2025
    EXPECT_EQ(button("series-start-date")->text(), utf8("С 14.04.2025"));
    EXPECT_EQ(button("series-end-date")->text(), utf8("По 14.04.2025"));
    weekday(1);
    EXPECT_EQ(text("series-preview-count"), utf8("Будет создано 1 занятия"));
}

TEST_F(LessonSeriesDialogTest, WithoutServicesTheCardOpensTheServices)
{
    // No service is created, so the dialog shows the empty-services card in place of the service
    // choice and the price line.
    anna = controller->addStudent(person("Иванова", "Анна"));
    int opened = 0;
    LessonSeriesDialogInputs given = inputs();
    given.openServices = [&opened] {
        ++opened;
    };
    open(std::move(given));
    EXPECT_FALSE(visible("series-service"));
    ASSERT_TRUE(visible("series-no-services"));
    auto *card = child<QWidget>(dialog(), "series-no-services");
    QStringList texts;
    for (const QLabel *label : card->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    EXPECT_TRUE(texts.contains(utf8("Сначала добавьте услугу")));
    EXPECT_TRUE(texts.contains(utf8("Укажите предмет, цену и длительность.")));
    EXPECT_FALSE(visible("series-price"));
    weekday(1);
    EXPECT_FALSE(button("series-save")->isEnabled());
    // The card's button runs openServices once and closes the dialog.
    click("series-open-services");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(LessonSeriesDialogTest, StudentsAreFoundByTheirServices)
{
    // Because a rule is given, `anna` is linked to the service, and clearing `anna` opens the
    // dialog with no student. Typing part of the service name then suggests only that student, not
    // the unlinked second one.
    addAnnaWithMaths(LessonPriceRule {LessonPricingMode::hourly, 2000});
    controller->addStudent(person("Петров", "Борис"));
    anna.clear();
    open(inputs());
    type("series-student-search", utf8("матем"));
    auto *suggestions = child<QListWidget>(dialog(), "series-student-search-suggestions");
    ASSERT_TRUE(suggestions->isVisible());
    ASSERT_EQ(suggestions->count(), 1);
    EXPECT_TRUE(suggestions->item(0)->text().contains(utf8("Иванова Анна")));
}

class LessonSeriesNewStudentTest : public LessonSeriesDialogTest,
                                   public ::testing::WithParamInterface<bool>
{
};

TEST_P(LessonSeriesNewStudentTest, IsCreatedFromTheTypedName)
{
    // When true, student inserts are refused, so creating from the quick dialog fails.
    const bool refuse = GetParam();
    maths = controller->createService(
        {utf8("Математика"), 60, LessonPriceRule {LessonPricingMode::hourly, 2000}});
    if (refuse)
        failWrites("INSERT ON students");
    LessonSeriesDialogInputs given = inputs();
    given.createStudent = [this](const QuickStudentDraft &draft) {
        return createStudentForLesson(*controller, draft);
    };
    open(std::move(given));
    // The typed name is split with its last word taken as the last name, as the quick dialog's
    // prefilled field shows.
    type("series-student-search", utf8("Иван Смирнов"));
    ASSERT_TRUE(visible("series-student-search-create"));
    click("series-student-search-create");
    QuickStudentDialog *quick = nullptr;
    // The quick dialog opens asynchronously, so the test polls for it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        quick = window->findChild<QuickStudentDialog *>();
        return quick && quick->isVisible();
    }));
    EXPECT_EQ(edit(quick, "quick-last-name")->text(), utf8("Смирнов"));
    QTest::mouseClick(child<QPushButton>(quick, "quick-create"), Qt::LeftButton);
    settle();

    if (refuse) {
        // A refused create shows a snack bar, keeps the typed text and chooses no student, so save
        // stays disabled even with Monday on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(dialog()) != nullptr; }));
        EXPECT_EQ(SnackBar::current(dialog())->text(), utf8("Не удалось создать ученика"));
        EXPECT_EQ(field("series-student-search")->text(), utf8("Иван Смирнов"));
        weekday(1);
        EXPECT_FALSE(button("series-save")->isEnabled());
        return;
    }
    // On success the new student is chosen and shown last name first, and the only service fills
    // in with its 60 minutes.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return field("series-student-search")->text() == utf8("Смирнов Иван"); }));
    EXPECT_EQ(child<SelectField>(dialog(), "series-service")->currentText(), utf8("Математика"));
    EXPECT_EQ(field("series-duration")->text(), QStringLiteral("60"));
    weekday(1);
    click("series-save");
    EXPECT_EQ(dialog(), nullptr);
    const QList<Lesson> lessons = seriesLessons();
    ASSERT_EQ(lessons.size(), 5);
    EXPECT_EQ(controller->workspace()->studentById(lessons[0].studentId).fullName(),
              utf8("Смирнов Иван"));
}

// Instances are named by whether the student insert is refused.
INSTANTIATE_TEST_SUITE_P(StoredOrRefused, LessonSeriesNewStudentTest, ::testing::Bool(),
                         [](const auto &info) {
                             return std::string(info.param ? "refused" : "stored");
                         });

TEST_F(LessonSeriesDialogTest, FormAndPreviewSideBySideOnlyWhenWide)
{
    // At 1200 px the preview sits to the right of the form, its top within 40 px of the search
    // field. At 900 and 700 px it drops below the form with a fixed height of 420 px.
    const struct
    {
        int windowWidth;
        bool sideBySide;
    } cases[] = {{1200, true}, {900, false}, {700, false}};
    addAnnaWithMaths();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.windowWidth);
        // The window is resized before opening, so the dialog lays itself out for that width.
        window->resize(c.windowWidth, 900);
        settle();
        open(inputs());
        weekday(1);
        settle();
        auto *preview = child<QWidget>(dialog(), "series-preview");
        auto *search = field("series-student-search");
        const QPoint previewAt = preview->mapTo(dialog(), QPoint(0, 0));
        const QPoint searchAt = search->mapTo(dialog(), QPoint(0, 0));
        if (c.sideBySide) {
            EXPECT_GT(previewAt.x(), searchAt.x() + search->width() - 1);
            EXPECT_LT(previewAt.y(), searchAt.y() + 40);
        } else {
            EXPECT_GT(previewAt.y(), searchAt.y() + 200);
            EXPECT_EQ(preview->height(), 420);
        }
        dialog()->reject();
        settle();
    }
}

TEST_F(LessonSeriesDialogTest, ControlsAreNamedAndTabbedInReadingOrder)
{
    addAnnaWithMaths();
    open(inputs());
    // Wednesday is turned on so that its time field and a first preview row, 5 March at 10:00,
    // join the tab chain.
    weekday(3);
    field("series-student-search")->setFocus();
    QStringList names;
    // Sixteen Tab presses record the object name and accessible name of each focused widget;
    // widgets without an object name are skipped.
    for (int i = 0; i < 16; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        const QString name =
            QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name);
        if (!focused->objectName().isEmpty())
            names.append(focused->objectName() + QStringLiteral(": ") + name);
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const QStringList expected {
        utf8("series-student-search: Ученик"),
        utf8("series-service: Предмет или услуга"),
        utf8("series-start-date: С 03.03.2025"),
        utf8("series-end-date: По 31.03.2025"),
        utf8("weekday-1: Пн"),
    };
    ASSERT_GE(names.size(), expected.size());
    // The first five named stops must come in this exact order. Later stops are checked only for
    // relative order, because the other weekday buttons sit between them.
    EXPECT_EQ(names.mid(0, expected.size()), expected);
    const QString time = utf8("weekday-3-time: Время");
    const QString duration = utf8("series-duration: Длительность");
    const QString topic = utf8("series-topic: Тема по умолчанию");
    const QString discount = utf8("series-discount-choice: Скидка");
    ASSERT_TRUE(names.contains(time)) << names.join(u'\n').toStdString();
    EXPECT_LT(names.indexOf(utf8("weekday-7: Вс")), names.indexOf(time));
    EXPECT_LT(names.indexOf(time), names.indexOf(duration));
    EXPECT_LT(names.indexOf(duration), names.indexOf(topic));
    EXPECT_LT(names.indexOf(topic), names.indexOf(discount));
    // The first preview row must come after the discount choice, so the preview follows the whole
    // form in tab order.
    const int firstRow =
        int(names.indexOf(utf8("series-preview-2025-03-05-10-00: 05.03.2025 · 10:00")));
    EXPECT_GT(firstRow, names.indexOf(discount));
}

} // namespace
} // namespace kalinor::test

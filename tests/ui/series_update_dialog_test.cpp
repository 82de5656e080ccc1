/*
 * Tests the dialog that changes all future lessons of a weekly series at once, driven through its
 * widgets over a real controller on the test's database file. The fixture builds a two-slot series
 * of eleven lessons, cancels the last one, and opens the dialog on the first future Thursday as a
 * coroutine task kept alive in the fixture. The save callback it hands the dialog counts its calls
 * and records whether the save button was enabled at that moment, then forwards the update to the
 * controller. Widgets are found by object name under the visible dialog, and lesson rows are
 * scrolled into view first because the list builds them lazily. The cases cover the first state,
 * tab order, which lessons a slot picks, protected lessons, validation, refusal, failed reminders
 * and the plural of the button's noun.
 */
#include "ui/schedule/lesson_series_update_dialog.h"

#include "domain/formatters.h"
#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "support/await_task.h"
#include "ui/kit/dialog_frame.h"
#include "ui/kit/lazy_column.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace kalinor::test {
namespace {

// Posted events are sent before each processing round so that queued calls run, and three rounds
// reach work that was queued by earlier work; deferred deletes go last, so a closed dialog no
// longer turns up in findChild.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ASSERT_NE returns only from this helper, so with a missing button the calling test records the
// failure and carries on without clicking.
void click(QWidget *parent, const char *name)
{
    auto *button = child<QAbstractButton>(parent, name);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

// Reminders that cannot be scheduled, as on a desktop without a notification service.
class FailingNotifications final : public LessonNotificationScheduler
{
public:
    // Throwing here makes scheduling fail for every moved lesson, which the reminder test reads
    // back as a count of four in the dialog's error text.
    void scheduleLessonNotification(const Lesson &, const Student &) override
    {
        throw std::runtime_error("no notification service");
    }
    // Canceling succeeds quietly, so only scheduling reports a failure.
    void cancelLessonNotification(const QString &) override { }
};

// The pinned moment is Wednesday 16 December 2026, 09:30 UTC. Anna's weekly series from
// Thursday 10 December 2026 to Thursday 14 January 2027 has a Monday 10:00 and a Thursday 18:30
// slot at 2 000 ₽ an hour: Thursdays 10.12 (past), 17.12, 24.12, 31.12, 07.01 and 14.01
// (canceled), Mondays 14.12 (past), 21.12, 28.12, 04.01 and 11.01.
class SeriesUpdateDialogTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        // The controller must exist before the student, the service and the series are added
        // through it.
        openController();
        StudentDraft draft;
        draft.name = draft.lastName = utf8("Иванова");
        anna = controller->addStudent(draft);
        const QString service =
            controller->createService({utf8("Алгебра"), 60, {LessonPricingMode::hourly, 2000}});
        LessonSeriesDraft series;
        series.studentId = anna;
        series.serviceId = service;
        series.startsOn = QDate(2026, 12, 10);
        series.endsOn = QDate(2027, 1, 14);
        series.durationMinutes = 60;
        series.topic = utf8("Алгебра");
        series.priceRule = {LessonPricingMode::hourly, 2000};
        // Each slot is a weekday number and minutes after midnight: 4 with 18 × 60 + 30 = 1110 is
        // Thursday 18:30, 1 with 600 is Monday 10:00.
        series.slots = {{4, 18 * 60 + 30}, {1, 10 * 60}};
        controller->createLessonSeries(series);
        // Both ends of the range count, so six Thursdays and five Mondays give eleven lessons.
        ASSERT_EQ(controller->workspace()->lessons().size(), 11);
        // The last Thursday is canceled before the dialog opens, so it appears as canceled and is
        // not chosen with its slot.
        controller->updateLessonStatus(lessonOn(QDate(2027, 1, 14)), LessonStatus::canceled);
        window->resize(1000, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        settle();
    }

    // Gives an empty id when no lesson is on that day, because lessonOnDay then returns a default
    // Lesson.
    QString lessonOn(QDate day) const { return lessonOnDay(day).id; }

    Lesson lessonOnDay(QDate day) const
    {
        // The first lesson starting on that date wins; in this series no two lessons share a day.
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            if (lesson.startsAt.date() == day)
                return lesson;
        }
        // A non-fatal failure, so the test goes on with the default lesson rather than stopping.
        ADD_FAILURE() << "no lesson on " << day.toString(Qt::ISODate).toStdString();
        return {};
    }

    LessonSeriesUpdateInputs inputs()
    {
        // The dialog is opened on the first future Thursday's lesson, which ties it to the series.
        return {controller->workspace(), lessonOnDay(QDate(2026, 12, 17)),
                [this](const BulkLessonSeriesUpdate &update) {
                    ++calls;
                    // save() looks the button up under the still-visible dialog; the saving test
                    // expects false here, i.e. the button is disabled while the update runs.
                    saveWasEnabled = save()->isEnabled();
                    return controller->updateFutureSeriesLessons(update);
                },
                m_clock};
    }

    void open()
    {
        // The task goes into the optional so that the coroutine, and with it the dialog, lives on
        // after this call returns.
        task.emplace(showLessonSeriesUpdateDialog(window.get(), inputs()));
        // The dialog is shown only once the task has run a little, so events are handled before
        // the check.
        settle();
        ASSERT_NE(dialog(), nullptr);
    }

    DialogFrame *dialog() const
    {
        auto *found = window->findChild<DialogFrame *>(QStringLiteral("series-update-dialog"));
        // A hidden dialog counts as absent, so tests read nullptr as "closed" and non-null as
        // "still open".
        return found && found->isVisible() ? found : nullptr;
    }

    QPushButton *save() const { return child<QPushButton>(dialog(), "series-update-save"); }
    QLineEdit *field(const char *name) const { return edit(dialog(), name); }

    // The row of the lesson on `day`, scrolled into the list's view so that it is built.
    QWidget *row(QDate day) const
    {
        auto *column = dialog()->findChild<LazyColumn *>();
        const QString id = lessonOn(day);
        // The row's place in the column's key order is its place in the list; -1 means the lesson
        // is not listed.
        const qsizetype index = column->keys().indexOf(id);
        EXPECT_GE(index, 0);
        QWidget *built = nullptr;
        // Any built row serves as a height sample; the last visible direct child is taken.
        for (QWidget *candidate : column->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (candidate->isVisible())
                built = candidate;
        }
        EXPECT_NE(built, nullptr);
        QScrollArea *area = nullptr;
        // Climbs the parents to the scroll area that holds the column.
        for (QWidget *up = column->parentWidget(); up && !area; up = up->parentWidget())
            area = qobject_cast<QScrollArea *>(up);
        // Rows are taken to share one height. With index 3 and a pitch of 40, ensureVisible
        // targets y = 3 × 40 + 20 = 140 with a 40-pixel margin, bringing that row's middle into
        // view.
        const int pitch = built ? built->height() : 0;
        area->ensureVisible(0, int(index) * pitch + pitch / 2, 0, pitch);
        // Lets the lazy column build the rows that have just come into view before rowOf is asked.
        settle();
        QWidget *found = column->rowOf(id);
        EXPECT_NE(found, nullptr);
        EXPECT_EQ(found ? found->objectName() : QString(), QStringLiteral("series-lesson-") + id);
        return found;
    }

    QAbstractButton *check(QDate day) const
    {
        QWidget *found = row(day);
        // The row's check box is named after the lesson id with a "-check" suffix.
        return found ? child<QAbstractButton>(
                   found, ("series-lesson-" + lessonOn(day).toStdString() + "-check").c_str())
                     : nullptr;
    }

    // What a row says under its date and time.
    QString reason(QDate day) const
    {
        QStringList texts;
        for (const QLabel *label : row(day)->findChildren<QLabel *>())
            texts.append(label->text());
        // With exactly three labels the middle one is the reason; any other count joins every text
        // with "|", so a failure shows all of them.
        return texts.size() == 3 ? texts[1] : texts.join(QLatin1Char('|'));
    }

    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QString anna;
    // Empty until open() starts the dialog's coroutine.
    std::optional<QCoro::Task<>> task;
    // Number of times the dialog called the save callback.
    int calls = 0;
    // Stays unset until the callback first runs.
    std::optional<bool> saveWasEnabled;
};

// The Thursdays a Thursday slot can change: the past one and the canceled last one are left out.
const QDate thursdays[] = {QDate(2026, 12, 17), QDate(2026, 12, 24), QDate(2026, 12, 31),
                           QDate(2027, 1, 7)};

TEST_F(SeriesUpdateDialogTest, OpensWithNothingChosen)
{
    open();
    DialogFrame *form = dialog();
    EXPECT_EQ(form->windowTitle(), utf8("Изменить будущие занятия серии"));
    EXPECT_EQ(form->width(), 920);
    EXPECT_LE(form->height(), 700);
    // With nothing chosen the count is zero and the noun takes its genitive plural form.
    EXPECT_EQ(save()->text(), utf8("Изменить 0 занятий"));
    EXPECT_FALSE(save()->isEnabled());
    // Every lesson of the series is listed, past and canceled ones included.
    EXPECT_EQ(form->findChild<LazyColumn *>()->keys().size(), 11);

    // The slots by weekday, the keyboard on the first; their times wait for a choice.
    const struct
    {
        const char *chip;
        const char *day;
        const char *time;
    } slots[] = {{"update-weekday-1", "Пн", "10:00"}, {"update-weekday-4", "Чт", "18:30"}};
    for (const auto &slot : slots) {
        auto *chip = child<QPushButton>(form, slot.chip);
        EXPECT_EQ(chip->text(), utf8(slot.day));
        EXPECT_FALSE(chip->isChecked());
        QLineEdit *time = field((std::string(slot.chip) + "-time").c_str());
        EXPECT_EQ(time->text(), QLatin1StringView(slot.time));
        // A slot's time field stays disabled until its weekday chip is checked.
        EXPECT_FALSE(time->isEnabled());
        EXPECT_EQ(time->accessibleName(), utf8("Время для ") + utf8(slot.day));
    }
    // Focus starts on the Monday chip, the first slot by weekday.
    EXPECT_EQ(form->focusWidget(), child<QWidget>(form, "update-weekday-1"));
    EXPECT_EQ(field("update-series-duration")->text(), QStringLiteral("60"));
    EXPECT_EQ(field("update-series-topic")->text(), utf8("Алгебра"));

    click(form, "series-update-cancel");
    // Cancel finishes the dialog's task at once and never calls the save callback.
    ASSERT_TRUE(task->isReady());
    EXPECT_EQ(calls, 0);
}

// Tab goes through the slots (a slot's time once it is chosen), the duration, the topic and the
// lessons that can be ticked, in the order they are read.
TEST_F(SeriesUpdateDialogTest, TabFollowsTheReadingOrder)
{
    open();
    // Puts focus on the first chip and records the focused name before each Tab press, so the
    // first entry is the starting chip.
    const auto chainFromFirstChip = [this](int stops) {
        child<QWidget>(dialog(), "update-weekday-1")->setFocus(Qt::TabFocusReason);
        QStringList names;
        for (int i = 0; i < stops; ++i) {
            QWidget *focused = QApplication::focusWidget();
            names.append(focused ? focused->objectName() : QStringLiteral("<none>"));
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        return names;
    };
    const QString first = QStringLiteral("series-lesson-") + lessonOn(QDate(2026, 12, 17));
    const QString second = QStringLiteral("series-lesson-") + lessonOn(QDate(2026, 12, 21));
    // Disabled time fields and past lessons are no tab stops, so the first two ticks belong to the
    // first future Thursday and the Monday after it.
    EXPECT_EQ(chainFromFirstChip(6),
              (QStringList {QStringLiteral("update-weekday-1"), QStringLiteral("update-weekday-4"),
                            QStringLiteral("update-series-duration"),
                            QStringLiteral("update-series-topic"), first + QStringLiteral("-check"),
                            second + QStringLiteral("-check")}));
    // Once the Thursday chip is checked, its time field joins the chain right after that chip.
    click(dialog(), "update-weekday-4");
    EXPECT_EQ(chainFromFirstChip(4),
              (QStringList {QStringLiteral("update-weekday-1"), QStringLiteral("update-weekday-4"),
                            QStringLiteral("update-weekday-4-time"),
                            QStringLiteral("update-series-duration")}));
    click(dialog(), "series-update-cancel");
}

TEST_F(SeriesUpdateDialogTest, TheThursdaySlotChoosesItsFourChangeableLessons)
{
    open();
    click(dialog(), "update-weekday-4");
    EXPECT_TRUE(field("update-weekday-4-time")->isEnabled());
    EXPECT_FALSE(field("update-weekday-1-time")->isEnabled());
    // Four lessons are chosen: the past Thursday and the canceled one are left out.
    EXPECT_EQ(save()->text(), utf8("Изменить 4 занятия"));
    EXPECT_TRUE(save()->isEnabled());

    const struct
    {
        QDate day;
        bool chosen;
        bool enabled;
        const char *reason;
    } rows[] = {
        {QDate(2026, 12, 10), false, false, "Защищено: прошло"},
        {QDate(2026, 12, 14), false, false, "Защищено: прошло"},
        {QDate(2026, 12, 17), true, true, "Можно изменить"},
        {QDate(2026, 12, 21), false, true, "Можно изменить"},
        {QDate(2027, 1, 7), true, true, "Можно изменить"},
        {QDate(2027, 1, 14), false, true, "Отменено — не выбрано"},
    };
    // The Mondays and the canceled lesson stay enabled but unticked; past lessons are disabled.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.day.toString(Qt::ISODate).toStdString());
        QAbstractButton *box = check(r.day);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), r.chosen);
        EXPECT_EQ(box->isEnabled(), r.enabled);
        EXPECT_EQ(reason(r.day), utf8(r.reason));
        // A box's accessible name is the date, the start time and the reason, so a screen reader
        // hears the same text as the row shows.
        EXPECT_EQ(box->accessibleName(),
                  dateText(r.day) + QStringLiteral(" · ") + lessonTime(lessonOnDay(r.day).startsAt)
                      + QStringLiteral(", ") + utf8(r.reason));
    }

    // A canceled lesson may still be ticked by hand, and unticked.
    QTest::mouseClick(check(QDate(2027, 1, 14)), Qt::LeftButton);
    // Five takes the genitive plural again, as in the zero case.
    EXPECT_EQ(save()->text(), utf8("Изменить 5 занятий"));
    QTest::mouseClick(check(QDate(2027, 1, 14)), Qt::LeftButton);
    EXPECT_EQ(save()->text(), utf8("Изменить 4 занятия"));

    // Clearing the slot lets go of its lessons and of its time.
    click(dialog(), "update-weekday-4");
    // Unchecking the slot drops every lesson it picked and disables save.
    EXPECT_EQ(save()->text(), utf8("Изменить 0 занятий"));
    EXPECT_FALSE(save()->isEnabled());
    EXPECT_FALSE(field("update-weekday-4-time")->isEnabled());
    for (const QDate day : thursdays)
        EXPECT_FALSE(check(day)->isChecked());
    click(dialog(), "series-update-cancel");
}

TEST_F(SeriesUpdateDialogTest, SavingMovesTheChosenLessonsToTheNewTimeAndKeepsTheirPrices)
{
    // Snapshot by id, so that every lesson outside the Thursday slot can be compared after saving.
    QHash<QString, Lesson> before;
    for (const Lesson &lesson : controller->workspace()->lessons())
        before.insert(lesson.id, lesson);
    open();
    click(dialog(), "update-weekday-4");
    retype(field("update-weekday-4-time"), QStringLiteral("19:00"));
    retype(field("update-series-duration"), QStringLiteral("90"));
    retype(field("update-series-topic"), utf8("Степени"));
    click(dialog(), "series-update-save");
    // A successful save closes the dialog and finishes its task within the click's settle.
    ASSERT_TRUE(task->isReady());
    waitForTask(std::move(*task));
    EXPECT_EQ(calls, 1);
    // The callback saw a disabled save button, so the dialog blocks a second save while the first
    // is running.
    EXPECT_EQ(saveWasEnabled, false);

    QSet<QString> moved;
    for (const QDate day : thursdays) {
        const Lesson lesson = lessonOnDay(day);
        moved.insert(lesson.id);
        // Only the time of day changes; each lesson keeps its own date.
        EXPECT_EQ(lesson.startsAt, QDateTime(day, QTime(19, 0)));
        EXPECT_EQ(lesson.durationMinutes, 90);
        EXPECT_EQ(lesson.topic, utf8("Степени"));
        EXPECT_EQ(lesson.price, 2000); // an hour's price, although the lesson is longer now
        EXPECT_EQ(lesson.basePrice, 2000);
    }
    // Mondays, the past Thursday and the canceled one must come out exactly as in the snapshot.
    for (const Lesson &lesson : controller->workspace()->lessons()) {
        if (!moved.contains(lesson.id)) {
            EXPECT_EQ(lesson, before.value(lesson.id));
        }
    }
}

TEST_F(SeriesUpdateDialogTest, ProtectedLessonsTellWhyAndAreLeftOut)
{
    const QString paid = lessonOn(QDate(2026, 12, 24));
    // A payment of 500 tied to the second future Thursday protects that lesson.
    controller->addPayment(anna, 500, m_clock->now(), PaymentPurpose::lesson,
                           PaymentPayerType::individual, paid);
    controller->updateLessonStatus(lessonOn(QDate(2027, 1, 7)), LessonStatus::completed);
    const QString prepaid = lessonOn(QDate(2026, 12, 31));
    // The prepaid status is written with SQL behind the controller's back, so the controller is
    // opened again below to load it.
    exec(("UPDATE lessons SET payment_status = 'prepaid' WHERE id = '" + prepaid.toStdString()
          + "';")
             .c_str());
    // The dialog reads the new controller's workspace, which now holds the payment, the completed
    // lesson and the prepaid status.
    openController();
    open();

    const struct
    {
        QDate day;
        const char *reason;
    } rows[] = {
        {QDate(2026, 12, 24), "Защищено: есть оплата 500 ₽"},
        {QDate(2026, 12, 31), "Защищено: оплачено"},
        {QDate(2027, 1, 7), "Защищено: проведено"},
    };
    click(dialog(), "update-weekday-4");
    for (const auto &r : rows) {
        SCOPED_TRACE(r.reason);
        EXPECT_EQ(reason(r.day), utf8(r.reason));
        EXPECT_FALSE(check(r.day)->isEnabled());
        EXPECT_FALSE(check(r.day)->isChecked());
    }
    // Of the Thursdays, only the first future one is still chosen: three are protected, one is
    // past and one is canceled.
    EXPECT_TRUE(check(QDate(2026, 12, 17))->isChecked());
    // One takes the singular noun.
    EXPECT_EQ(save()->text(), utf8("Изменить 1 занятие"));
    click(dialog(), "series-update-cancel");
}

TEST_F(SeriesUpdateDialogTest, APaymentMadeMeanwhileRefusesTheWholeChange)
{
    open();
    click(dialog(), "update-weekday-4");
    retype(field("update-weekday-4-time"), QStringLiteral("19:00"));
    const QString paid = lessonOn(QDate(2026, 12, 24));
    // The payment comes after the dialog has already picked its lessons, so the dialog still sends
    // that lesson and the controller must refuse it.
    controller->addPayment(anna, 100, m_clock->now(), PaymentPurpose::lesson,
                           PaymentPayerType::individual, paid);
    // Taken after the payment, so it holds the state the refused update must leave untouched.
    const QList<Lesson> before = controller->workspace()->lessons();

    click(dialog(), "series-update-save");
    // A refused update leaves the dialog open for another try.
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(calls, 1);
    // The error text is the exception's type name followed by its message.
    const QString refusal = utf8("ProtectedLessonException: занятие ") + paid
        + utf8(" защищено от массового изменения");
    auto *error = child<QLabel>(dialog(), "series-update-error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), refusal);
    // The same text is the label's accessible description, so assistive technology reports it too.
    EXPECT_EQ(descriptionOf(error), refusal);
    EXPECT_TRUE(save()->isEnabled());
    // Nothing changed, not even the changeable lessons: the refusal covers the whole update.
    EXPECT_EQ(controller->workspace()->lessons(), before);
    click(dialog(), "series-update-cancel");
}

TEST_F(SeriesUpdateDialogTest, AWrongDurationOrTimeStopsBeforeAnythingIsSent)
{
    const struct
    {
        const char *duration;
        const char *time;
        const char *error;
    } cases[] = {
        {"0", "19:00", "Проверьте длительность"},
        {"1,5", "19:00", "Проверьте длительность"},
        {"90", "25:00", "Проверьте время для Чт"},
        {"90", "19.00", "Проверьте время для Чт"},
    };
    open();
    click(dialog(), "update-weekday-4");
    const QList<Lesson> before = controller->workspace()->lessons();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        // Both fields are typed again in each case, so only one value is wrong each time.
        retype(field("update-series-duration"), QLatin1StringView(c.duration));
        retype(field("update-weekday-4-time"), QLatin1StringView(c.time));
        click(dialog(), "series-update-save");
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(child<QLabel>(dialog(), "series-update-error")->text(), utf8(c.error));
    }
    // The callback never ran, so the checks happen in the dialog before anything is sent.
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(controller->workspace()->lessons(), before);
    click(dialog(), "series-update-cancel");
}

TEST_F(SeriesUpdateDialogTest, RemindersThatCouldNotBeMovedAreCountedAndTheDialogStays)
{
    // A new controller on the same file sees the series built in SetUp but schedules reminders
    // through FailingNotifications.
    controller =
        std::make_unique<WorkspaceController>(LocalTutorDatabase::openAtPath(path(), m_clock),
                                              std::make_shared<FailingNotifications>(), m_clock);
    open();
    click(dialog(), "update-weekday-4");
    retype(field("update-weekday-4-time"), QStringLiteral("19:00"));
    click(dialog(), "series-update-save");
    // The lessons were saved, but the dialog stays open to report the failed reminders.
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(child<QLabel>(dialog(), "series-update-error")->text(),
              utf8("Занятия изменены, но 4 уведомлений не обновлено"));
    EXPECT_TRUE(save()->isEnabled());
    // The move itself went through for all four Thursdays.
    for (const QDate day : thursdays)
        EXPECT_EQ(lessonOnDay(day).startsAt, QDateTime(day, QTime(19, 0)));
    click(dialog(), "series-update-cancel");
}

TEST_F(SeriesUpdateDialogTest, ALessonOutsideASeriesIsRefused)
{
    // A single lesson added outside the series on the Friday between the first two future
    // Thursdays.
    controller->addLesson(anna, QDateTime(QDate(2026, 12, 18), QTime(10, 0)), 60, {}, 1000);
    LessonSeriesUpdateInputs given = inputs();
    given.lesson = lessonOnDay(QDate(2026, 12, 18));
    // The dialog is refused with InvalidArgument before it shows anything, so no dialog is found
    // afterwards.
    EXPECT_EQ(messageOfRaised<InvalidArgument>(
                  showLessonSeriesUpdateDialog(window.get(), std::move(given))),
              utf8("Занятие не входит в серию"));
    EXPECT_EQ(dialog(), nullptr);
}

TEST(LessonCountNoun, AgreesWithTheNumber)
{
    const struct
    {
        qint64 count;
        const char *noun;
    } cases[] = {{0, "занятий"},   {1, "занятие"},   {2, "занятия"},   {4, "занятия"},
                 {5, "занятий"},   {11, "занятий"},  {12, "занятий"},  {14, "занятий"},
                 {21, "занятие"},  {22, "занятия"},  {25, "занятий"},  {101, "занятие"},
                 {111, "занятий"}, {112, "занятий"}, {122, "занятия"}, {1001, "занятие"}};
    for (const auto &c : cases)
        EXPECT_EQ(lessonCountNoun(c.count), utf8(c.noun)) << c.count;
}

} // namespace
} // namespace kalinor::test

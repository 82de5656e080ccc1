/*
 * Drives the lesson editor dialog the way a user would, finding its widgets by object name, typing
 * into line edits, pressing buttons and choosing items, then checking field texts, errors, the
 * price explanation and what was saved. Each test builds an Editor, which constructs the dialog
 * from a workspace snapshot and a recording addLesson callback, shows it and lets layout settle.
 * Small data builders (catalogue, singleService, busyDay) supply fixed students, services,
 * per-student terms and lessons, and every expected price and conflict below is derived from those
 * numbers. Popups and child dialogs (date picker, service form, quick student dialog) open on
 * their own schedule, so tests poll for them with QTest::qWaitFor before touching them.
 */
#include "ui/schedule/lesson_editor_dialog.h"
#include "ui/services/service_editor_dialog.h"

#include "domain/clock.h"
#include "domain/errors.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/select_field.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/students/quick_student_dialog.h"
#include "ui/students/student_search_field.h"

#include "support/printers.h"
#include "widget_input.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kalinor {
namespace {

QString s(const char *text)
{
    // Interprets the bytes as UTF-8, so every Cyrillic literal in this file must be stored as
    // UTF-8 source for the expectations to match.
    return QString::fromUtf8(text);
}

// The single day every test schedules on; the date button is expected to read it as 15.03.2024.
const QDate lessonDay(2024, 3, 15);

// Seconds and milliseconds are zero, so the results compare equal to times built from QTime(hour,
// minute) elsewhere.
QDateTime at(QDate date, int hour, int minute)
{
    return QDateTime(date, QTime(hour, minute));
}

Student student(const char *id, const char *lastName, const char *firstName,
                StudentStatus status = StudentStatus::active)
{
    Student result;
    result.id = s(id);
    result.lastName = s(lastName);
    result.firstName = s(firstName);
    // The name is filled from fullName() so it matches what the dialog displays; the tests expect
    // last name first, e.g. "Петров Борис".
    result.name = result.fullName();
    result.status = status;
    return result;
}

TeachingService service(const char *id, const char *name, LessonPricingMode mode, qint64 amount,
                        qint64 minutes = 60, bool archived = false)
{
    TeachingService result;
    result.id = s(id);
    result.name = s(name);
    // The normalized name is filled here as well, so a built service carries every field that
    // stored data would have.
    result.normalizedName = normalizeServiceName(result.name);
    result.defaultDurationMinutes = minutes;
    result.priceRule = {mode, amount};
    result.isArchived = archived;
    return result;
}

StudentService terms(const char *studentId, const char *serviceId,
                     std::optional<LessonPriceRule> rule = {},
                     std::optional<LessonDiscount> discount = {})
{
    // The id is the student id joined with the service id, e.g. "boris" + "eng" gives "boriseng",
    // which is unique per pair in these fixtures. An empty rule or discount means the student has
    // individual terms that still take the service's own price.
    return {s(studentId) + s(serviceId), s(studentId), s(serviceId), rule, discount};
}

Lesson lesson(const char *id, const char *studentId, const QDateTime &start, qint64 minutes,
              LessonStatus status = LessonStatus::planned)
{
    Lesson result;
    result.id = s(id);
    result.studentId = s(studentId);
    result.startsAt = start;
    result.durationMinutes = minutes;
    result.status = status;
    return result;
}

// Anna has no individual terms; Boris has individual terms for English only; Vera for both.
TutorWorkspace::Data catalogue()
{
    // Math is hourly at 2000 for 60 minutes and English is fixed at 1800 for 45 minutes. Boris's
    // English terms fix the price at 1500, and Vera's terms carry no rule, so she pays the service
    // prices. The archived student "gone" checks that archived students are never offered.
    TutorWorkspace::Data data;
    data.students = {student("anna", "Иванова", "Анна"), student("boris", "Петров", "Борис"),
                     student("vera", "Сидорова", "Вера"),
                     student("gone", "Архипов", "Глеб", StudentStatus::archived)};
    data.services = {service("math", "Математика", LessonPricingMode::hourly, 2000, 60),
                     service("eng", "Английский", LessonPricingMode::fixed, 1800, 45)};
    data.studentServices = {terms("boris", "eng", LessonPriceRule {LessonPricingMode::fixed, 1500}),
                            terms("vera", "eng"), terms("vera", "math")};
    return data;
}

// One active hourly service (2000 ₽ per hour, 60 minutes) beside an archived one.
TutorWorkspace::Data singleService()
{
    // None of these students has individual terms, and the archived service must not be offered,
    // so this is the one-service case. Many tests rely on its 2000-per-60-minutes price.
    TutorWorkspace::Data data;
    data.students = {student("anna", "Иванова", "Анна"), student("boris", "Петров", "Борис")};
    data.services = {service("math", "Математика", LessonPricingMode::hourly, 2000, 60),
                     service("old", "Черчение", LessonPricingMode::fixed, 900, 45, true)};
    return data;
}

// Lets the posted resizes and layout requests run.
void settle()
{
    // Handling one round can post further events, such as a layout request after a resize, so
    // several rounds let those run too before the test inspects geometry or visibility.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The dialog under test with a recording add-lesson operation.
class Editor
{
public:
    // By default the moment is midnight of lessonDay and the initial student is "anna". The
    // addLesson callback captures this, so an Editor must stay at its address while the dialog can
    // still call it.
    explicit Editor(TutorWorkspace::Data data, QDateTime moment = at(lessonDay, 0, 0),
                    std::optional<QString> studentId = s("anna"),
                    std::function<void(LessonEditorInputs &)> adjust = {})
    {
        LessonEditorInputs inputs;
        inputs.workspace = std::make_shared<const TutorWorkspace>(std::move(data));
        inputs.moment = std::move(moment);
        inputs.initialStudentId = std::move(studentId);
        // Order matters. duringSave runs first so a test can inspect the buttons while the save is
        // in progress. A set failure then throws before anything is recorded, so a failing save
        // leaves saved empty.
        inputs.addLesson = [this](const NewLesson &lesson) {
            if (duringSave)
                duringSave();
            if (failure)
                throw StateError(*failure);
            saved.append(lesson);
        };
        // adjust runs after the defaults are filled, so it can add createService or createStudent,
        // or replace any earlier input.
        if (adjust)
            adjust(inputs);
        dialog = std::make_unique<LessonEditorDialog>(std::move(inputs));
        // The dialog must be shown for the isVisible checks to mean anything, and the resize
        // leaves room for the whole form before the layout settles.
        dialog->resize(900, 800);
        dialog->show();
        settle();
    }

    // A missing widget is a non-fatal failure that names the object, and the helper then returns
    // nullptr.
    template<typename T = QWidget> T *find(const QString &name) const
    {
        T *widget = dialog->findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }

    QLineEdit *edit(const char *name) const { return find<QLineEdit>(s(name)); }
    QString text(const char *name) const { return edit(name)->text(); }
    SelectField *select(const char *name) const { return find<SelectField>(s(name)); }
    QPushButton *button(const char *name) const { return find<QPushButton>(s(name)); }
    QString fieldError(const char *name) const
    {
        // Each form line edit sits directly inside a TextField, and the error text is read from
        // that wrapper. qobject_cast yields nullptr for any other parent.
        return qobject_cast<TextField *>(edit(name)->parentWidget())->error();
    }

    // Replaces the text of a field by typing, as the user would.
    void type(const char *name, const QString &value) const
    {
        QLineEdit *line = edit(name);
        line->setFocus();
        // Ctrl+A selects everything and Backspace deletes it, so typing starts from an empty
        // field. The value is then entered as key input rather than through setText, because the
        // dialog reacts to user edits, for example when it marks a price as typed by hand.
        QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_Backspace);
        test::typeText(line, value);
    }

    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    QString explanation() const
    {
        // A hidden explanation counts as empty, so tests can tell "no explanation shown" apart
        // from an explanation with any text.
        auto *line = find<QLabel>(s("lesson-price-explanation"));
        return line->isVisible() ? line->text() : QString();
    }

    bool conflictsShown() const { return find<QWidget>(s("lesson-conflicts"))->isVisible(); }

    QStringList conflictLines() const
    {
        QStringList lines;
        // The dialog has three conflict labels, numbered 0 to 2, and hidden ones are skipped. At
        // most three lines can therefore come back, which the four-overlap case relies on.
        for (int i = 0; i < 3; ++i) {
            auto *line = find<QLabel>(QStringLiteral("lesson-conflict-%1").arg(i));
            if (line->isVisible())
                lines.append(line->text());
        }
        return lines;
    }

    // Whether some visible label of the dialog reads `message`.
    bool shows(const QString &message) const
    {
        // Searches every descendant label, including ones inside nested containers, and requires
        // an exact text match on a visible one.
        const auto labels = dialog->findChildren<QLabel *>();
        return std::any_of(labels.cbegin(), labels.cend(), [&](const QLabel *label) {
            return label->isVisible() && label->text() == message;
        });
    }

    // The dialog is owned here and destroyed with the Editor.
    std::unique_ptr<LessonEditorDialog> dialog;
    // One entry for each successful addLesson call, in call order.
    QList<NewLesson> saved;
    // When set, the next addLesson throws StateError with this text instead of recording anything.
    std::optional<QString> failure;
    // Called at the start of every addLesson, before any failure is thrown.
    std::function<void()> duringSave;
};

// Exact midnight, which a plain date also produces, is replaced by the default 10:00. Every other
// time is kept and shown zero-padded as HH:MM, including 00:30 just after midnight.
TEST(LessonEditor, TimeFieldFromTheGivenMoment)
{
    const struct
    {
        QTime time;
        const char *expected;
    } cases[] = {
        {QTime(0, 0), "10:00"}, // a plain date, or midnight exactly
        {QTime(14, 30), "14:30"}, {QTime(9, 5), "09:05"},
        {QTime(0, 30), "00:30"},  {QTime(7, 0), "07:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        Editor editor(catalogue(), QDateTime(lessonDay, c.time));
        EXPECT_EQ(editor.text("lesson-time"), s(c.expected));
        EXPECT_EQ(editor.button("lesson-date")->text(), s("15.03.2024"));
        // With no conflict acknowledged, the save button carries its plain creation caption.
        EXPECT_EQ(editor.button("lesson-save")->text(), s("Создать занятие"));
    }
}

// The service choice is visible in every case. When no item is chosen (index -1), the duration
// falls back to 60 and the price to 0.
TEST(LessonEditor, DefaultServiceChoice)
{
    const struct
    {
        const char *student;
        const char *service; // the chosen item's text, empty for none
        const char *duration;
        const char *price;
    } cases[] = {
        // Individual terms for one service: chosen, with its duration and the individual price.
        {"boris", "Английский · Индивидуальные условия", "45", "1500"},
        // Individual terms for two services: the user has to choose.
        {"vera", "", "60", "0"},
        // No individual terms and two services: nothing chosen either.
        {"anna", "", "60", "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.student);
        Editor editor(catalogue(), at(lessonDay, 0, 0), s(c.student));
        SelectField *services = editor.select("lesson-service");
        EXPECT_TRUE(services->isVisible());
        // currentText is read only when an item is chosen, so "no choice" compares as an empty
        // string.
        EXPECT_EQ(services->currentIndex() >= 0 ? services->currentText() : QString(),
                  s(c.service));
        EXPECT_EQ(editor.text("lesson-duration"), s(c.duration));
        EXPECT_EQ(editor.text("lesson-price"), s(c.price));
    }
}

// Boris has terms for English only. That item comes first with the individual-terms suffix, and
// the rest of the catalogue follows without it.
TEST(LessonEditor, ServiceItemsListIndividualTermsFirst)
{
    Editor editor(catalogue(), at(lessonDay, 0, 0), s("boris"));
    SelectField *services = editor.select("lesson-service");
    ASSERT_EQ(services->count(), 2);
    EXPECT_EQ(services->itemText(0), s("Английский · Индивидуальные условия"));
    EXPECT_EQ(services->itemText(1), s("Математика"));
    // A fixed price is explained simply as the price equalling itself, with thousands separated by
    // a space.
    EXPECT_EQ(editor.explanation(), s("1 500 ₽ = 1 500 ₽"));
    EXPECT_EQ(editor.edit("lesson-student")->text(), s("Петров Борис"));
}

// The cases cover two students without terms and no initial student at all. The one active service
// is chosen in each case, because the archived service is dropped from the list.
TEST(LessonEditor, SingleActiveServiceIsChosenForAnyone)
{
    for (const std::optional<QString> &who :
         {std::optional(s("anna")), std::optional(s("boris")), std::optional<QString>()}) {
        SCOPED_TRACE(who.value_or(s("nobody")).toStdString());
        Editor editor(singleService(), at(lessonDay, 0, 0), who);
        SelectField *services = editor.select("lesson-service");
        ASSERT_EQ(services->count(), 1); // the archived service is never offered
        EXPECT_EQ(services->currentText(), s("Математика"));
        EXPECT_EQ(editor.text("lesson-duration"), s("60"));
        EXPECT_EQ(editor.text("lesson-price"), s("2000"));
        // An hourly explanation shows the rate, the minutes and the total. Here 2000 per hour for
        // 60 minutes gives 2000.
        EXPECT_EQ(editor.explanation(), s("2 000 ₽/час × 60 минут = 2 000 ₽"));
    }
}

// Anna's terms carry no price rule but a 10% discount. The service price of 2000 is reduced to
// 1800, and the discount choice stays on its default item.
TEST(LessonEditor, StudentsDefaultDiscountApplies)
{
    TutorWorkspace::Data data = singleService();
    data.studentServices = {
        terms("anna", "math", std::nullopt, LessonDiscount {LessonDiscountType::percent, 10})};
    Editor editor(std::move(data));
    EXPECT_EQ(editor.select("lesson-discount-choice")->currentText(), s("По умолчанию"));
    EXPECT_EQ(editor.text("lesson-price"), s("1800"));
    EXPECT_EQ(editor.explanation(), s("2 000 ₽/час × 60 минут − 10% = 1 800 ₽"));
}

// Vera has terms for both services, so both items carry the suffix. Her terms have no price rule,
// so each choice fills that service's own duration and price: English gives 45 and 1800, Math
// gives 60 and 2000.
TEST(LessonEditor, ChoosingAServiceFillsDurationAndPrice)
{
    Editor editor(catalogue(), at(lessonDay, 0, 0), s("vera"));
    SelectField *services = editor.select("lesson-service");
    ASSERT_EQ(services->count(), 2);
    test::chooseItem(services, s("Английский · Индивидуальные условия"));
    EXPECT_EQ(services->currentIndex(), 0);
    EXPECT_EQ(editor.text("lesson-duration"), s("45"));
    EXPECT_EQ(editor.text("lesson-price"), s("1800"));
    test::chooseItem(services, s("Математика · Индивидуальные условия"));
    EXPECT_EQ(editor.text("lesson-duration"), s("60"));
    EXPECT_EQ(editor.text("lesson-price"), s("2000"));
}

// An hourly price scales with the duration: 2000 × 90 / 60 = 3000, and 2000 × 45 / 60 = 1500. The
// price updates as the duration is typed, with no save involved.
TEST(LessonEditor, LongerHourlyLessonCostsMoreAtOnce)
{
    Editor editor(singleService());
    ASSERT_EQ(editor.text("lesson-price"), s("2000"));
    editor.type("lesson-duration", s("90"));
    EXPECT_EQ(editor.text("lesson-price"), s("3000"));
    EXPECT_EQ(editor.explanation(), s("2 000 ₽/час × 90 минут = 3 000 ₽"));
    editor.type("lesson-duration", s("45"));
    EXPECT_EQ(editor.text("lesson-price"), s("1500"));
}

// Each case triggers one recalculation after a price typed by hand, and the expected result comes
// from the calculation. A duration of 90 on hourly Math gives 3000. Switching the discount choice
// to index 2 (the rouble kind) with no value gives 2000. Choosing index 1, the fixed "draw"
// service, gives 1800.
TEST(LessonEditor, HandTypedPriceStaysUntilTheNextRecalculation)
{
    const struct
    {
        const char *name;
        std::function<void(Editor &)> recalculate;
        const char *price;
    } cases[] = {
        {"duration", [](Editor &e) { e.type("lesson-duration", s("90")); }, "3000"},
        {"discount choice",
         [](Editor &e) { e.select("lesson-discount-choice")->setCurrentIndex(2); }, "2000"},
        {"service", [](Editor &e) { e.select("lesson-service")->setCurrentIndex(1); }, "1800"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TutorWorkspace::Data data = singleService();
        // The archived service is replaced with an active one, so two active services exist and
        // none is chosen on its own.
        data.services[1] = service("draw", "Черчение", LessonPricingMode::fixed, 1800, 45);
        Editor editor(std::move(data), at(lessonDay, 0, 0), s("anna"));
        // Two services and no individual terms: Математика is chosen by hand.
        SelectField *services = editor.select("lesson-service");
        ASSERT_EQ(services->itemText(0), s("Математика"));
        // The choice is made by code rather than from the popup, but the price still follows,
        // reading 2000.
        services->setCurrentIndex(0);
        ASSERT_EQ(editor.text("lesson-price"), s("2000"));

        // A typed price replaces the explanation with the hand-changed notice until the next
        // recalculation.
        editor.type("lesson-price", s("2500"));
        EXPECT_EQ(editor.explanation(), s("Стоимость изменена вручную"));
        // Neither the time nor the topic touches the price.
        editor.type("lesson-time", s("12:00"));
        editor.type("lesson-topic", s("Дроби"));
        EXPECT_EQ(editor.text("lesson-price"), s("2500"));
        EXPECT_EQ(editor.explanation(), s("Стоимость изменена вручную"));

        // Any of the three recalculations discards the hand-typed value and brings back a computed
        // explanation.
        c.recalculate(editor);
        EXPECT_EQ(editor.text("lesson-price"), s(c.price));
        EXPECT_NE(editor.explanation(), s("Стоимость изменена вручную"));
        EXPECT_FALSE(editor.explanation().isEmpty());
    }
}

// In the default "none" discount kind the value field is not merely hidden: no such child exists
// at all.
TEST(LessonEditor, PercentDiscountAppliesOnceAValueIsTyped)
{
    Editor editor(singleService());
    EXPECT_EQ(editor.dialog->findChild<QLineEdit *>(s("lesson-discount")), nullptr);

    // The next kind from the keyboard, without opening the list.
    SelectField *choice = editor.select("lesson-discount-choice");
    choice->setFocus();
    // Key_Down on the focused choice moves to the next discount kind without opening the popup.
    QTest::keyClick(choice, Qt::Key_Down);
    EXPECT_EQ(choice->currentText(), s("Процент"));
    ASSERT_TRUE(editor.edit("lesson-discount")->isVisible());
    EXPECT_TRUE(editor.shows(s("Скидка, %")));
    // The percent field starts empty, and an empty value applies no discount, so the price and
    // explanation stay unchanged.
    EXPECT_EQ(editor.text("lesson-discount"), QString());
    EXPECT_EQ(editor.text("lesson-price"), s("2000"));
    EXPECT_EQ(editor.explanation(), s("2 000 ₽/час × 60 минут = 2 000 ₽"));

    // 10% of 2000 is 200, so the price falls to 1800 and the explanation gains the discount term.
    editor.type("lesson-discount", s("10"));
    EXPECT_EQ(editor.text("lesson-price"), s("1800"));
    EXPECT_TRUE(editor.explanation().contains(s("− 10%")));
    EXPECT_EQ(editor.explanation(), s("2 000 ₽/час × 60 минут − 10% = 1 800 ₽"));
}

// Choice 1 is percent and choice 2 is roubles. A rouble discount larger than the price clamps the
// total at 0 (2000 − 5000). A typed 0% still appears in the explanation, while text that is not a
// number, or a negative value, leaves the discount term out.
TEST(LessonEditor, DiscountValuesOfEveryKind)
{
    const struct
    {
        int choice;
        const char *label;
        const char *value;
        const char *price;
        const char *explanation;
    } cases[] = {
        {2, "Скидка, ₽", "300", "1700",
         "2 000 ₽/час × 60 минут − 300 ₽ = 1 700 ₽"},
        {2, "Скидка, ₽", "5000", "0",
         "2 000 ₽/час × 60 минут − 5 000 ₽ = 0 ₽"},
        {1, "Скидка, %", "0", "2000", "2 000 ₽/час × 60 минут − 0% = 2 000 ₽"},
        // Text that is no whole number, or a negative one, counts as no discount.
        {1, "Скидка, %", "abc", "2000", "2 000 ₽/час × 60 минут = 2 000 ₽"},
        {1, "Скидка, %", "-10", "2000", "2 000 ₽/час × 60 минут = 2 000 ₽"},
        {2, "Скидка, ₽", "-300", "2000", "2 000 ₽/час × 60 минут = 2 000 ₽"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        Editor editor(singleService());
        editor.select("lesson-discount-choice")->setCurrentIndex(c.choice);
        EXPECT_TRUE(editor.shows(s(c.label)));
        editor.type("lesson-discount", s(c.value));
        EXPECT_EQ(editor.text("lesson-price"), s(c.price));
        EXPECT_EQ(editor.explanation(), s(c.explanation));
    }
}

// 25% of 2000 leaves 1500. Switching kind empties the value, which restores 2000, and going back
// to index 0 removes the value field again.
TEST(LessonEditor, ChangingTheDiscountKindClearsTheValue)
{
    Editor editor(singleService());
    editor.select("lesson-discount-choice")->setCurrentIndex(1);
    editor.type("lesson-discount", s("25"));
    ASSERT_EQ(editor.text("lesson-price"), s("1500"));
    editor.select("lesson-discount-choice")->setCurrentIndex(2);
    EXPECT_EQ(editor.text("lesson-discount"), QString());
    EXPECT_TRUE(editor.shows(s("Скидка, ₽")));
    EXPECT_EQ(editor.text("lesson-price"), s("2000"));
    editor.select("lesson-discount-choice")->setCurrentIndex(0);
    EXPECT_EQ(editor.dialog->findChild<QLineEdit *>(s("lesson-discount")), nullptr);
}

// Boris has one lesson from 10:00 to 11:00 on lessonDay, so an editor opened at 10:30 overlaps it.
TutorWorkspace::Data busyDay()
{
    TutorWorkspace::Data data = singleService();
    data.lessons = {lesson("l1", "boris", at(lessonDay, 10, 0), 60)};
    return data;
}

// The conflict is listed as start time and student display name, and it is warned about as soon as
// the dialog opens.
TEST(LessonEditor, OverlapWarnsOnFirstPressAndSavesOnSecond)
{
    Editor editor(busyDay(), at(lessonDay, 10, 30));
    ASSERT_TRUE(editor.conflictsShown());
    EXPECT_TRUE(editor.shows(s("Есть пересечение по времени")));
    EXPECT_EQ(editor.conflictLines(), QStringList {s("10:00 · Петров Борис")});

    // The first press only acknowledges the conflict. Nothing is saved, the dialog stays open and
    // the button switches to the "create anyway" caption.
    editor.click("lesson-save");
    EXPECT_TRUE(editor.saved.isEmpty());
    EXPECT_TRUE(editor.dialog->isVisible());
    EXPECT_EQ(editor.button("lesson-save")->text(), s("Все равно создать"));

    // The second press saves at the entered moment and closes the dialog.
    editor.click("lesson-save");
    ASSERT_EQ(editor.saved.size(), 1);
    EXPECT_EQ(editor.saved[0].startsAt, localDateTime(lessonDay, QTime(10, 30)));
    EXPECT_FALSE(editor.dialog->isVisible());
}

// Both changes keep the lesson overlapping 10:00 to 11:00: 10:45 for 60 minutes, and 10:30 for 30
// minutes. A fresh acknowledgement is therefore needed, and the whole two-press cycle repeats.
TEST(LessonEditor, EditingInBetweenWithdrawsTheAcknowledgement)
{
    const struct
    {
        const char *name;
        std::function<void(Editor &)> change;
    } cases[] = {
        {"time",
         [](Editor &e) {
             e.type("lesson-time", s("10:45"));
         }},
        {"duration",
         [](Editor &e) {
             e.type("lesson-duration", s("30"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor(busyDay(), at(lessonDay, 10, 30));
        editor.click("lesson-save");
        ASSERT_EQ(editor.button("lesson-save")->text(), s("Все равно создать"));

        // Editing time or duration resets the caption even though the conflict list is still
        // shown.
        c.change(editor);
        EXPECT_TRUE(editor.conflictsShown());
        EXPECT_EQ(editor.button("lesson-save")->text(), s("Создать занятие"));
        editor.click("lesson-save");
        EXPECT_TRUE(editor.saved.isEmpty());
        EXPECT_EQ(editor.button("lesson-save")->text(), s("Все равно создать"));
        editor.click("lesson-save");
        EXPECT_EQ(editor.saved.size(), 1);
    }
}

// Overlap is checked on half-open intervals. 08:00 for 60 minutes ends exactly when l1 starts, and
// 11:15 starts exactly when l5 (10:15 + 60) ends, so neither conflicts. 08:30 for 45 minutes ends
// at 09:15 and overlaps only l1. 10:50 to 11:00 overlaps only l5, because l3 ends at 10:45. 09:00
// for 120 minutes overlaps l1, l2, l3 and l5, listed in start order. The canceled l4 and the next
// day's l6 never appear.
TEST(LessonEditor, ConflictsFollowTimeAndDuration)
{
    TutorWorkspace::Data data = singleService();
    data.lessons = {
        lesson("l1", "boris", at(lessonDay, 9, 0), 60),
        lesson("l2", "anna", at(lessonDay, 9, 30), 60),
        lesson("l3", "boris", at(lessonDay, 10, 0), 45),
        lesson("l4", "anna", at(lessonDay, 9, 45), 30, LessonStatus::canceled),
        lesson("l5", "boris", at(lessonDay, 10, 15), 60),
        lesson("l6", "anna", at(lessonDay.addDays(1), 9, 30), 60),
    };
    const struct
    {
        const char *time;
        const char *duration;
        QStringList lines;
    } cases[] = {
        {"08:00", "60", {}}, // ends as 09:00 begins
        {"11:15", "60", {}}, // begins as the last one ends
        {"08:30", "45", {s("09:00 · Петров Борис")}},
        {"10:50", "10", {s("10:15 · Петров Борис")}},
        // Four lessons overlap: only the first three are named; the canceled one never is.
        {"09:00",
         "120",
         {s("09:00 · Петров Борис"), s("09:30 · Иванова Анна"), s("10:00 · Петров Борис")}},
        {"9:40", "abc", {}}, // no duration, no check
        {"9:61", "60", {}}, // no time, no check
    };
    // One editor serves every case. Each case rewrites both time and duration, so the state left
    // by the previous case does not matter.
    Editor editor(std::move(data));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        editor.type("lesson-time", s(c.time));
        editor.type("lesson-duration", s(c.duration));
        EXPECT_EQ(editor.conflictsShown(), !c.lines.isEmpty());
        EXPECT_EQ(editor.conflictLines(), c.lines);
    }
}

// Renders a rectangle as "x,y wxh" for failure messages.
std::string rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// Opens the list of a choice from the keyboard, as a user would; its view, or none.
QAbstractItemView *openList(QWidget *control)
{
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Space);
    // Only the keyboard-opened popup is inspected. Without one the helper returns nullptr, and
    // callers assert on that.
    QWidget *popup = QApplication::activePopupWidget();
    return popup ? popup->findChild<QAbstractItemView *>() : nullptr;
}

TEST(LessonEditor, TheDiscountListShowsEveryItemWhole)
{
    Editor editor(singleService());
    QAbstractItemView *view = openList(editor.find<QWidget>(s("lesson-discount-choice")));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->model()->rowCount(), 3);
    const QRect viewport = view->viewport()->rect();
    for (int row = 0; row < 3; ++row) {
        const QModelIndex index = view->model()->index(row, 0);
        // Each of the three rows must lie fully inside the viewport, meaning none is clipped and
        // no scrolling is needed to see it.
        EXPECT_TRUE(viewport.contains(view->visualRect(index)))
            << index.data().toString().toStdString() << " " << rectText(view->visualRect(index))
            << " in " << rectText(viewport);
    }
    // The popup is closed so it does not remain the active popup after the test.
    QApplication::activePopupWidget()->close();
}

TEST(LessonEditor, ALongServiceListStaysInsideTheWindowAndFilters)
{
    TutorWorkspace::Data data = singleService();
    // The 48 added services are fixed-price at 1000 + i. Together with Math there are far more
    // items than fit, and anna has no terms, so nothing is chosen beforehand.
    for (int i = 1; i <= 48; ++i) {
        const QByteArray id = "service-" + QByteArray::number(i);
        const QByteArray name = "Услуга " + QByteArray::number(i);
        data.services.append(
            service(id.constData(), name.constData(), LessonPricingMode::fixed, 1000 + i));
    }
    Editor editor(std::move(data));
    QAbstractItemView *view = openList(editor.find<QWidget>(s("lesson-service")));
    ASSERT_NE(view, nullptr);
    QWidget *popup = QApplication::activePopupWidget();
    // The popup is expected to be clamped inside the dialog's frame, whatever the length of the
    // list.
    EXPECT_TRUE(editor.dialog->geometry().contains(popup->geometry()))
        << "popup " << rectText(popup->geometry()) << ", window "
        << rectText(editor.dialog->geometry());

    // The popup has its own filter line edit, which has focus as soon as the popup opens.
    auto *filter = popup->findChild<QLineEdit *>();
    ASSERT_NE(filter, nullptr);
    EXPECT_TRUE(filter->hasFocus());
    // The filter matches a substring, so "уга 47" narrows the list to service 47. Return picks it
    // and closes the popup, and that service's fixed price 1000 + 47 = 1047 is filled in.
    test::typeText(filter, s("уга 47"));
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(editor.text("lesson-price"), s("1047"));
}

TEST(LessonEditor, ChoicesAreNamedByTheirLabels)
{
    Editor editor(singleService());
    const struct
    {
        const char *name;
        const char *label;
        const char *value;
    } cases[] = {
        {"lesson-service", "Предмет или услуга", "Математика"},
        {"lesson-discount-choice", "Скидка", "По умолчанию"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Screen readers see each custom choice as a combo box named by its visible label, with
        // the chosen item as its value.
        QAccessibleInterface *control =
            QAccessible::queryAccessibleInterface(editor.find<QWidget>(s(c.name)));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->role(), QAccessible::ComboBox);
        EXPECT_EQ(control->text(QAccessible::Name), s(c.label));
        EXPECT_EQ(control->text(QAccessible::Value), s(c.value));
    }
}

// Picks a date in the calendar that the date button opens, with the mouse.
void pickDate(Editor &editor, QDate date)
{
    // The date button opens a DatePicker as the active popup. Its day buttons are named by ISO
    // date, and clicking one closes the popup. Assertion failures here return from this helper
    // only.
    editor.click("lesson-date");
    auto *picker = qobject_cast<DatePicker *>(QApplication::activePopupWidget());
    ASSERT_NE(picker, nullptr);
    auto *day = picker->findChild<QAbstractButton *>(QStringLiteral("date-picker-day-")
                                                     + date.toString(Qt::ISODate));
    ASSERT_NE(day, nullptr);
    QTest::mouseClick(day, Qt::LeftButton);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Besides Boris's lesson on the 15th, a second one at 10:00 on the 18th lets the conflict come
// back after a date change.
TEST(LessonEditor, PickingADateMovesTheLessonAndChecksItsDay)
{
    TutorWorkspace::Data data = busyDay();
    data.lessons.append(lesson("l2", "boris", at(lessonDay.addDays(3), 10, 0), 60));
    Editor editor(std::move(data), at(lessonDay, 10, 30));
    editor.click("lesson-save"); // acknowledges the conflict of the 15th
    ASSERT_EQ(editor.button("lesson-save")->text(), s("Все равно создать"));

    // On the 16th nothing is booked, so the conflict disappears. The button's accessible name also
    // carries the new date.
    pickDate(editor, lessonDay.addDays(1));
    EXPECT_EQ(editor.button("lesson-date")->text(), s("16.03.2024"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(editor.button("lesson-date"))
                  ->text(QAccessible::Name),
              s("Дата: 16.03.2024"));
    EXPECT_FALSE(editor.conflictsShown());
    // The new day has its own conflict, so the earlier acknowledgement no longer counts and the
    // caption returns to plain creation.
    pickDate(editor, lessonDay.addDays(3));
    EXPECT_TRUE(editor.conflictsShown());
    EXPECT_EQ(editor.button("lesson-save")->text(), s("Создать занятие"));
    editor.click("lesson-save");
    editor.click("lesson-save");
    ASSERT_EQ(editor.saved.size(), 1);
    // The time of day, 10:30, is kept across both date changes; only the date moves.
    EXPECT_EQ(editor.saved[0].startsAt, localDateTime(lessonDay.addDays(3), QTime(10, 30)));
}

// With the only active service archived, the editor shows the catalogue card instead of the
// service choice, saving stays disabled and the price is 0.
TEST(LessonEditor, WithoutServicesTheCatalogueCardShowsAndSavingIsOff)
{
    TutorWorkspace::Data data = singleService();
    data.services[0].isArchived = true;
    // createService is supplied but is not called in this test.
    Editor editor(std::move(data), at(lessonDay, 0, 0), s("anna"), [](LessonEditorInputs &inputs) {
        inputs.createService = [](const TeachingServiceDraft &) {
            return std::pair(QString(), std::shared_ptr<const TutorWorkspace>());
        };
    });
    EXPECT_TRUE(editor.find<QWidget>(s("lesson-no-services"))->isVisible());
    EXPECT_TRUE(editor.shows(s("Сначала добавьте услугу и цену")));
    EXPECT_FALSE(editor.select("lesson-service")->isVisible());
    EXPECT_FALSE(editor.button("lesson-save")->isEnabled());
    // A hand-typed price does not enable saving while there is no service to save with.
    EXPECT_EQ(editor.text("lesson-price"), s("0"));

    // Typing a price by hand changes nothing about it.
    editor.type("lesson-price", s("1000"));
    EXPECT_FALSE(editor.button("lesson-save")->isEnabled());
    EXPECT_EQ(editor.button("lesson-add-service")->text(), s("Добавить услугу"));
}

// A new user's first lesson: the service form opens over the editor, and the service made there
// is the lesson's service at once, with its duration and price.
TEST(LessonEditor, AServiceMadeFromTheEditorIsChosenInIt)
{
    // The starting catalogue has students but no services at all.
    TutorWorkspace::Data data = singleService();
    data.services.clear();
    QList<TeachingServiceDraft> drafts;
    Editor editor(data, at(lessonDay, 10, 0), s("anna"), [&](LessonEditorInputs &inputs) {
        // The original data is copied into the callback, so the returned workspace keeps the
        // students and adds the new service. The returned id must match the added service so the
        // editor can select it, and each draft is recorded to check what the form sent.
        inputs.createService = [&drafts, data](const TeachingServiceDraft &draft) {
            drafts.append(draft);
            TutorWorkspace::Data stored = data;
            stored.services.append(service("physics", "Физика", draft.priceRule.mode,
                                           draft.priceRule.amount, draft.defaultDurationMinutes));
            return std::pair(s("physics"), std::make_shared<const TutorWorkspace>(stored));
        };
    });
    ASSERT_TRUE(editor.find<QWidget>(s("lesson-no-services"))->isVisible());
    editor.click("lesson-add-service");

    ServiceEditorDialog *form = nullptr;
    // The service form opens as its own top-level window, so the test polls all top-level widgets
    // until a visible ServiceEditorDialog appears or the wait times out.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<ServiceEditorDialog *>(window);
                dialog && dialog->isVisible())
                form = dialog;
        }
        return form != nullptr;
    }));
    test::typeText(form->findChild<QLineEdit *>(s("service-name")), s("Физика"));
    QLineEdit *duration = form->findChild<QLineEdit *>(s("service-duration"));
    // The duration field is prefilled, so selecting it first makes the typed 90 replace the old
    // value.
    duration->selectAll();
    test::typeText(duration, s("90"));
    test::typeText(form->findChild<QLineEdit *>(s("service-amount")), s("2500"));
    QTest::mouseClick(form->findChild<QPushButton *>(s("service-save")), Qt::LeftButton);

    // The service choice becoming visible marks the switch from the catalogue card to the new
    // workspace.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.select("lesson-service")->isVisible(); }));
    ASSERT_EQ(drafts.size(), 1);
    EXPECT_EQ(drafts[0].name, s("Физика"));
    EXPECT_FALSE(editor.find<QWidget>(s("lesson-no-services"))->isVisible());
    // The new service is chosen, and its 90 minutes and fixed 2500 are filled in.
    EXPECT_EQ(editor.select("lesson-service")->currentText(), s("Физика"));
    EXPECT_EQ(editor.text("lesson-duration"), s("90"));
    EXPECT_EQ(editor.text("lesson-price"), s("2500"));
    EXPECT_TRUE(editor.button("lesson-save")->isEnabled());
}

// The student field holds keyboard focus as soon as the dialog opens.
TEST(LessonEditor, TheKeyboardStartsInTheStudentField)
{
    Editor editor(singleService());
    EXPECT_EQ(editor.dialog->focusWidget(), editor.edit("lesson-student"));
}

TEST(LessonEditor, ServicesAvailableHideTheCatalogueCard)
{
    Editor editor(singleService());
    EXPECT_FALSE(editor.find<QWidget>(s("lesson-no-services"))->isVisible());
    EXPECT_TRUE(editor.button("lesson-save")->isEnabled());
}

// Boris has no terms in this data, so hourly Math applies: 90 minutes gives 3000 before the price
// is typed over.
TEST(LessonEditor, SavesTheLessonAsEntered)
{
    Editor editor(singleService(), at(lessonDay, 0, 0), s("boris"));
    // The surrounding spaces are accepted, and the topic's spaces are trimmed on save as well.
    editor.type("lesson-time", s(" 14:30 "));
    editor.type("lesson-duration", s("90"));
    ASSERT_EQ(editor.text("lesson-price"), s("3000"));
    editor.type("lesson-price", s("2800"));
    editor.type("lesson-topic", s("  Дроби и проценты  "));
    editor.click("lesson-save");

    ASSERT_EQ(editor.saved.size(), 1);
    const NewLesson &saved = editor.saved[0];
    EXPECT_EQ(saved.studentId, s("boris"));
    EXPECT_EQ(saved.startsAt, localDateTime(lessonDay, QTime(14, 30)));
    // The start is saved in local time on the chosen day.
    EXPECT_EQ(saved.startsAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(saved.startsAt.date(), lessonDay);
    EXPECT_EQ(saved.startsAt.time(), QTime(14, 30));
    EXPECT_EQ(saved.durationMinutes, 90);
    EXPECT_EQ(saved.topic, s("Дроби и проценты"));
    EXPECT_EQ(saved.price, 2800);
    EXPECT_EQ(editor.dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(editor.dialog->isVisible());
}

// The rouble discount gives 2000 − 250 = 1750. That computed price is saved, along with the
// default 60 minutes and an empty topic.
TEST(LessonEditor, SavesTheComputedPriceAfterADiscount)
{
    Editor editor(singleService(), at(lessonDay, 9, 15));
    // Index 2 is the rouble kind.
    editor.select("lesson-discount-choice")->setCurrentIndex(2);
    editor.type("lesson-discount", s("250"));
    editor.click("lesson-save");
    ASSERT_EQ(editor.saved.size(), 1);
    EXPECT_EQ(editor.saved[0].price, 1750);
    EXPECT_EQ(editor.saved[0].durationMinutes, 60);
    EXPECT_EQ(editor.saved[0].topic, QString());
    EXPECT_EQ(editor.saved[0].startsAt, localDateTime(lessonDay, QTime(9, 15)));
}

TEST(LessonEditor, ButtonsWaitWhileSaving)
{
    Editor editor(singleService());
    bool checked = false;
    // This runs inside addLesson, so it sees the buttons exactly as they are during the save:
    // disabled, with the in-progress caption.
    editor.duringSave = [&] {
        EXPECT_EQ(editor.button("lesson-save")->text(), s("Сохраняем..."));
        EXPECT_FALSE(editor.button("lesson-save")->isEnabled());
        EXPECT_FALSE(editor.button("lesson-cancel")->isEnabled());
        EXPECT_FALSE(editor.find<QToolButton>(s("lesson-close"))->isEnabled());
        checked = true;
    };
    editor.click("lesson-save");
    EXPECT_TRUE(checked);
    EXPECT_EQ(editor.saved.size(), 1);
}

// Each case makes one field invalid. Save must do nothing and show an error on that field only.
// "7:5" is rejected because the minutes need two digits, while "9:30" passes elsewhere, and
// durations and prices must be non-negative whole numbers, with a duration also above zero.
TEST(LessonEditor, InvalidInputIsNamedAndNothingIsSaved)
{
    const struct
    {
        const char *field; // typed into, or empty
        const char *value;
        const char *message;
    } cases[] = {
        {"lesson-time", "25:00", "Введите ЧЧ:ММ"},
        {"lesson-time", "10.30", "Введите ЧЧ:ММ"},
        {"lesson-time", "", "Введите ЧЧ:ММ"},
        {"lesson-time", "7:5", "Введите ЧЧ:ММ"},
        {"lesson-duration", "0", "Введите минуты"},
        {"lesson-duration", "", "Введите минуты"},
        {"lesson-duration", "1.5", "Введите минуты"},
        {"lesson-duration", "-30", "Введите минуты"},
        {"lesson-price", "", "Введите стоимость"},
        {"lesson-price", "-1", "Введите стоимость"},
        {"lesson-price", "много", "Введите стоимость"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        Editor editor(singleService());
        editor.type(c.field, s(c.value));
        editor.click("lesson-save");
        EXPECT_TRUE(editor.saved.isEmpty());
        EXPECT_TRUE(editor.dialog->isVisible());
        EXPECT_EQ(editor.fieldError(c.field), s(c.message));
        // Other fields still hold valid defaults, so they must show no error.
        for (const char *other : {"lesson-time", "lesson-duration", "lesson-price"}) {
            if (qstrcmp(other, c.field) != 0) {
                EXPECT_EQ(editor.fieldError(other), QString()) << other;
            }
        }
    }
}

TEST(LessonEditor, MissingStudentOrServiceIsNamed)
{
    {
        // With no student and one service chosen automatically, only the student message appears.
        Editor editor(singleService(), at(lessonDay, 0, 0), std::nullopt);
        editor.click("lesson-save");
        EXPECT_TRUE(editor.saved.isEmpty());
        EXPECT_TRUE(editor.shows(s("Выберите ученика или создайте нового")));
        EXPECT_FALSE(editor.shows(s("Выберите предмет или услугу")));
    }
    {
        // Anna in the catalogue has no service chosen, so only the service message appears.
        Editor editor(catalogue(), at(lessonDay, 0, 0), s("anna"));
        editor.click("lesson-save");
        EXPECT_TRUE(editor.saved.isEmpty());
        EXPECT_TRUE(editor.shows(s("Выберите предмет или услугу")));
        EXPECT_FALSE(editor.shows(s("Выберите ученика или создайте нового")));
        // Choosing a service clears the message and the next press saves.
        editor.select("lesson-service")->setCurrentIndex(0);
        EXPECT_FALSE(editor.shows(s("Выберите предмет или услугу")));
        editor.click("lesson-save");
        EXPECT_EQ(editor.saved.size(), 1);
    }
    {
        // An archived student is not offered, not even as the initial one.
        Editor editor(catalogue(), at(lessonDay, 0, 0), s("gone"));
        // The archived initial student is ignored, and the student field starts empty.
        EXPECT_EQ(editor.text("lesson-student"), QString());
        editor.click("lesson-save");
        EXPECT_TRUE(editor.shows(s("Выберите ученика или создайте нового")));
    }
}

// Errors from one press are cleared field by field as each field is corrected, with no second
// press needed. The final 45 minutes on hourly Math save at 1500.
TEST(LessonEditor, ErrorsFollowTheCorrections)
{
    Editor editor(singleService());
    editor.type("lesson-time", s("99:99"));
    editor.type("lesson-duration", s(""));
    editor.click("lesson-save");
    ASSERT_EQ(editor.fieldError("lesson-time"), s("Введите ЧЧ:ММ"));
    ASSERT_EQ(editor.fieldError("lesson-duration"), s("Введите минуты"));
    editor.type("lesson-time", s("9:30"));
    EXPECT_EQ(editor.fieldError("lesson-time"), QString());
    EXPECT_EQ(editor.fieldError("lesson-duration"), s("Введите минуты"));
    editor.type("lesson-duration", s("45"));
    EXPECT_EQ(editor.fieldError("lesson-duration"), QString());
    editor.click("lesson-save");
    ASSERT_EQ(editor.saved.size(), 1);
    EXPECT_EQ(editor.saved[0].durationMinutes, 45);
    EXPECT_EQ(editor.saved[0].price, 1500);
}

TEST(LessonEditor, TypingOverTheStudentDropsTheChoice)
{
    Editor editor(singleService(), at(lessonDay, 0, 0), s("anna"));
    // Typing into the field after a student was chosen drops that choice, so saving reports a
    // missing student.
    test::typeText(editor.edit("lesson-student"), s("x"));
    editor.click("lesson-save");
    EXPECT_TRUE(editor.saved.isEmpty());
    EXPECT_TRUE(editor.shows(s("Выберите ученика или создайте нового")));
}

// Chooses the first suggestion offered for `query`.
void chooseStudent(Editor &editor, const QString &query)
{
    editor.type("lesson-student", query);
    // The suggestion list appears only after the query is typed, so posted events are flushed
    // first.
    settle();
    auto *list = editor.find<QListWidget>(s("lesson-student-suggestions"));
    ASSERT_TRUE(list->isVisible());
    ASSERT_GT(list->count(), 0);
    // The click lands on the centre of the first suggestion, through the list's viewport.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
}

TEST(LessonEditor, ChoosingAStudentAppliesTheirTerms)
{
    Editor editor(catalogue(), at(lessonDay, 0, 0), s("anna"));
    ASSERT_EQ(editor.select("lesson-service")->currentIndex(), -1);
    // A 10% discount is set first, to show that choosing a student replaces it with that student's
    // default.
    editor.select("lesson-discount-choice")->setCurrentIndex(1);
    editor.type("lesson-discount", s("10"));

    // Choosing Boris applies his English terms: that item, the default discount, 45 minutes and
    // his fixed 1500.
    chooseStudent(editor, s("Петров"));
    EXPECT_EQ(editor.text("lesson-student"), s("Петров Борис"));
    EXPECT_EQ(editor.select("lesson-service")->currentText(),
              s("Английский · Индивидуальные условия"));
    EXPECT_EQ(editor.select("lesson-discount-choice")->currentIndex(), 0);
    EXPECT_EQ(editor.text("lesson-duration"), s("45"));
    EXPECT_EQ(editor.text("lesson-price"), s("1500"));

    // A student found by the name of a service of theirs.
    chooseStudent(editor, s("английский"));
    EXPECT_EQ(editor.text("lesson-student"), s("Петров Борис"));
    editor.click("lesson-save");
    ASSERT_EQ(editor.saved.size(), 1);
    EXPECT_EQ(editor.saved[0].studentId, s("boris"));
    EXPECT_EQ(editor.saved[0].price, 1500);
}

TEST(LessonEditor, FailingSaveKeepsTheDialogOpenWithTheMessage)
{
    Editor editor(singleService(), at(lessonDay, 0, 0), s("anna"));
    // The thrown StateError text is expected back verbatim in the save error label.
    editor.failure = s("Ученик не найден");
    editor.type("lesson-topic", s("Степени"));
    editor.type("lesson-price", s("2100"));
    editor.click("lesson-save");

    EXPECT_TRUE(editor.saved.isEmpty());
    EXPECT_TRUE(editor.dialog->isVisible());
    // After the failure, the buttons are usable again, the caption is restored and every entered
    // value is kept.
    auto *error = editor.find<QLabel>(s("lesson-save-error"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), s("Ученик не найден"));
    EXPECT_TRUE(editor.button("lesson-save")->isEnabled());
    EXPECT_EQ(editor.button("lesson-save")->text(), s("Создать занятие"));
    EXPECT_TRUE(editor.button("lesson-cancel")->isEnabled());
    EXPECT_TRUE(editor.find<QToolButton>(s("lesson-close"))->isEnabled());
    EXPECT_EQ(editor.text("lesson-topic"), s("Степени"));
    EXPECT_EQ(editor.text("lesson-price"), s("2100"));
    EXPECT_EQ(editor.text("lesson-student"), s("Иванова Анна"));

    // Retrying without the failure saves the hand-typed 2100, hides the error and closes the
    // dialog.
    editor.failure.reset();
    editor.click("lesson-save");
    ASSERT_EQ(editor.saved.size(), 1);
    EXPECT_EQ(editor.saved[0].price, 2100);
    EXPECT_FALSE(error->isVisible());
    EXPECT_FALSE(editor.dialog->isVisible());
}

// Both the cancel button and the close tool button reject the dialog without calling addLesson.
TEST(LessonEditor, CancelAndCloseSaveNothing)
{
    for (const char *name : {"lesson-cancel", "lesson-close"}) {
        SCOPED_TRACE(name);
        Editor editor(singleService());
        QTest::mouseClick(editor.find<QAbstractButton>(s(name)), Qt::LeftButton);
        EXPECT_FALSE(editor.dialog->isVisible());
        EXPECT_EQ(editor.dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(editor.saved.isEmpty());
    }
}

// The quick student dialog once it is on screen.
QuickStudentDialog *quickStudentDialog()
{
    // Polls top-level windows until a visible quick student dialog appears. On timeout it records
    // a non-fatal failure and returns nullptr, which callers assert on.
    QuickStudentDialog *found = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QuickStudentDialog *>(window);
                dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    EXPECT_TRUE(shown);
    return found;
}

// Shared between a test and its createStudent callback: every draft received, and whether the call
// should throw.
struct StudentCreation
{
    QList<QuickStudentDraft> drafts;
    bool fail = false;
};

std::function<void(LessonEditorInputs &)> creatingStudents(StudentCreation &creation)
{
    // The callbacks hold creation by reference, so it must outlive the editor. Each test declares
    // it before the Editor, so it is destroyed later. On success the new student's id is always
    // "new-student".
    return [&creation](LessonEditorInputs &inputs) {
        inputs.createStudent = [&creation](const QuickStudentDraft &draft) {
            creation.drafts.append(draft);
            if (creation.fail)
                throw StateError(s("База данных недоступна"));
            return s("new-student");
        };
    };
}

TEST(LessonEditor, CreatesAStudentFromTheTypedName)
{
    StudentCreation creation;
    Editor editor(singleService(), at(lessonDay, 16, 0), std::nullopt, creatingStudents(creation));
    // The typed name is split into first and last name for the quick dialog, and the create button
    // quotes it.
    editor.type("lesson-student", s("Иван Смирнов"));
    auto *create = editor.button("lesson-student-create");
    ASSERT_TRUE(create->isVisible());
    EXPECT_EQ(create->text(), s("Создать ученика «Иван Смирнов»"));
    editor.click("lesson-student-create");

    QuickStudentDialog *quick = quickStudentDialog();
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->findChild<QLineEdit *>(s("quick-first-name"))->text(), s("Иван"));
    EXPECT_EQ(quick->findChild<QLineEdit *>(s("quick-last-name"))->text(), s("Смирнов"));
    test::typeText(quick->findChild<QLineEdit *>(s("quick-contact")), s("+7 900 000-00-00"));
    QTest::mouseClick(quick->findChild<QPushButton *>(s("quick-create")), Qt::LeftButton);

    // The draft arrives through the quick dialog's create button, so the test waits for the
    // callback to run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !creation.drafts.isEmpty(); }));
    EXPECT_EQ(creation.drafts[0].displayName(), s("Смирнов Иван"));
    EXPECT_EQ(creation.drafts[0].contact, s("+7 900 000-00-00"));
    // After creation the field shows the new student's display name, last name first, and stays
    // editable. The single service is chosen for them.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return editor.text("lesson-student") == s("Смирнов Иван"); }));
    EXPECT_FALSE(editor.edit("lesson-student")->isReadOnly());
    EXPECT_EQ(editor.select("lesson-service")->currentText(), s("Математика"));
    EXPECT_EQ(editor.text("lesson-price"), s("2000"));

    editor.click("lesson-save");
    ASSERT_EQ(editor.saved.size(), 1);
    EXPECT_EQ(editor.saved[0].studentId, s("new-student"));
    EXPECT_EQ(editor.saved[0].startsAt, localDateTime(lessonDay, QTime(16, 0)));
}

TEST(LessonEditor, CreatedStudentKeepsAServiceAlreadyChosen)
{
    StudentCreation creation;
    Editor editor(catalogue(), at(lessonDay, 0, 0), std::nullopt, creatingStudents(creation));
    // A service and a custom duration are chosen before the student exists.
    editor.select("lesson-service")
        ->setCurrentIndex(0); // Английский, 45 minutes, 1800 ₽
    editor.type("lesson-duration", s("50"));
    editor.type("lesson-student", s("Ольга"));
    editor.click("lesson-student-create");
    QuickStudentDialog *quick = quickStudentDialog();
    ASSERT_NE(quick, nullptr);
    QTest::mouseClick(quick->findChild<QPushButton *>(s("quick-create")), Qt::LeftButton);
    // The typed name already reads "Ольга": wait for the student itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !creation.drafts.isEmpty(); }));
    // A new student without terms keeps the earlier service choice and the typed 50 minutes.
    EXPECT_EQ(editor.text("lesson-student"), s("Ольга"));
    EXPECT_EQ(editor.select("lesson-service")->currentText(), s("Английский"));
    EXPECT_EQ(editor.text("lesson-duration"), s("50"));
    editor.click("lesson-save");
    ASSERT_EQ(editor.saved.size(), 1);
    EXPECT_EQ(editor.saved[0].studentId, s("new-student"));
}

TEST(LessonEditor, FailedStudentCreationShowsASnack)
{
    StudentCreation creation;
    creation.fail = true;
    Editor editor(singleService(), at(lessonDay, 0, 0), std::nullopt, creatingStudents(creation));
    editor.type("lesson-student", s("Маша"));
    editor.click("lesson-student-create");
    QuickStudentDialog *quick = quickStudentDialog();
    ASSERT_NE(quick, nullptr);
    QTest::mouseClick(quick->findChild<QPushButton *>(s("quick-create")), Qt::LeftButton);

    // A thrown createStudent shows a snack bar on the editor, and no student becomes chosen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(editor.dialog.get()) != nullptr; }));
    EXPECT_EQ(SnackBar::current(editor.dialog.get())->text(), s("Не удалось создать ученика"));
    EXPECT_EQ(creation.drafts.size(), 1);
    EXPECT_FALSE(editor.edit("lesson-student")->isReadOnly());
    EXPECT_TRUE(editor.dialog->isVisible());
    editor.click("lesson-save");
    EXPECT_TRUE(editor.saved.isEmpty());
    EXPECT_TRUE(editor.shows(s("Выберите ученика или создайте нового")));
}

TEST(LessonEditor, ClosedQuickStudentDialogCreatesNobody)
{
    StudentCreation creation;
    Editor editor(singleService(), at(lessonDay, 0, 0), std::nullopt, creatingStudents(creation));
    editor.type("lesson-student", s("Маша"));
    editor.click("lesson-student-create");
    QuickStudentDialog *quick = quickStudentDialog();
    ASSERT_NE(quick, nullptr);
    // QPointer turns null once the cancelled dialog is deleted, which is what the wait below
    // detects.
    QPointer<QuickStudentDialog> guard(quick);
    QTest::mouseClick(quick->findChild<QPushButton *>(s("quick-cancel")), Qt::LeftButton);
    // Cancelling deletes the quick dialog without calling createStudent, and the typed name stays
    // in the field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }));
    EXPECT_TRUE(creation.drafts.isEmpty());
    EXPECT_EQ(editor.text("lesson-student"), s("Маша"));
}

// Without a createStudent operation, the create button stays hidden even with a name typed.
TEST(LessonEditor, NoCreateActionWithoutTheOperation)
{
    Editor editor(singleService(), at(lessonDay, 0, 0), std::nullopt);
    editor.type("lesson-student", s("Маша"));
    EXPECT_FALSE(editor.button("lesson-student-create")->isVisible());
}

TEST(LessonEditor, TheFormScrollsOnlyWhenItDoesNotFit)
{
    // The sizes of the fields as the program has them.
    Theme::loadFonts();
    // The real fonts and theme are loaded so the form's row heights match the program's and the
    // fit checks are meaningful.
    Theme::apply(*qobject_cast<QApplication *>(QCoreApplication::instance()), ThemeMode::light);
    const struct
    {
        const char *name;
        TutorWorkspace::Data data;
        QSize size;
        bool scrolls;
    } cases[] = {
        {"services, tall window", singleService(), {1280, 820}, false},
        {"no services, tall window", TutorWorkspace::Data(), {1280, 820}, false},
        {"a short window", singleService(), {1280, 420}, true},
        {"a narrow window, the rows wrapped", singleService(), {420, 600}, true},
    };
    // Each case resizes the 900×800 editor built by the fixture. The scroll bar must show exactly
    // when the form cannot fit, including when a narrow width wraps rows and makes the form
    // taller.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor(c.data);
        editor.dialog->resize(c.size);
        settle();
        auto *scroll = editor.dialog->findChild<QScrollArea *>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.scrolls);
        // Nothing is cut off: the form is as tall as its rows need at its width.
        QWidget *body = scroll->widget();
        // The scrolled body must be at least as tall as it needs for its width, so no row is
        // clipped.
        EXPECT_GE(body->height(), body->heightForWidth(body->width()));
    }
}

// The dialog is opened through showLessonEditorDialog, the way the program does, rather than
// through the Editor fixture.
TEST(LessonEditor, FillsTheParentWindowAndCentresItsContent)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    QList<NewLesson> saved;
    LessonEditorInputs inputs;
    inputs.workspace = std::make_shared<const TutorWorkspace>(singleService());
    inputs.moment = at(lessonDay, 0, 0);
    inputs.initialStudentId = s("anna");
    inputs.addLesson = [&saved](const NewLesson &lesson) {
        saved.append(lesson);
    };
    // The returned coroutine task completes only when the dialog finishes, which the checks below
    // rely on.
    QCoro::Task<> task = showLessonEditorDialog(&window, std::move(inputs));

    QPointer<LessonEditorDialog> dialog = window.findChild<LessonEditorDialog *>();
    ASSERT_FALSE(dialog.isNull());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_TRUE(dialog->isModal());
    // The modal dialog covers the whole parent window.
    EXPECT_EQ(dialog->size(), window.size());

    auto *topic = dialog->findChild<QLineEdit *>(s("lesson-topic"))->parentWidget();
    settle();
    // At a 1000-pixel width the content column is 760 wide with at least 32 pixels to its left. At
    // 600 the margin is 16, and at 720 it is back to 32, so the narrow margin sets in somewhere
    // between those widths.
    EXPECT_EQ(topic->width(), 760);
    EXPECT_GE(topic->mapTo(dialog, QPoint()).x(), 32);

    dialog->resize(600, 700);
    settle();
    EXPECT_EQ(topic->mapTo(dialog, QPoint()).x(), 16);
    EXPECT_LE(topic->width(), 600 - 32);

    dialog->resize(720, 700);
    settle();
    EXPECT_EQ(topic->mapTo(dialog, QPoint()).x(), 32);

    // The task stays pending while the dialog is open and finishes after a successful save.
    EXPECT_FALSE(task.isReady());
    QTest::mouseClick(dialog->findChild<QPushButton *>(s("lesson-save")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return task.isReady(); }));
    EXPECT_EQ(saved.size(), 1);
    // Running pending deferred deletes shows that the dialog deleted itself once it had finished.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
} // namespace kalinor

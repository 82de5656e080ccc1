/*
 * Drives the student services editor through its real widgets over a controller and checks both
 * what the dialog hands to its save operation and what the store keeps afterwards. The fixture
 * opens the editor with showStudentServicesEditor and a save callback. That callback first records
 * a SaveCall with the drafts, the enabled state of the buttons and whether the save icon changed,
 * then forwards the drafts to controller->saveStudentServices. Controls are found by object names
 * built from "service-", the service id and a suffix, inside the one visible editor frame. open
 * must come before dialog(), part and the helpers built on them, because they dereference the
 * frame; each test ends by finishing the returned task with waitForTask once the dialog has
 * closed.
 */
#include "ui/students/student_services_editor.h"

#include "domain/lesson_series.h"
#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/store_fixture.h"
#include "ui/kit/dialog_frame.h"
#include "ui/schedule/add_lesson.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <optional>
#include <string>

namespace kalinor::test {
namespace {

// The caption shown above a line edit of a text field.
QString captionOf(const QLineEdit *edit)
{
    // Looks only among the labels under the edit's parent widget, and the first label whose buddy
    // is this edit gives the caption.
    for (const QLabel *label : edit->parentWidget()->findChildren<QLabel *>()) {
        if (label->buddy() == edit)
            return label->text();
    }
    // A marker returned when no label names the edit, so a comparison with an expected caption
    // fails with a readable value.
    return QStringLiteral("<no caption>");
}

// What the save operation saw when the dialog called it.
struct SaveCall
{
    // The drafts exactly as the dialog passed them, before the controller stored or refused them.
    QList<StudentServiceDraft> drafts;
    // Enabled state of the save button at the moment of the call; false shows the dialog was busy
    // while the store worked.
    bool saveEnabled = true;
    bool closeEnabled = true;
    // True when the save button's icon cache key differs from the one captured right after
    // opening, meaning the icon was swapped during the save.
    bool iconChanged = false;
};

// Short aliases for the two pricing modes, used when creating services and comparing stored price
// rules.
const LessonPricingMode hourly = LessonPricingMode::hourly;
const LessonPricingMode fixed = LessonPricingMode::fixed;

// The services editor over a real controller on a temporary database, saving through
// saveStudentServices as the profile does.
class StudentServicesEditorTest : public DialogScreenTest
{
protected:
    // Creates a catalogue service with a length in minutes and a price rule of mode and amount,
    // and returns the new id; the name is UTF-8 source text.
    QString addService(const char *name, qint64 minutes, LessonPricingMode mode, qint64 amount)
    {
        return controller->createService({utf8(name), minutes, {mode, amount}});
    }

    // Adds a student made by studentNamed and returns the new id.
    QString addStudent(const char *name) { return controller->addStudent(studentNamed(name)); }

    // The student's rows, in the snapshot's order.
    QList<StudentService> termsOf(const QString &student) const
    {
        QList<StudentService> rows;
        // Reads the controller's current snapshot on each call, so the result reflects saves made
        // after the dialog was opened.
        for (const StudentService &row : controller->workspace()->studentServices()) {
            if (row.studentId == student)
                rows.append(row);
        }
        return rows;
    }

    // The student's row for one service, taken from the first match in snapshot order; nullopt
    // when the student does not take that service.
    std::optional<StudentService> termsOf(const QString &student, const QString &service) const
    {
        for (const StudentService &row : termsOf(student)) {
            if (row.serviceId == service)
                return row;
        }
        return std::nullopt;
    }

    // Starts the editor for the student and returns its task without waiting, so the test can work
    // the dialog while the task is pending.
    QCoro::Task<> open(const QString &student)
    {
        QCoro::Task<> task = showStudentServicesEditor(
            window.get(),
            [this, student](const QList<StudentServiceDraft> &drafts) {
                // Looked up inside the callback so the state recorded is the one at the moment of
                // saving, not at opening.
                const auto *save = child<QPushButton>(dialog(), "services-editor-save");
                calls.append({drafts, save->isEnabled(), dialog()->closeButton()->isEnabled(),
                              save->icon().cacheKey() != saveIconKey});
                // Saves synchronously through the controller; a refusal from the store leaves the
                // dialog open to show its error.
                controller->saveStudentServices(student, drafts);
            },
            student, controller->workspace());
        // Lets the dialog show and lay out before any widget is looked up.
        settle();
        // When no editor appeared, the baseline icon key is left as it was and the test's own null
        // check reports the failure.
        if (DialogFrame *frame = dialog())
            saveIconKey = child<QPushButton>(frame, "services-editor-save")->icon().cacheKey();
        return task;
    }

    DialogFrame *dialog() const
    {
        // Frames hidden by an earlier close are skipped, so after a successful save this returns
        // null, which tests use to check the dialog closed.
        for (auto *frame :
             window->findChildren<DialogFrame *>(QStringLiteral("student-services-editor"))) {
            if (frame->isVisible())
                return frame;
        }
        return nullptr;
    }

    template<typename T = QWidget> T *part(const QString &service, const char *suffix) const
    {
        // For example id "abc" with suffix "-price" gives "service-abc-price"; an empty suffix
        // names the service's card itself.
        const QString name = QStringLiteral("service-") + service + QLatin1StringView(suffix);
        auto *found = dialog()->findChild<T *>(name);
        // Records a non-fatal failure that prints the name looked for, then hands the null result
        // back to the caller.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }

    QAbstractButton *check(const QString &service) const
    {
        return part<QAbstractButton>(service, "-check");
    }
    QAbstractButton *individual(const QString &service) const
    {
        return part<QAbstractButton>(service, "-individual");
    }
    QLineEdit *price(const QString &service) const { return part<QLineEdit>(service, "-price"); }
    QLineEdit *discountValue(const QString &service) const
    {
        return part<QLineEdit>(service, "-discount-value");
    }
    // An option of the mode ("-mode") or of the discount ("-discount").
    QAbstractButton *option(const QString &service, const char *choice, const char *key) const
    {
        // The option is a child of the choice widget found through part, looked up by a key such
        // as "fixed", "percent" or "none".
        auto *found = part(service, choice)->findChild<QAbstractButton *>(QLatin1StringView(key));
        EXPECT_NE(found, nullptr) << key;
        return found;
    }
    QString termsLine(const QString &service) const
    {
        return part<QLabel>(service, "-terms")->text();
    }

    static void click(QWidget *widget)
    {
        // Clicks at the widget's centre with the left button.
        QTest::mouseClick(widget, Qt::LeftButton);
        // Processes the events the click caused so the next lookup sees the changed widgets.
        settle();
    }
    void save() const { click(child<QPushButton>(dialog(), "services-editor-save")); }
    QLabel *error() const { return child<QLabel>(dialog(), "services-editor-error"); }

    // Ticks the service and gives it an individual price and a discount as a user types them.
    void setTerms(const QString &service, const char *mode, const char *amount,
                  const char *discount, const char *value)
    {
        // Clicks only when needed, because clicking a ticked box would untick it and hide the
        // service's terms.
        if (!check(service)->isChecked())
            click(check(service));
        if (!individual(service)->isChecked())
            click(individual(service));
        // The mode is chosen before the price is typed, so the text goes into the price field as
        // labelled for that mode.
        click(option(service, "-mode", mode));
        retype(price(service), utf8(amount));
        click(option(service, "-discount", discount));
        // With "none" the value field is hidden, so nothing is typed into it.
        if (QByteArrayView(discount) != "none")
            retype(discountValue(service), utf8(value));
    }

    // Every save call seen since the fixture started; tests that loop over cases clear it for each
    // case.
    QList<SaveCall> calls;
    // Icon cache key of the save button captured in open, the baseline for SaveCall::iconChanged.
    qint64 saveIconKey = 0;
};

TEST_F(StudentServicesEditorTest, OpensWithTheStudentsTermsAndSavesThemUnchanged)
{
    const QString math = addService("Математика", 60, hourly, 1500);
    const QString english = addService("Английский", 45, fixed, 1800);
    const QString drawing = addService("Черчение", 45, fixed, 900);
    const QString physics = addService("Физика", 90, hourly, 2000);
    const QString anna = addStudent("Анна");
    // English gets only a percent discount over the catalogue price, physics an individual fixed
    // price and a fixed discount.
    controller->saveStudentServices(
        anna,
        {{anna, english, std::nullopt, LessonDiscount {LessonDiscountType::percent, 10}},
         {anna, physics, LessonPriceRule {fixed, 1700},
          LessonDiscount {LessonDiscountType::fixed, 200}}});
    // Drawing is archived and not taken, so it must get no card; physics is archived but taken, so
    // it must stay listed.
    controller->archiveService(drawing);
    controller->archiveService(physics);
    // Kept to show that saving without edits leaves the stored rows exactly as they were.
    const QList<StudentService> before = termsOf(anna);

    QCoro::Task<> task = open(anna);
    DialogFrame *form = dialog();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), utf8("Предметы и условия ученика"));
    QStringList texts;
    for (const QLabel *label : form->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(utf8("Выберите несколько услуг. Индивидуальную цену и постоянную "
                                    "скидку задавайте только там, где они отличаются.")));
    EXPECT_EQ(form->width(), 720);
    EXPECT_FALSE(error()->isVisible());

    // Every active service and the archived one Anna takes, in the catalogue's order (by name).
    QStringList cards;
    // Goes in the expected display order and keeps only services that have a card; drawing is
    // skipped because no widget carries its name.
    for (const QString &service : {english, math, drawing, physics}) {
        if (form->findChild<QWidget *>(QStringLiteral("service-") + service))
            cards.append(part(service, "")->accessibleName());
    }
    EXPECT_EQ(cards, QStringList({utf8("Английский"), utf8("Математика"), utf8("Физика")}));
    // An hourly service shows its rate per hour, a fixed one its price per lesson, and the
    // archived one its archive status in place of terms.
    EXPECT_EQ(termsLine(math), utf8("60 мин · 1 500 ₽/час"));
    EXPECT_EQ(termsLine(english), utf8("45 мин · 1 800 ₽ за занятие"));
    EXPECT_EQ(termsLine(physics), utf8("Услуга в архиве"));
    // Opening puts the keyboard on the first card's check box.
    EXPECT_EQ(form->focusWidget(), check(english));

    EXPECT_FALSE(check(math)->isChecked());
    // An unticked service hides its terms controls.
    EXPECT_FALSE(individual(math)->isVisible());

    EXPECT_TRUE(check(english)->isChecked());
    EXPECT_TRUE(individual(english)->isVisible());
    // English has no individual price, so its individual box is unticked and mode and price stay
    // hidden while its discount still shows.
    EXPECT_FALSE(individual(english)->isChecked());
    EXPECT_FALSE(part(english, "-mode")->isVisible());
    EXPECT_FALSE(price(english)->isVisible());
    EXPECT_TRUE(option(english, "-discount", "percent")->isChecked());
    EXPECT_EQ(captionOf(discountValue(english)), utf8("Скидка, %"));
    EXPECT_EQ(discountValue(english)->text(), QStringLiteral("10"));

    EXPECT_TRUE(check(physics)->isChecked());
    EXPECT_TRUE(individual(physics)->isChecked());
    EXPECT_TRUE(option(physics, "-mode", "fixed")->isChecked());
    EXPECT_EQ(captionOf(price(physics)), utf8("Цена занятия, ₽"));
    EXPECT_EQ(price(physics)->text(), QStringLiteral("1700"));
    EXPECT_TRUE(option(physics, "-discount", "fixed")->isChecked());
    EXPECT_EQ(captionOf(discountValue(physics)), utf8("Скидка, ₽"));
    EXPECT_EQ(discountValue(physics)->text(), QStringLiteral("200"));

    // Saving unchanged closes the dialog at once, makes one call with both drafts and leaves the
    // store as before.
    save();
    EXPECT_EQ(dialog(), nullptr);
    waitForTask(std::move(task));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].drafts.size(), 2);
    EXPECT_EQ(termsOf(anna), before);
}

TEST_F(StudentServicesEditorTest, NothingTickedSavesAnEmptyList)
{
    const QString math = addService("Математика", 60, hourly, 1500);
    const QString english = addService("Английский", 45, fixed, 1800);
    const QString physics = addService("Физика", 90, hourly, 2000);
    const QString anna = addStudent("Анна");

    QCoro::Task<> task = open(anna);
    ASSERT_NE(dialog(), nullptr);
    for (const QString &service : {math, english, physics})
        EXPECT_FALSE(check(service)->isChecked());
    // Saving with nothing ticked still calls the save operation, with an empty list of drafts.
    save();

    EXPECT_EQ(dialog(), nullptr);
    waitForTask(std::move(task));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].drafts.isEmpty());
    EXPECT_TRUE(termsOf(anna).isEmpty());
}

TEST_F(StudentServicesEditorTest, AnEmptyCatalogueSaysWhereToAddServices)
{
    const QString anna = addStudent("Анна");
    QCoro::Task<> task = open(anna);
    ASSERT_NE(dialog(), nullptr);
    // With an empty catalogue the hint label shows, and saving still closes with an empty list.
    auto *empty = child<QLabel>(dialog(), "services-editor-empty");
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), utf8("Сначала добавьте услуги в настройках"));
    save();
    waitForTask(std::move(task));
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].drafts.isEmpty());
}

TEST_F(StudentServicesEditorTest, UntickingAServiceWithLessonsIsRefusedAndEverythingStays)
{
    const QString algebra = addService("Алгебра", 60, hourly, 1800);
    const QString english = addService("Английский", 45, fixed, 1800);
    const QString anna = addStudent("Анна");
    controller->saveStudentServices(
        anna,
        {{anna, algebra, std::nullopt, std::nullopt}, {anna, english, std::nullopt, std::nullopt}});
    // A lesson series on algebra gives that service a lesson history, which the store refuses to
    // remove from the student.
    LessonSeriesDraft series;
    series.studentId = anna;
    series.serviceId = algebra;
    series.startsOn = QDate(2026, 12, 7);
    series.endsOn = QDate(2026, 12, 21);
    series.durationMinutes = 60;
    series.priceRule = {hourly, 1800};
    series.slots = {{1, 600}};
    controller->createLessonSeries(series);
    const QList<StudentService> before = termsOf(anna);

    QCoro::Task<> task = open(anna);
    ASSERT_NE(dialog(), nullptr);
    // Unticking algebra and changing English in the same edit shows that the refusal keeps every
    // other change as typed.
    click(check(algebra));
    setTerms(english, "fixed", "2500", "none", "");
    // The callback runs and the controller refuses; the dialog stays open and shows the error.
    save();

    ASSERT_NE(dialog(), nullptr);
    EXPECT_TRUE(error()->isVisible());
    EXPECT_EQ(error()->text(), utf8("Нельзя убрать услугу с историей занятий"));
    // The same text is exposed as the label's accessible description for screen readers.
    EXPECT_EQ(descriptionOf(error()), utf8("Нельзя убрать услугу с историей занятий"));
    EXPECT_EQ(termsOf(anna), before);
    // While the store worked the dialog was busy; now it is not, and nothing typed was lost.
    ASSERT_EQ(calls.size(), 1);
    // Recorded during the call: save and close were disabled and the save icon had been swapped
    // while the store worked.
    EXPECT_FALSE(calls[0].saveEnabled);
    EXPECT_FALSE(calls[0].closeEnabled);
    EXPECT_TRUE(calls[0].iconChanged);
    auto *saveButton = child<QPushButton>(dialog(), "services-editor-save");
    EXPECT_TRUE(saveButton->isEnabled());
    // After the refusal the save button is enabled again with its original icon.
    EXPECT_EQ(saveButton->icon().cacheKey(), saveIconKey);
    EXPECT_FALSE(check(algebra)->isChecked());
    EXPECT_TRUE(individual(english)->isChecked());
    EXPECT_EQ(price(english)->text(), QStringLiteral("2500"));

    // Keeping the service with its history lets the rest be saved.
    click(check(algebra));
    save();
    EXPECT_EQ(dialog(), nullptr);
    waitForTask(std::move(task));
    EXPECT_TRUE(termsOf(anna, algebra).has_value());
    ASSERT_TRUE(termsOf(anna, english).has_value());
    EXPECT_EQ(termsOf(anna, english)->priceRule, (LessonPriceRule {fixed, 2500}));
}

TEST_F(StudentServicesEditorTest, TypedNumbersAreCheckedBeforeAnythingIsSaved)
{
    struct Case
    {
        const char *price;
        const char *discount; // the option
        const char *value;
        const char *refusal; // null when accepted
        const char *refused; // the field the keyboard goes to
        std::optional<LessonDiscount> stored;
    };
    // A price of "0" is accepted, a negative or non-numeric price is refused, an empty or negative
    // discount is refused, and a 150 percent discount is accepted and stored as typed.
    const Case cases[] = {
        {"0", "none", "", nullptr, nullptr, std::nullopt},
        {"-100", "none", "", "Проверьте индивидуальную цену", "-price", std::nullopt},
        {"abc", "percent", "5", "Проверьте индивидуальную цену", "-price", std::nullopt},
        {"1500", "percent", "", "Проверьте размер скидки", "-discount-value", std::nullopt},
        {"1500", "fixed", "-5", "Проверьте размер скидки", "-discount-value", std::nullopt},
        {"1500", "percent", "150", nullptr, nullptr,
         LessonDiscount {LessonDiscountType::percent, 150}},
    };
    const QString math = addService("Математика", 60, hourly, 1500);
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.price) + " " + c.discount + " " + c.value);
        // A new student for each case, named by the price text, so every case starts with no terms
        // and its checks are not mixed up with another case.
        const QString student = addStudent(c.price);
        calls.clear();
        QCoro::Task<> task = open(student);
        ASSERT_NE(dialog(), nullptr);
        setTerms(math, "hourly", c.price, c.discount, c.value);
        save();
        if (c.refusal) {
            ASSERT_NE(dialog(), nullptr);
            EXPECT_EQ(error()->text(), utf8(c.refusal));
            EXPECT_TRUE(error()->isVisible());
            // A refusal comes from the dialog's own check before the callback, so no save call is
            // recorded.
            EXPECT_TRUE(calls.isEmpty());
            // The keyboard moves to the refused field, named by its suffix.
            EXPECT_EQ(QApplication::focusWidget(), part(math, c.refused));
            EXPECT_EQ(price(math)->text(), utf8(c.price));
            // Closing without saving leaves the student with no terms.
            click(dialog()->closeButton());
            waitForTask(std::move(task));
            EXPECT_TRUE(termsOf(student).isEmpty());
            continue;
        }
        EXPECT_EQ(dialog(), nullptr);
        waitForTask(std::move(task));
        const std::optional<StudentService> stored = termsOf(student, math);
        ASSERT_TRUE(stored.has_value());
        // The stored amount is the integer value of the typed text; for "0" it is 0.
        EXPECT_EQ(stored->priceRule, (LessonPriceRule {hourly, utf8(c.price).toLongLong()}));
        EXPECT_EQ(stored->discount, c.stored);
    }
}

TEST_F(StudentServicesEditorTest, TypedTermsSurviveSwitchingTheModeAndUnticking)
{
    const QString math = addService("Математика", 60, hourly, 1500);
    const QString anna = addStudent("Анна");
    QCoro::Task<> task = open(anna);
    ASSERT_NE(dialog(), nullptr);

    click(check(math));
    click(individual(math));
    EXPECT_TRUE(option(math, "-mode", "hourly")->isChecked());
    EXPECT_EQ(captionOf(price(math)), utf8("Ставка за час, ₽"));
    EXPECT_EQ(price(math)->accessibleName(), utf8("Ставка за час, ₽"));
    // Ticking an individual price fills in the service's own hourly rate of 1500.
    EXPECT_EQ(price(math)->text(), QStringLiteral("1500"));
    retype(price(math), QStringLiteral("2000"));
    // Switching the mode relabels the price field and keeps the typed 2000.
    click(option(math, "-mode", "fixed"));
    EXPECT_EQ(captionOf(price(math)), utf8("Цена занятия, ₽"));
    EXPECT_EQ(price(math)->accessibleName(), utf8("Цена занятия, ₽"));
    EXPECT_EQ(price(math)->text(), QStringLiteral("2000"));

    click(option(math, "-discount", "percent"));
    EXPECT_EQ(captionOf(discountValue(math)), utf8("Скидка, %"));
    typeText(discountValue(math), QStringLiteral("10"));
    click(option(math, "-discount", "fixed"));
    EXPECT_EQ(captionOf(discountValue(math)), utf8("Скидка, ₽"));
    EXPECT_EQ(discountValue(math)->text(), QStringLiteral("10"));
    // Choosing "none" hides the value field; choosing fixed again brings back the 10 typed
    // earlier.
    click(option(math, "-discount", "none"));
    EXPECT_FALSE(discountValue(math)->isVisible());
    click(option(math, "-discount", "fixed"));
    EXPECT_EQ(discountValue(math)->text(), QStringLiteral("10"));

    // Unticking hides the terms, and ticking again restores the mode, price and discount exactly
    // as they were typed.
    click(check(math));
    EXPECT_FALSE(individual(math)->isVisible());
    click(check(math));
    EXPECT_TRUE(individual(math)->isChecked());
    EXPECT_TRUE(option(math, "-mode", "fixed")->isChecked());
    EXPECT_EQ(price(math)->text(), QStringLiteral("2000"));
    EXPECT_TRUE(option(math, "-discount", "fixed")->isChecked());
    EXPECT_EQ(discountValue(math)->text(), QStringLiteral("10"));

    save();
    waitForTask(std::move(task));
    const std::optional<StudentService> stored = termsOf(anna, math);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->priceRule, (LessonPriceRule {fixed, 2000}));
    EXPECT_EQ(stored->discount, (LessonDiscount {LessonDiscountType::fixed, 10}));
}

TEST_F(StudentServicesEditorTest, AnArchivedServiceIsListedOnlyWhileTheStudentTakesIt)
{
    const QString math = addService("Математика", 60, hourly, 1500);
    const QString physics = addService("Физика", 90, hourly, 2000);
    const QString anna = addStudent("Анна");
    controller->saveStudentServices(anna, {{anna, physics, std::nullopt, std::nullopt}});
    controller->archiveService(physics);

    QCoro::Task<> task = open(anna);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(termsLine(physics), utf8("Услуга в архиве"));
    // Unticking the archived service that the student takes removes it from the student's terms
    // when saved.
    click(check(physics));
    save();
    waitForTask(std::move(task));
    EXPECT_TRUE(termsOf(anna).isEmpty());

    // On reopening, the archived service the student no longer takes has no card, while the active
    // one still has one.
    task = open(anna);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_NE(dialog()->findChild<QWidget *>(QStringLiteral("service-") + math), nullptr);
    EXPECT_EQ(dialog()->findChild<QWidget *>(QStringLiteral("service-") + physics), nullptr);
    click(dialog()->closeButton());
    waitForTask(std::move(task));
}

TEST_F(StudentServicesEditorTest, TheLessonEditorProposesTheTermsSavedHere)
{
    struct Case
    {
        const char *mode;
        const char *price;
        const char *discount;
        const char *value;
        const char *lessonPrice;
        const char *explanation;
    };
    // Fixed 1700 less a fixed 200 gives 1500; an hourly 1500 for a 60-minute lesson less 10% gives
    // 1350.
    const Case cases[] = {
        {"fixed", "1700", "fixed", "200", "1500", "1 700 ₽ − 200 ₽ = 1 500 ₽"},
        {"hourly", "1500", "percent", "10", "1350",
         "1 500 ₽/час × 60 минут − 10% = 1 350 ₽"},
    };
    // The catalogue price of 2000 differs from both cases, so the price the lesson dialog proposes
    // shows the student's saved terms take precedence.
    const QString math = addService("Математика", 60, hourly, 2000);
    addService("Английский", 45, fixed, 1800);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.explanation);
        const QString student = addStudent(c.price);
        QCoro::Task<> task = open(student);
        ASSERT_NE(dialog(), nullptr);
        setTerms(math, c.mode, c.price, c.discount, c.value);
        save();
        waitForTask(std::move(task));

        // Opens the add-lesson dialog for this student at a set time; its proposed price and
        // explanation must come from the terms saved above.
        showAddLessonDialog(window.get(), *controller, QDateTime(QDate(2026, 12, 18), QTime(15, 0)),
                            student);
        settle();
        EXPECT_EQ(edit(window.get(), "lesson-price")->text(), utf8(c.lessonPrice));
        EXPECT_EQ(child<QLabel>(window.get(), "lesson-price-explanation")->text(),
                  utf8(c.explanation));
        // Cancelling closes the lesson dialog before the next case opens another editor.
        click(child<QPushButton>(window.get(), "lesson-cancel"));
    }
}

TEST_F(StudentServicesEditorTest, TheKeyboardFollowsTheCardsAndScreenReadersHearTheirLabels)
{
    const QString math = addService("Математика", 60, hourly, 1500);
    const QString english = addService("Английский", 45, fixed, 1800);
    const QString anna = addStudent("Анна");
    QCoro::Task<> task = open(anna);
    ASSERT_NE(dialog(), nullptr);
    click(check(math));
    click(individual(math));
    // Choosing percent, then switching mode and discount type, rebuilds fields under new labels
    // before the walk checks their place.
    click(option(math, "-discount", "percent"));
    // The fields made again for another label keep their place in the keyboard's order.
    click(option(math, "-mode", "fixed"));
    click(option(math, "-discount", "fixed"));
    // The walk starts from the first card's check box.
    check(english)->setFocus();

    // Tab stops at the chosen option of a choice, as with radio buttons; the arrows move in it.
    QStringList chain;
    // Nine Tab presses; each step records the accessible name of the focused widget before moving
    // on.
    for (int i = 0; i < 9; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        chain.append(QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(chain,
              QStringList({utf8("Английский"), utf8("Математика"), utf8("Индивидуальная цена"),
                           utf8("За занятие"), utf8("Цена занятия, ₽"), utf8("Сумма"),
                           utf8("Скидка, ₽"), utf8("Сохранить предметы"), utf8("Закрыть")}))
        << chain.join(QLatin1Char('|')).toStdString();

    // The check box itself carries the service's terms line as its description for screen readers.
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(check(english));
    EXPECT_EQ(box->role(), QAccessible::CheckBox);
    EXPECT_EQ(box->text(QAccessible::Description),
              utf8("45 мин · 1 800 ₽ за занятие"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(individual(math))->role(),
              QAccessible::CheckBox);
    click(dialog()->closeButton());
    waitForTask(std::move(task));
}

TEST_F(StudentServicesEditorTest, TheDialogKeepsToItsSizeAndTheWindow)
{
    struct Case
    {
        int windowWidth;
        int width;
        int termsIndent; // where the terms of a ticked service start in its card
    };
    // At 1000 the dialog keeps its 720; at 700 and 360 it is 32 narrower than the window, and at
    // 360 the terms lose their indent.
    const Case cases[] = {{1000, 720, 44}, {700, 668, 44}, {360, 328, 0}};
    QString first;
    // Nine services make the list taller than the dialog, so the scroll bar gets a range.
    for (int i = 0; i < 9; ++i) {
        const QString id = addService(("Услуга " + std::to_string(i)).c_str(), 60, fixed, 1000 + i);
        // Keeps the id of the first service created.
        first = first.isEmpty() ? id : first;
    }
    const QString anna = addStudent("Анна");
    // Only the first service gets individual terms and a discount, so its card shows the
    // individual and discount controls measured below.
    controller->saveStudentServices(anna,
                                    {{anna, first, LessonPriceRule {fixed, 900},
                                      LessonDiscount {LessonDiscountType::percent, 5}}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowWidth);
        // The window is resized before opening, so the dialog takes its size from the new width.
        window->resize(c.windowWidth, 900);
        settle();
        QCoro::Task<> task = open(anna);
        ASSERT_NE(dialog(), nullptr);
        EXPECT_EQ(dialog()->width(), c.width);
        // The height stays 620 whatever the width.
        EXPECT_EQ(dialog()->height(), 620);
        auto *scroll = dialog()->findChild<QScrollArea *>();
        // A positive maximum shows the content overflows vertically and scrolls.
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
        // Nothing runs past the card's right edge, however narrow the window.
        QWidget *card = part(first, "");
        // The scrolled content is no wider than the viewport, so nothing spills sideways.
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width());
        for (QWidget *control : {part(first, "-individual"), part(first, "-discount")}) {
            // Each control's right edge stays inside the card, and its left edge sits at the
            // card's left margin plus the expected indent.
            EXPECT_LE(control->mapTo(card, QPoint(control->width(), 0)).x(), card->width());
            EXPECT_EQ(control->mapTo(card, QPoint(0, 0)).x(),
                      card->contentsMargins().left() + c.termsIndent);
        }
        click(dialog()->closeButton());
        waitForTask(std::move(task));
    }
}

} // namespace
} // namespace kalinor::test

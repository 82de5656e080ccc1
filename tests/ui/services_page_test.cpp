/*
 * Tests the services page, its cards and the editor dialog for a service, through their widgets.
 * ServicesPageTest builds a ServicesPage over a real controller on the test's database, opening it
 * after each test has stored its services, students and lessons; it finds widgets by object name
 * and reads back stored services, table dumps and the snack bar. ServiceEditorTest drives the
 * editor alone against a fixed in-memory list of three services, one of them archived, with no
 * store behind it. The cases cover card order and the folded archive, the archive header for
 * assistive technology, card texts and their layout by width, assignment counts, adding, editing,
 * closing without saving, archiving, refused writes, form validation, the pricing switch and tab
 * order.
 */
#include "domain/lesson_series.h"
#include "screen_fixture.h"
#include "store/blocking_wait.h"
#include "store/workspace_controller.h"
#include "support/no_notifications.h"
#include "support/store_fixture.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/services/service_archive_group.h"
#include "ui/services/service_card.h"
#include "ui/services/service_editor_dialog.h"
#include "ui/services/services_page.h"
#include "widget_input.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <tuple>

namespace kalinor::test {
namespace {

// Lets queued work (layouts, deferred deletes, resumed coroutines) run.
void settle()
{
    // Three rounds reach work queued by earlier work; deferred deletes go last so that widgets a
    // page rebuild dropped are gone before the next lookup.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The caption above the field of a line edit.
QString captionOf(QLineEdit *edit)
{
    // The caption is the label whose buddy is this edit, searched anywhere under the edit's
    // parent.
    for (const QLabel *label : edit->parentWidget()->findChildren<QLabel *>()) {
        if (label->buddy() == edit)
            return label->text();
    }
    // A placeholder that never equals a real caption, so a missing label shows up in the failure
    // message.
    return QStringLiteral("<no caption>");
}

// A draft as comparable values.
using DraftFields = std::tuple<QString, qint64, LessonPriceRule>;
std::optional<DraftFields> fields(const std::optional<TeachingServiceDraft> &draft)
{
    // No draft stays no draft, so a refused form compares equal to std::nullopt in the expected
    // table.
    if (!draft)
        return std::nullopt;
    // Name, default duration and price rule are copied into a tuple so whole drafts compare with
    // == in one expectation.
    return DraftFields {draft->name, draft->defaultDurationMinutes, draft->priceRule};
}

// Built in memory only, for the editor and card tests that have no store.
TeachingService service(const char *id, const char *name, bool archived = false)
{
    TeachingService result;
    result.id = QLatin1StringView(id);
    result.name = utf8(name);
    // The normalized name is filled the same way as for real services, so the editor's duplicate
    // check works on these entries.
    result.normalizedName = normalizeServiceName(result.name);
    result.defaultDurationMinutes = 60;
    // Every service made here costs 1800 per lesson and lasts 60 minutes unless changed.
    result.priceRule = {LessonPricingMode::fixed, 1800};
    result.isArchived = archived;
    return result;
}

class ServicesPageTest : public ScreenTest
{
protected:
    // Only the controller is opened; each test stores what it needs before calling openPage.
    void SetUp() override { openController(); }

    void TearDown() override
    {
        // The page goes before the controller, then its deferred deletes are flushed.
        page.reset();
        settle();
    }

    QString addService(const char *name, qint64 duration = 60,
                       LessonPriceRule rule = {LessonPricingMode::fixed, 1800})
    {
        return controller->createService({utf8(name), duration, rule});
    }

    QString addStudent(const char *name) { return controller->addStudent(studentNamed(name)); }

    // Looked up again on each call, so it reflects the workspace after the latest change; null
    // when the id is unknown.
    const TeachingService *stored(const QString &id) const
    {
        for (const TeachingService &service : controller->workspace()->services()) {
            if (service.id == id)
                return &service;
        }
        return nullptr;
    }

    ServicesPage &openPage(int width = 1000)
    {
        // Replaces any page opened earlier, as in the narrow-page test that opens one per width.
        page = std::make_unique<ServicesPage>(*controller);
        page->resize(width, 900);
        page->show();
        // EXPECT rather than ASSERT because the helper must return the page.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        settle();
        return *page;
    }

    template<typename T = QWidget> T *find(const QString &name) const
    {
        // Searches recursively; null when no widget has that name.
        return page->findChild<T *>(name);
    }

    QString text(const QString &name) const
    {
        const auto *label = find<QLabel>(name);
        // A placeholder text so a missing label fails the comparison with a readable value.
        return label ? label->text() : QStringLiteral("<missing>");
    }

    void click(const QString &name)
    {
        auto *button = find<QAbstractButton>(name);
        // The message names the button that was not found.
        ASSERT_NE(button, nullptr) << qPrintable(name);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }

    ServiceEditorDialog *openEditor() const
    {
        // Only a visible editor counts, so a dialog that closed but was not yet deleted is
        // ignored.
        for (ServiceEditorDialog *dialog : page->findChildren<ServiceEditorDialog *>()) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // The object names of the visible cards of `prefix`, top to bottom.
    QStringList visibleCards() const
    {
        QList<QWidget *> cards;
        // isVisibleTo leaves out cards inside the folded archive group, which are hidden relative
        // to the page.
        for (QWidget *widget : page->findChildren<QWidget *>()) {
            if (widget->objectName().startsWith(QStringLiteral("service-card-"))
                && widget->isVisibleTo(page.get()))
                cards.append(widget);
        }
        // Sorted by each card's top in page coordinates, i.e. the order a reader sees them.
        std::sort(cards.begin(), cards.end(), [this](QWidget *a, QWidget *b) {
            return a->mapTo(page.get(), QPoint()).y() < b->mapTo(page.get(), QPoint()).y();
        });
        QStringList names;
        for (const QWidget *card : cards)
            names.append(card->objectName());
        return names;
    }

    QString snack() const
    {
        const SnackBar *snack = SnackBar::current(page.get());
        // Empty when no snack bar is showing.
        return snack ? snack->text() : QString();
    }

    std::unique_ptr<ServicesPage> page;
};

TEST_F(ServicesPageTest, AnEmptyCatalogueShowsTheHeaderAndTheInvitation)
{
    openPage();
    EXPECT_EQ(text(QStringLiteral("page-title")), utf8("Услуги и цены"));
    const auto *add = find<QPushButton>(QStringLiteral("services-add"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), utf8("Добавить услугу"));
    EXPECT_EQ(add->property("variant").toString(), QStringLiteral("filled"));
    const auto *empty = find<QLabel>(QStringLiteral("services-empty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), utf8("Добавьте первый предмет или услугу"));
    // The invitation keeps a fixed height of 320.
    EXPECT_EQ(empty->height(), 320);
    // Without archived services there is no archive group at all.
    EXPECT_EQ(find(QStringLiteral("services-archive-group")), nullptr);
}

// Active services by name, then one folded group of the archived ones, also by name; an archived
// service has the chip in place of the buttons. With only archived services the catalogue is not
// empty.
TEST_F(ServicesPageTest, ActiveServicesByNameThenTheFoldedArchive)
{
    // Added out of alphabetical order, so the page has to sort them.
    const QString physics = addService("Физика");
    const QString english = addService("Английский язык");
    const QString math = addService("Математика");
    const QString biology = addService("Биология");
    const QString algebra = addService("Алгебра");
    controller->archiveService(biology);
    controller->archiveService(algebra);
    openPage();

    const auto card = [](const QString &id) {
        return QStringLiteral("service-card-") + id;
    };
    // Active services come in Cyrillic alphabetical order; the archived ones are hidden while the
    // group is folded.
    EXPECT_EQ(visibleCards(), QStringList({card(english), card(math), card(physics)}));
    EXPECT_EQ(find(QStringLiteral("services-empty")), nullptr);
    auto *toggle = find<CollapsibleHeader>(QStringLiteral("services-archive-toggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), utf8("Архив · 2"));
    // The group starts folded.
    EXPECT_FALSE(toggle->isChecked());

    click(QStringLiteral("services-archive-toggle"));
    // Once open, the archived cards follow the active ones, again sorted by name.
    EXPECT_EQ(
        visibleCards(),
        QStringList({card(english), card(math), card(physics), card(algebra), card(biology)}));
    for (const QString &id : {algebra, biology}) {
        EXPECT_EQ(text(QStringLiteral("service-archived-") + id), utf8("В архиве"));
        EXPECT_EQ(find(QStringLiteral("service-edit-") + id), nullptr);
        EXPECT_EQ(find(QStringLiteral("service-archive-") + id), nullptr);
        EXPECT_EQ(find(QStringLiteral("service-assigned-") + id), nullptr);
    }
    EXPECT_NE(find(QStringLiteral("service-edit-") + math), nullptr);
    EXPECT_EQ(find(QStringLiteral("service-archived-") + math), nullptr);

    // The page is not reopened; it follows the controller's changes once events are handled.
    for (const QString &id : {english, math, physics})
        controller->archiveService(id);
    settle();
    // With every service archived the invitation still does not return, since the catalogue is not
    // empty.
    EXPECT_EQ(find(QStringLiteral("services-empty")), nullptr);
    EXPECT_EQ(find<CollapsibleHeader>(QStringLiteral("services-archive-toggle"))->text(),
              utf8("Архив · 5"));
}

// The header of the archive group tells assistive technology that it opens and folds.
TEST_F(ServicesPageTest, TheArchiveHeaderIsAnExpandableButton)
{
    controller->archiveService(addService("Алгебра"));
    openPage();
    auto *toggle = find<CollapsibleHeader>(QStringLiteral("services-archive-toggle"));
    ASSERT_NE(toggle, nullptr);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(accessible, nullptr);
    // The header presents itself as a button, with the group's label and count as its name.
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), utf8("Архив · 1"));
    EXPECT_TRUE(accessible->state().expandable);
    EXPECT_TRUE(accessible->state().collapsed);
    EXPECT_FALSE(accessible->state().expanded);

    toggle->setFocus();
    // Space on the focused header opens the group, and the accessible state turns from collapsed
    // to expanded.
    QTest::keyClick(toggle, Qt::Key_Space);
    settle();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(accessible->state().expanded);
    EXPECT_FALSE(accessible->state().collapsed);
}

// The duration and the price in plain digits, per hour or per lesson.
TEST_F(ServicesPageTest, CardsShowDurationAndPrice)
{
    const struct
    {
        const char *name;
        qint64 duration;
        LessonPriceRule rule;
        const char *terms;
    } cases[] = {
        {"Английский язык",
         60,
         {LessonPricingMode::fixed, 1800},
         "60 мин · 1800 ₽ за занятие"},
        {"Математика", 90, {LessonPricingMode::hourly, 2000}, "90 мин · 2000 ₽/час"},
        {"Подготовка к ЕГЭ",
         120,
         {LessonPricingMode::fixed, 125000},
         "120 мин · 125000 ₽ за занятие"},
    };
    // Ids are kept in case order so the loop below pairs each case with its card.
    QStringList ids;
    for (const auto &c : cases)
        ids.append(addService(c.name, c.duration, c.rule));
    openPage();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(text(QStringLiteral("service-name-") + ids[i]), utf8(cases[i].name));
        // Amounts are printed as plain digits, 125000 with no grouping.
        EXPECT_EQ(text(QStringLiteral("service-terms-") + ids[i]), utf8(cases[i].terms));
    }
}

// How many distinct students have each service, and whether anything names it: a student's
// terms, a lesson or a series (here a series whose lessons were all archived).
TEST_F(ServicesPageTest, AssignmentCountsAndTheHistoryNote)
{
    const QString once = addService("Алгебра");
    const QString twice = addService("Геометрия");
    const QString nobody = addService("Физика");
    const QString seriesOnly = addService("Химия");
    const QString anna = addStudent("Анна");
    const QString boris = addStudent("Борис");
    const QString vera = addStudent("Вера");
    // Two services for one student and one shared with another: the first service counts one
    // student, the second counts two distinct students.
    controller->saveStudentServices(
        anna,
        {{anna, once, std::nullopt, std::nullopt}, {anna, twice, std::nullopt, std::nullopt}});
    controller->saveStudentServices(boris, {{boris, twice, std::nullopt, std::nullopt}});

    LessonSeriesDraft series;
    series.studentId = vera;
    series.serviceId = seriesOnly;
    series.startsOn = QDate(2026, 12, 21);
    series.endsOn = QDate(2026, 12, 28);
    series.durationMinutes = 60;
    series.priceRule = {LessonPricingMode::fixed, 1800};
    // One Monday slot at 600 minutes, 10:00, giving two lessons within the inclusive range, as
    // asserted below.
    series.slots = {{1, 600}};
    controller->createLessonSeries(series);
    QStringList seriesLessons;
    for (const Lesson &lesson : controller->workspace()->lessons())
        seriesLessons.append(lesson.id);
    ASSERT_EQ(seriesLessons.size(), 2);
    // Archiving both lessons leaves the series itself, which still names its service.
    for (const QString &lesson : seriesLessons)
        controller->archiveLesson(lesson);
    ASSERT_TRUE(controller->workspace()->lessons().isEmpty());
    ASSERT_EQ(controller->workspace()->lessonSeries().size(), 1);
    // Three assignments: two for the first student, one for the second.
    ASSERT_EQ(controller->workspace()->studentServices().size(), 3);
    openPage();

    const struct
    {
        QString id;
        const char *assigned;
        bool used;
    } cases[] = {
        {once, "Назначена 1 ученику", true},
        {twice, "Назначена 2 ученикам", true},
        {nobody, "Назначена 0 ученикам", false},
        {seriesOnly, "Назначена 0 ученикам", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.assigned + std::string(" ") + qPrintable(c.id));
        EXPECT_EQ(text(QStringLiteral("service-assigned-") + c.id), utf8(c.assigned));
        const auto *used = find<QLabel>(QStringLiteral("service-used-") + c.id);
        EXPECT_EQ(used != nullptr, c.used);
        if (used) {
            EXPECT_EQ(used->text(), utf8("Используется в истории занятий"));
        }
    }
}

TEST_F(ServicesPageTest, AddingAServiceThroughThePage)
{
    openPage();
    click(QStringLiteral("services-add"));
    ServiceEditorDialog *dialog = openEditor();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), utf8("Новая услуга"));
    QLineEdit *name = edit(dialog, "service-name");
    QLineEdit *duration = edit(dialog, "service-duration");
    QLineEdit *amount = edit(dialog, "service-amount");
    auto *mode = child<SegmentedButton>(dialog, "service-mode");
    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(duration->text(), QStringLiteral("60"));
    // A new service starts on option 1, priced per lesson, with 60 minutes and an empty amount.
    EXPECT_EQ(mode->currentIndex(), 1);
    EXPECT_EQ(amount->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), name);

    // Spaces at both ends and doubled spaces inside are dropped from the saved name.
    typeText(name, utf8("  Английский   язык "));
    retype(duration, QStringLiteral("45"));
    // Option 0 is the hourly rate.
    QTest::mouseClick(mode->option(0), Qt::LeftButton);
    typeText(amount, QStringLiteral("2000"));
    QTest::mouseClick(child<QPushButton>(dialog, "service-save"), Qt::LeftButton);
    settle();

    // A successful save closes the editor.
    EXPECT_EQ(openEditor(), nullptr);
    const QList<TeachingService> services = controller->workspace()->services();
    ASSERT_EQ(services.size(), 1);
    const TeachingService &added = services.front();
    EXPECT_EQ(added.name, utf8("Английский язык"));
    EXPECT_EQ(added.defaultDurationMinutes, 45);
    EXPECT_EQ(added.priceRule, (LessonPriceRule {LessonPricingMode::hourly, 2000}));
    EXPECT_FALSE(added.isArchived);
    // The page shows the new card without being reopened.
    EXPECT_EQ(visibleCards(), QStringList({QStringLiteral("service-card-") + added.id}));
    EXPECT_EQ(text(QStringLiteral("service-terms-") + added.id),
              utf8("45 мин · 2000 ₽/час"));
    EXPECT_EQ(find(QStringLiteral("services-empty")), nullptr);
}

// The form opens on the service; what is saved replaces its values, a new spelling of its own
// name included.
TEST_F(ServicesPageTest, EditingAServiceThroughThePage)
{
    const QString math = addService("Математика", 90, {LessonPricingMode::hourly, 2000});
    const QString physics = addService("Физика");
    openPage();
    click(QStringLiteral("service-edit-") + math);
    ServiceEditorDialog *dialog = openEditor();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), utf8("Изменить услугу"));
    EXPECT_EQ(edit(dialog, "service-name")->text(), utf8("Математика"));
    EXPECT_EQ(edit(dialog, "service-duration")->text(), QStringLiteral("90"));
    // An hourly service opens on option 0, with the hourly caption on the amount.
    EXPECT_EQ(child<SegmentedButton>(dialog, "service-mode")->currentIndex(), 0);
    EXPECT_EQ(edit(dialog, "service-amount")->text(), QStringLiteral("2000"));
    EXPECT_EQ(captionOf(edit(dialog, "service-amount")), utf8("Ставка за час, ₽"));

    // The service's own name in other letters with a trailing space is not a duplicate; it is
    // stored trimmed with the new capitals.
    retype(edit(dialog, "service-name"), utf8("МАТЕМАТИКА "));
    QTest::mouseClick(child<SegmentedButton>(dialog, "service-mode")->option(1), Qt::LeftButton);
    retype(edit(dialog, "service-amount"), QStringLiteral("2500"));
    QTest::mouseClick(child<QPushButton>(dialog, "service-save"), Qt::LeftButton);
    settle();

    EXPECT_EQ(openEditor(), nullptr);
    ASSERT_NE(stored(math), nullptr);
    EXPECT_EQ(stored(math)->name, utf8("МАТЕМАТИКА"));
    // The duration was left alone and keeps its stored value.
    EXPECT_EQ(stored(math)->defaultDurationMinutes, 90);
    EXPECT_EQ(stored(math)->priceRule, (LessonPriceRule {LessonPricingMode::fixed, 2500}));
    // The other service is untouched.
    EXPECT_EQ(stored(physics)->name, utf8("Физика"));
    EXPECT_EQ(text(QStringLiteral("service-name-") + math), utf8("МАТЕМАТИКА"));
    EXPECT_EQ(text(QStringLiteral("service-terms-") + math),
              utf8("90 мин · 2500 ₽ за занятие"));
}

TEST_F(ServicesPageTest, ClosingTheFormStoresNothing)
{
    const QString math = addService("Математика");
    openPage();
    // Both ways of closing are tried after both ways of opening, four runs in all.
    for (const char *button : {"service-cancel", "dialog-close"}) {
        for (const QString &opener :
             {QStringLiteral("services-add"), QStringLiteral("service-edit-") + math}) {
            SCOPED_TRACE(button + std::string(" after ") + qPrintable(opener));
            // Taken before each run, so every close is compared with the state just before it.
            const QString before = dumpAllTables();
            click(opener);
            ServiceEditorDialog *dialog = openEditor();
            ASSERT_NE(dialog, nullptr);
            retype(edit(dialog, "service-name"), utf8("Химия"));
            retype(edit(dialog, "service-amount"), QStringLiteral("900"));
            QTest::mouseClick(child<QAbstractButton>(dialog, button), Qt::LeftButton);
            settle();
            EXPECT_EQ(openEditor(), nullptr);
            EXPECT_EQ(dumpAllTables(), before);
        }
    }
}

// "Архивировать" archives at once; the card moves into the archive group, which takes the focus
// from the button that went.
TEST_F(ServicesPageTest, ArchivingThroughThePage)
{
    const QString math = addService("Математика");
    const QString physics = addService("Физика");
    openPage();
    // The archive button gets focus first so the test can check where focus lands once the button
    // is gone with its card.
    find<QWidget>(QStringLiteral("service-archive-") + math)->setFocus();
    click(QStringLiteral("service-archive-") + math);

    EXPECT_EQ(openEditor(), nullptr);
    ASSERT_NE(stored(math), nullptr);
    EXPECT_TRUE(stored(math)->isArchived);
    EXPECT_FALSE(stored(physics)->isArchived);
    EXPECT_EQ(visibleCards(), QStringList({QStringLiteral("service-card-") + physics}));
    auto *toggle = find<CollapsibleHeader>(QStringLiteral("services-archive-toggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), utf8("Архив · 1"));
    // Focus moves to the archive header rather than being lost.
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    // Archiving shows no snack bar.
    EXPECT_EQ(snack(), QString());

    // The open group stays open when the page is built again.
    click(QStringLiteral("services-archive-toggle"));
    // Archiving the second service rebuilds the page while the group is open.
    click(QStringLiteral("service-archive-") + physics);
    auto *group = find<ServiceArchiveGroup>(QStringLiteral("services-archive-group"));
    ASSERT_NE(group, nullptr);
    // The group is still expanded after the rebuild.
    EXPECT_TRUE(group->section()->isExpanded());
    EXPECT_EQ(visibleCards(),
              QStringList({QStringLiteral("service-card-") + math,
                           QStringLiteral("service-card-") + physics}));
}

// A write the store refuses is told in the snack bar; the catalogue stays as it was.
TEST_F(ServicesPageTest, AStoreErrorIsShownAndChangesNothing)
{
    const QString math = addService("Математика");
    openPage();
    const struct
    {
        const char *trigger;
        QString opener; // the button that starts the change
        bool form;
    } cases[] = {
        {"UPDATE ON services", QStringLiteral("service-archive-") + math, false},
        {"UPDATE ON services", QStringLiteral("service-edit-") + math, true},
        {"INSERT ON services", QStringLiteral("services-add"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.trigger + std::string(" ") + qPrintable(c.opener));
        // From here on the named kind of write is refused by the store.
        failWrites(c.trigger);
        const QString before = dumpAllTables();
        click(c.opener);
        // Editing and adding need the form filled and saved before the write is attempted;
        // archiving writes on the click itself.
        if (c.form) {
            ServiceEditorDialog *dialog = openEditor();
            ASSERT_NE(dialog, nullptr);
            retype(edit(dialog, "service-name"), utf8("Химия"));
            retype(edit(dialog, "service-amount"), QStringLiteral("900"));
            QTest::mouseClick(child<QPushButton>(dialog, "service-save"), Qt::LeftButton);
            settle();
        }
        // The printed message makes a missing or different snack text visible in the failure.
        EXPECT_TRUE(snack().contains(utf8("запись отклонена"))) << qPrintable(snack());
        // The trigger named fail_next is dropped before the dump and the next case.
        exec("DROP TRIGGER fail_next;");
        // The failed write left every table as it was.
        EXPECT_EQ(dumpAllTables(), before);
        EXPECT_EQ(visibleCards(), QStringList({QStringLiteral("service-card-") + math}));
        EXPECT_EQ(text(QStringLiteral("service-name-") + math), utf8("Математика"));
    }
}

// The buttons stand beside the text from 520 wide and go below it, at the right, when narrower.
TEST_F(ServicesPageTest, CardActionsMoveBelowTheTextUnder520)
{
    // A card built directly with a lone service, without a page or store.
    ServiceCard card(service("s1", "Математика"), {}, {});
    card.show();
    const auto *name = card.findChild<QLabel *>(QStringLiteral("service-name-s1"));
    const auto *assigned = card.findChild<QLabel *>(QStringLiteral("service-assigned-s1"));
    const auto *edit = card.findChild<QPushButton *>(QStringLiteral("service-edit-s1"));
    const auto *archive = card.findChild<QPushButton *>(QStringLiteral("service-archive-s1"));
    ASSERT_TRUE(name && assigned && edit && archive);
    // Widths just on either side of 520, then one well above and one well below.
    for (const int width : {520, 519, 700, 360}) {
        SCOPED_TRACE(width);
        // The card is resized and settled twice, because its height for the width can change once
        // its layout rearranges at the new width.
        card.resize(width, card.heightForWidth(width));
        settle();
        card.resize(width, card.heightForWidth(width));
        settle();
        // Exactly 520 keeps the buttons beside the text; 519 moves them below.
        const bool below = width < 520;
        EXPECT_EQ(card.actionsBelowText(), below);
        const auto box = [&card](const QWidget *widget) {
            return QRect(widget->mapTo(&card, QPoint()), widget->size());
        };
        // The assignment line is taken as the bottom of the text block.
        const int textBottom = box(assigned).bottom();
        if (below) {
            EXPECT_GT(box(edit).top(), textBottom);
        } else {
            EXPECT_LT(box(edit).top(), textBottom);
            EXPECT_GT(box(edit).left(), box(name).right());
        }
        // At the right end either way.
        EXPECT_GT(box(edit).left(), box(name).left());
        // The archive button ends within 2 pixels of the contents' right edge in both layouts.
        EXPECT_GE(box(archive).right(), card.contentsRect().right() - 2);
        EXPECT_LE(box(archive).right(), card.contentsRect().right());
    }
}

TEST_F(ServicesPageTest, OnANarrowPageTheCardsHaveTheirButtonsBelow)
{
    const QString math = addService("Математика");
    // At 1000 the card is wide enough for the side layout; at 420 it is narrower than 520 and the
    // buttons go below.
    for (const auto &[width, below] : {std::pair {1000, false}, std::pair {420, true}}) {
        SCOPED_TRACE(width);
        openPage(width);
        auto *card = find<ServiceCard>(QStringLiteral("service-card-") + math);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->actionsBelowText(), below);
        // The page passes its width down, so the card's own width decides the layout.
        EXPECT_EQ(card->width() < 520, below);
        const QWidget *edit = find(QStringLiteral("service-edit-") + math);
        const QWidget *assigned = find(QStringLiteral("service-assigned-") + math);
        // In the narrow layout the edit button sits lower than the assignment line.
        EXPECT_EQ(edit->mapTo(card, QPoint()).y() > assigned->mapTo(card, QPoint()).y(), below);
    }
}

class ServiceEditorTest : public ::testing::Test
{
protected:
    // A parent of 900 × 700 for the dialogs these tests open.
    ServiceEditorTest() { window.resize(900, 700); }

    QWidget window;
    // The archived service is kept in the list so a new service cannot reuse its name either.
    const QList<TeachingService> services = {
        service("english", "Английский язык", true),
        service("math", "Математика"),
        service("physics", "Физика"),
    };
};

// What the form refuses and why, and the draft of what it accepts.
TEST_F(ServiceEditorTest, ValidatesTheForm)
{
    const struct
    {
        const char *title;
        const char *editing; // the id, or null for a new service
        const char *name;
        const char *duration;
        const char *amount;
        const char *nameError;
        const char *durationError;
        const char *amountError;
        std::optional<DraftFields> draft;
    } cases[] = {
        {"blank name", nullptr, "", "60", "1800", "Введите название", "", "", std::nullopt},
        {"spaces only", nullptr, "   ", "60", "1800", "Введите название", "", "", std::nullopt},
        {"zero duration", nullptr, "Химия", "0", "1800", "", "Введите число больше нуля", "",
         std::nullopt},
        {"text duration", nullptr, "Химия", "abc", "1800", "", "Введите число больше нуля", "",
         std::nullopt},
        {"negative duration", nullptr, "Химия", "-5", "1800", "", "Введите число больше нуля", "",
         std::nullopt},
        {"fractional duration", nullptr, "Химия", "1.5", "1800", "", "Введите число больше нуля",
         "", std::nullopt},
        {"zero amount", nullptr, "Химия", "60", "0", "", "", "Введите число больше нуля",
         std::nullopt},
        {"text amount", nullptr, "Химия", "60", "abc", "", "", "Введите число больше нуля",
         std::nullopt},
        {"empty amount", nullptr, "Химия", "60", "", "", "", "Введите число больше нуля",
         std::nullopt},
        {"everything wrong", nullptr, " ", "0", "abc", "Введите название",
         "Введите число больше нуля", "Введите число больше нуля", std::nullopt},
        {"an archived service's name in another case and spacing", nullptr, "  английский   ЯЗЫК ",
         "60", "1800", "Услуга с таким названием уже существует", "", "", std::nullopt},
        {"another service's name when editing", "math", "физика", "60", "1800",
         "Услуга с таким названием уже существует", "", "", std::nullopt},
        {"its own name when editing", "math", " МАТЕМАТИКА ", "45", "2000", "", "", "",
         DraftFields {utf8("МАТЕМАТИКА"), 45, {LessonPricingMode::fixed, 2000}}},
        {"a new name, blanks around the numbers", nullptr, "  Химия  ", " 90 ", " 1500 ", "", "",
         "", DraftFields {utf8("Химия"), 90, {LessonPricingMode::fixed, 1500}}},
        {"ё is not е", nullptr, "Физика ёлок", "1", "1", "", "", "",
         DraftFields {utf8("Физика ёлок"), 1, {LessonPricingMode::fixed, 1}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        std::optional<TeachingService> editing;
        for (const TeachingService &known : services) {
            // A null id means a new service; otherwise the matching service is passed as the one
            // being edited.
            if (c.editing && known.id == QLatin1StringView(c.editing))
                editing = known;
        }
        // A fresh dialog for each case, so no error or value carries over.
        ServiceEditorDialog dialog(services, editing, &window);
        dialog.show();
        // setText fills the fields without typing, so no error is cleared by keystrokes before the
        // save.
        edit(&dialog, "service-name")->setText(utf8(c.name));
        edit(&dialog, "service-duration")->setText(utf8(c.duration));
        edit(&dialog, "service-amount")->setText(utf8(c.amount));
        QTest::mouseClick(child<QPushButton>(&dialog, "service-save"), Qt::LeftButton);

        EXPECT_EQ(errorOf(edit(&dialog, "service-name")), utf8(c.nameError));
        EXPECT_EQ(errorOf(edit(&dialog, "service-duration")), utf8(c.durationError));
        EXPECT_EQ(errorOf(edit(&dialog, "service-amount")), utf8(c.amountError));
        EXPECT_EQ(fields(dialog.savedDraft()), c.draft);
        // A refused form stays open; an accepted one closes.
        EXPECT_EQ(dialog.isVisible(), !c.draft);
        // Refused cases still read Rejected, the result a dialog has before it is finished.
        EXPECT_EQ(dialog.result(), c.draft ? QDialog::Accepted : QDialog::Rejected);
    }
}

// The switch chooses the pricing mode; the amount's caption (and accessible name) follows it.
TEST_F(ServiceEditorTest, TheModeSwitchChoosesTheRuleAndTheAmountCaption)
{
    const struct
    {
        int option;
        const char *caption;
        LessonPricingMode mode;
    } cases[] = {
        {0, "Ставка за час, ₽", LessonPricingMode::hourly},
        {1, "Цена занятия, ₽", LessonPricingMode::fixed},
    };
    ServiceEditorDialog dialog(services, std::nullopt, &window);
    dialog.show();
    QLineEdit *amount = edit(&dialog, "service-amount");
    // A new service starts priced per lesson, with the matching caption.
    EXPECT_EQ(captionOf(amount), utf8("Цена занятия, ₽"));
    edit(&dialog, "service-name")->setText(utf8("Химия"));
    // The amount is set once and must survive both switches.
    amount->setText(QStringLiteral("1500"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        QTest::mouseClick(child<SegmentedButton>(&dialog, "service-mode")->option(c.option),
                          Qt::LeftButton);
        EXPECT_EQ(captionOf(amount), utf8(c.caption));
        EXPECT_EQ(amount->accessibleName(), utf8(c.caption));
        EXPECT_EQ(amount->text(), QStringLiteral("1500"));
        // draft() reads the current fields without saving, so the rule follows the switch straight
        // away.
        const std::optional<TeachingServiceDraft> draft = dialog.draft();
        ASSERT_TRUE(draft);
        EXPECT_EQ(draft->priceRule, (LessonPriceRule {c.mode, 1500}));
    }
}

// An error becomes the field's accessible description and the focus goes to the first wrong
// field; typing into the field clears both.
TEST_F(ServiceEditorTest, ErrorsReachAssistiveTechnologyAndGoWhenTyping)
{
    ServiceEditorDialog dialog(services, std::nullopt, &window);
    dialog.show();
    QLineEdit *name = edit(&dialog, "service-name");
    QLineEdit *duration = edit(&dialog, "service-duration");
    name->setText(utf8("Химия"));
    // The name is valid, so only the duration is wrong.
    retype(duration, QStringLiteral("0"));
    QTest::mouseClick(child<QPushButton>(&dialog, "service-save"), Qt::LeftButton);
    EXPECT_EQ(duration->accessibleDescription(), utf8("Введите число больше нуля"));
    // Focus goes to the first wrong field, here the duration because the name passed.
    EXPECT_EQ(dialog.focusWidget(), duration);
    EXPECT_EQ(name->accessibleDescription(), QString());

    // Any keystroke in the field clears its error and its accessible description.
    typeText(duration, QStringLiteral("5"));
    EXPECT_EQ(errorOf(duration), QString());
    EXPECT_EQ(duration->accessibleDescription(), QString());
}

TEST_F(ServiceEditorTest, AskingYieldsTheSavedDraftOrNothing)
{
    for (const char *button : {"service-save", "service-cancel"}) {
        SCOPED_TRACE(button);
        // Opens the editor on the second service as a child of the window and yields its result
        // when the dialog finishes.
        QCoro::Task<std::optional<TeachingServiceDraft>> task =
            askServiceDraft(&window, services, services[1]);
        auto *dialog = window.findChild<ServiceEditorDialog *>();
        ASSERT_NE(dialog, nullptr);
        retype(edit(dialog, "service-duration"), QStringLiteral("75"));
        QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
        const std::optional<TeachingServiceDraft> draft = waitForTask(std::move(task));
        // Only saving yields a draft; cancel yields none even after the duration was changed.
        const bool saved = QLatin1StringView(button) == QLatin1StringView("service-save");
        EXPECT_EQ(fields(draft),
                  saved ? std::optional(
                      DraftFields {utf8("Математика"), 75, {LessonPricingMode::fixed, 1800}})
                        : std::nullopt);
        settle();
        // Once events are handled the finished dialog has been deleted from the window.
        EXPECT_EQ(window.findChild<ServiceEditorDialog *>(), nullptr);
    }
}

// Tab walks the form in reading order: from the name through the switch (one stop; the arrow keys
// move between its options) to the buttons.
TEST_F(ServiceEditorTest, TabFollowsTheReadingOrder)
{
    // The parent is shown first so the dialog can become the active window and take focus.
    window.show();
    ServiceEditorDialog dialog(services, std::nullopt, &window);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(QApplication::focusWidget(), edit(&dialog, "service-name"));
    auto *mode = child<SegmentedButton>(&dialog, "service-mode");
    QStringList visited;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        // The switch's options are children of the switch, so landing on any of them counts as the
        // one switch stop.
        visited.append(focused->parentWidget() == mode ? QStringLiteral("service-mode")
                                                       : focused->objectName());
        if (focused->parentWidget() == mode) {
            // Left then Space selects option 0, Right then Space option 1, leaving the switch on
            // the option it began with before Tab goes on.
            QTest::keyClick(focused, Qt::Key_Left);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            EXPECT_EQ(mode->currentIndex(), 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            EXPECT_EQ(mode->currentIndex(), 1);
        }
    }
    // Five presses from the name visit the duration, the switch, the amount and then cancel before
    // save.
    EXPECT_EQ(visited,
              QStringList({QStringLiteral("service-duration"), QStringLiteral("service-mode"),
                           QStringLiteral("service-amount"), QStringLiteral("service-cancel"),
                           QStringLiteral("service-save")}));
}

} // namespace
} // namespace kalinor::test

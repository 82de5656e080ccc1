/*
 * Checks the student profile dialog over a real controller on a temporary database. It covers the
 * texts of the contact, metric and section rows, the status and homework menus, the action buttons
 * and the dialogs they open, the layout at several window sizes, and the Tab order. Widgets are
 * found by object name, and the helpers turn names like "profile-<kind>-<id>" and
 * "<button>-menu-<key>" into string lists a test can compare. The fixture's open takes a fresh
 * snapshot from the controller each time, so records must be added before opening to show. The
 * profile's coroutine task is kept until TearDown so it is destroyed only after the dialog has
 * closed.
 */
#include "ui/students/student_profile_dialog.h"

#include "domain/formatters.h"
#include "domain/student_profile.h"
#include "screen_fixture.h"
#include "ui/kit/snack_bar.h"
#include "ui/students/student_profile_sections.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <memory>
#include <optional>

namespace kalinor::test {
namespace {

// Runs posted events and the event loop three times so that chains of queued work finish. It then
// explicitly flushes objects queued with deleteLater, which processEvents alone may leave pending.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void click(QWidget *parent, const QString &name)
{
    // The ASSERT only returns from this helper, not the calling test. A missing button therefore
    // shows as a failure while the test carries on.
    auto *button = parent->findChild<QAbstractButton *>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
}

QString textOf(QWidget *parent, const QString &name)
{
    // A missing label is reported as a failure and read as an empty string.
    auto *label = parent->findChild<QLabel *>(name);
    EXPECT_NE(label, nullptr) << name.toStdString();
    return label ? label->text() : QString();
}

// The keys of the items of the open menu of `button` ("<button>-menu-<key>"), in order, with
// their texts.
QStringList menuItems(const QString &button)
{
    QStringList items;
    // The menu is read from the active popup because it is a separate top-level popup, not a child
    // of the profile.
    QWidget *menu = QApplication::activePopupWidget();
    EXPECT_NE(menu, nullptr);
    if (!menu)
        return items;
    const QString prefix = button + QStringLiteral("-menu-");
    // Each item is reported as key=text, where key is the object name after "<button>-menu-". For
    // example, an item named "profile-status-menu-paused" with text "Пауза" gives "paused=Пауза".
    // Buttons with other names are ignored.
    for (auto *item : menu->findChildren<QAbstractButton *>()) {
        if (item->objectName().startsWith(prefix))
            items.append(item->objectName().mid(prefix.size()) + QLatin1Char('=') + item->text());
    }
    return items;
}

// Chooses the item `key` of the open menu of `button`.
void choose(const QString &button, const char *key)
{
    QWidget *menu = QApplication::activePopupWidget();
    // The popup must already be open from an earlier click on button.
    ASSERT_NE(menu, nullptr);
    click(menu, button + QStringLiteral("-menu-") + QLatin1StringView(key));
}

// The names of the rows of a section, in order.
QStringList rowsOf(QWidget *section, const char *kind)
{
    QStringList rows;
    // Keeps the part after "profile-<kind>-" of every matching widget; for example,
    // "profile-lesson-42" gives "42". Names containing "-menu-" are skipped, because a row's menu
    // button such as "profile-homework-menu-<id>" also starts with the prefix and would otherwise
    // count as a row "menu-<id>".
    const QString prefix = QStringLiteral("profile-") + QLatin1StringView(kind) + QLatin1Char('-');
    for (QWidget *row : section->findChildren<QWidget *>()) {
        if (row->objectName().startsWith(prefix) && !row->objectName().contains(u"-menu-"))
            rows.append(row->objectName().mid(prefix.size()));
    }
    return rows;
}

// A student of that name and price.
StudentDraft person(const char *name, qint64 price = 1800)
{
    // Starts from studentNamed and overrides only the default price.
    StudentDraft draft = studentNamed(name);
    draft.defaultPrice = price;
    return draft;
}

// The profile over a real controller on a temporary database, opened over a shown window.
class StudentProfileTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        // The controller is opened before the student is added. The window is shown and waited on
        // until exposed, so geometry checks see real sizes.
        openController();
        anna = controller->addStudent(person("Иванова Анна"));
        window->resize(1280, 900);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // Closes the profile and lets its task finish, then drops the task before the window so
        // the dialog's parent outlives it. The final settle runs the deletions this causes.
        if (profile)
            profile->reject();
        settle();
        running.reset();
        window.reset();
        settle();
    }

    // Opens the profile of `studentId` as the snapshot holds it now.
    QDialog *open(const QString &studentId)
    {
        // A fresh snapshot on each call. Tests therefore add records before opening and reopen
        // after changing data.
        const std::shared_ptr<const TutorWorkspace> workspace = controller->workspace();
        DocumentInputs documents = documentInputs(*controller, m_clock);
        documents.documentsFolder = m_dir.path();
        running.emplace(showStudentProfileDialog(window.get(),
                                                 {workspace->studentById(studentId),
                                                  workspace,
                                                  controller.get(),
                                                  m_clock,
                                                  {},
                                                  std::move(documents)}));
        settle();
        profile = window->findChild<QDialog *>(QStringLiteral("student-profile"));
        EXPECT_NE(profile, nullptr);
        EXPECT_TRUE(profile && profile->isVisible());
        return profile;
    }

    // The visible dialog opened over the profile with that object name.
    QDialog *over(const char *name) const
    {
        // Searches the profile's children only and skips hidden dialogs left from earlier clicks.
        for (QDialog *dialog : profile->findChildren<QDialog *>(QLatin1StringView(name))) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    QString addLesson(const QString &studentId, const QDateTime &start, const char *topic = "")
    {
        // Adds a 60-minute lesson priced 1800, then looks its id up by start time and student. If
        // one student has two lessons at the same start, the first one in the snapshot is
        // returned.
        controller->addLesson(studentId, start, 60, utf8(topic), 1800);
        for (const Lesson &lesson : controller->workspace()->lessons()) {
            if (lesson.startsAt == start && lesson.studentId == studentId)
                return lesson.id;
        }
        ADD_FAILURE() << "the lesson was not stored";
        return {};
    }

    QString metric(const char *key) const
    {
        // Reads the value label of a metric tile, named "profile-metric-<key>-value".
        return textOf(profile,
                      QStringLiteral("profile-metric-") + QLatin1StringView(key)
                          + QStringLiteral("-value"));
    }

    // Owns the window the profile opens over. TearDown resets it only after the task.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::optional<QCoro::Task<>> running;
    QPointer<QDialog> profile;
    QString anna;
};

TEST_F(StudentProfileTest, ContactsAndContractRowsSayWhatIsKnown)
{
    struct Case
    {
        const char *name;
        StudentDraft draft;
        const char *student, *person, *contract;
    };
    StudentDraft bare = person("Петров Борис");
    StudentDraft withPerson = person("Орлова Вера");
    withPerson.subject = utf8("Математика");
    withPerson.contact = utf8("@vera");
    withPerson.contactPersonLastName = utf8("Орлова");
    withPerson.contactPersonFirstName = utf8("Ольга");
    withPerson.contactPersonRole = utf8("мама");
    withPerson.contactPersonPhone = utf8("+7 900 000-00-00");
    withPerson.contractParty = ContractParty::contactPerson;
    // A copy that differs only in the contract party, so any change in the contract row comes from
    // that field alone.
    StudentDraft ownContract = withPerson;
    ownContract.contractParty = ContractParty::student;
    // For each draft, the three contact rows' texts. The contract row names the party and then a
    // name: the contact person's name when the party is contactPerson, otherwise the student's
    // own. Without a subject, contact or contact person, the first two rows read "не указано".
    const Case cases[] = {
        {"no contact person", bare, "не указано", "не указано", "с учеником · Петров Борис"},
        {"contract with the contact person", withPerson, "Математика · @vera",
         "Орлова Ольга · мама · +7 900 000-00-00", "с контактным лицом · Орлова Ольга"},
        {"contract with the student", ownContract, "Математика · @vera",
         "Орлова Ольга · мама · +7 900 000-00-00", "с учеником · Орлова Вера"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = controller->addStudent(c.draft);
        ASSERT_NE(open(id), nullptr);
        EXPECT_EQ(textOf(profile, QStringLiteral("profile-contacts-student")), utf8(c.student));
        EXPECT_EQ(textOf(profile, QStringLiteral("profile-contacts-person")), utf8(c.person));
        EXPECT_EQ(textOf(profile, QStringLiteral("profile-contacts-contract")), utf8(c.contract));
        // The header shows the student's fullName as the snapshot computes it.
        EXPECT_EQ(textOf(profile, QStringLiteral("profile-name")),
                  controller->workspace()->studentById(id).fullName());
        profile->reject();
        settle();
    }
}

TEST_F(StudentProfileTest, TheStatusMenuStoresTheChoiceAndCloses)
{
    struct Case
    {
        const char *name;
        StudentStatus before;
        QStringList items;
        const char *choice;
        StudentStatus after;
    };
    // The menu offered to active and paused students. An archived student gets only the single
    // item "Восстановить", which leads back to active.
    const QStringList current {utf8("active=Активен"), utf8("paused=Пауза"),
                               utf8("archived=В архив")};
    const Case cases[] = {
        {"archived: only back",
         StudentStatus::archived,
         {utf8("active=Восстановить")},
         "active",
         StudentStatus::active},
        {"active to paused", StudentStatus::active, current, "paused", StudentStatus::paused},
        {"paused to archived", StudentStatus::paused, current, "archived", StudentStatus::archived},
        {"paused to active", StudentStatus::paused, current, "active", StudentStatus::active},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The status is set through the controller before opening, so each profile starts from
        // before.
        controller->updateStudentStatus(anna, c.before);
        ASSERT_NE(open(anna), nullptr);
        click(profile, QStringLiteral("profile-status"));
        EXPECT_EQ(menuItems(QStringLiteral("profile-status")), c.items);
        choose(QStringLiteral("profile-status"), c.choice);
        EXPECT_EQ(controller->workspace()->studentById(anna).status, c.after);
        // Choosing a status ends the profile's task. The dialog is then either deleted, which
        // clears the QPointer, or hidden.
        EXPECT_TRUE(running->isReady());
        EXPECT_TRUE(profile.isNull() || !profile->isVisible());
    }
}

TEST_F(StudentProfileTest, SectionsListTheNewestRowsOrTheirEmptyTexts)
{
    ASSERT_NE(open(anna), nullptr);
    // Without any records, every section shows its empty text.
    const std::pair<const char *, const char *> empty[] = {
        {"profile-packages-empty", "Абонементов пока нет."},
        {"profile-homework-empty", "Заданий пока нет."},
        {"profile-lessons-empty", "Занятий пока нет."},
        {"profile-payments-empty", "Оплат пока нет."},
    };
    for (const auto &[name, text] : empty)
        EXPECT_EQ(textOf(profile, QLatin1StringView(name)), utf8(text));
    EXPECT_EQ(metric("lessons"), QStringLiteral("0"));
    profile->reject();
    settle();

    // Twelve lessons a day apart, added out of order; the two oldest are completed.
    QStringList ids;
    // ids[i] is the lesson of the i-th listed day, so ids[1] is day 1 and ids[6] is day 2, the two
    // oldest.
    for (const int day : {5, 1, 9, 12, 3, 7, 2, 11, 4, 10, 6, 8})
        ids.append(addLesson(anna, QDateTime(QDate(2026, 11, day), QTime(10, 0)), "Дроби"));
    controller->updateLessonStatus(ids[1], LessonStatus::completed);
    controller->updateLessonStatus(ids[6], LessonStatus::completed);
    const QString other = controller->addStudent(person("Петров Борис"));
    // Another student's lesson must not appear in this student's section, even though it is later
    // than all of hers.
    addLesson(other, QDateTime(QDate(2026, 12, 1), QTime(10, 0)));
    ASSERT_NE(open(anna), nullptr);
    auto *lessons = profile->findChild<QWidget *>(QStringLiteral("profile-lessons"));
    ASSERT_NE(lessons, nullptr);
    // Days 12 down to 5.
    QStringList newest;
    for (const int day : {12, 11, 10, 9, 8, 7, 6, 5})
        newest.append(ids[QList<int> {5, 1, 9, 12, 3, 7, 2, 11, 4, 10, 6, 8}.indexOf(day)]);
    // Only eight rows are shown, newest first, although twelve lessons exist.
    EXPECT_EQ(rowsOf(lessons, "lesson"), newest);
    EXPECT_EQ(profile->findChild<QWidget *>(QStringLiteral("profile-lessons-empty")), nullptr);
    auto *first = lessons->findChild<QWidget *>(QStringLiteral("profile-lesson-") + newest[0]);
    ASSERT_NE(first, nullptr);
    QStringList texts;
    for (QLabel *label : first->findChildren<QLabel *>())
        texts.append(label->text());
    // The row's labels in child order: date and time on two lines, the topic, then status and
    // price.
    EXPECT_EQ(texts,
              (QStringList {QStringLiteral("12.11.2026\n10:00"), utf8("Дроби"),
                            utf8("запланировано · 1 800 ₽")}));
    EXPECT_EQ(metric("lessons"), QStringLiteral("12"));
    EXPECT_EQ(metric("completed"), QStringLiteral("2"));
    EXPECT_EQ(metric("price"), utf8("1 800 ₽"));
    // A balance of -3 600 matches the two completed lessons at 1 800 each with no payments, and
    // its label reads as debt.
    EXPECT_EQ(metric("balance"), utf8("-3 600 ₽"));
    EXPECT_EQ(textOf(profile, QStringLiteral("profile-metric-balance-label")), utf8("долг"));
}

TEST_F(StudentProfileTest, SectionsShowSixPackagesAndEightOfTheRest)
{
    const QDateTime paid(QDate(2026, 11, 1), QTime(12, 0));
    // Nine of each: packages paid a day apart from 1 November, homework due from 20 December back
    // to 12 December, and prepayments an hour after each package's time.
    for (int i = 0; i < 9; ++i) {
        controller->addLessonPackage(anna, utf8("Абонемент"), 4, 6000, paid.addDays(i),
                                     QDate(2027, 1, 31));
        controller->addHomework(anna, utf8("Упражнение"), QDate(2026, 12, 20).addDays(-i));
        controller->addPayment(anna, 1000 + i, paid.addDays(i).addSecs(3600),
                               PaymentPurpose::prepayment, PaymentPayerType::individual);
    }
    // The expected order comes from studentProfileData itself. The sections must show its first
    // six packages and first eight of the other kinds.
    const StudentProfileData data = studentProfileData(*controller->workspace(), anna);
    ASSERT_NE(open(anna), nullptr);
    const auto firstIds = [](const auto &records, qsizetype count) {
        QStringList ids;
        for (qsizetype i = 0; i < count; ++i)
            ids.append(records[i].id);
        return ids;
    };
    EXPECT_EQ(rowsOf(profile, "package"), firstIds(data.packages, 6));
    EXPECT_EQ(rowsOf(profile, "homework"), firstIds(data.homeworks, 8));
    // Nine package payments and nine prepayments: the newest eight.
    EXPECT_EQ(rowsOf(profile, "payment"), firstIds(data.payments, 8));
    // The newest payment is the last prepayment: 1 November 12:00 plus 8 days and an hour gives 9
    // November 13:00.
    EXPECT_EQ(data.payments.front().paidAt, paid.addDays(8).addSecs(3600));
    // Homework is listed by due date, earliest first, so the ninth item, due 20 December minus 8
    // days, comes first.
    EXPECT_EQ(data.homeworks.front().dueDate, QDate(2026, 12, 12));
}

TEST_F(StudentProfileTest, PackagesShowWhatIsLeftAndOnlyActiveOnesCount)
{
    const QDateTime paid(QDate(2026, 12, 1), QTime(12, 0));
    controller->addLessonPackage(anna, utf8("Восемь"), 8, 12000, paid, QDate(2027, 1, 31));
    controller->addLessonPackage(anna, utf8("Прошлый"), 4, 6000, paid.addDays(-60),
                                 QDate(2026, 11, 30));
    controller->addLessonPackage(anna, utf8("Старый"), 4, 6000, paid.addDays(-90),
                                 QDate(2026, 10, 30));
    // Used lessons and statuses are set straight in the database. The controller is then reopened
    // so its snapshot reloads them.
    exec("UPDATE lesson_packages SET used_lessons = 3 WHERE title = 'Восемь';");
    exec("UPDATE lesson_packages SET used_lessons = 1, status = 'finished' "
         "WHERE title = 'Прошлый';");
    exec("UPDATE lesson_packages SET used_lessons = 2, status = 'expired' WHERE title = 'Старый';");
    openController();
    ASSERT_NE(open(anna), nullptr);

    // Only the active package counts: 8 lessons less 3 used leaves 5. The finished and expired
    // packages would have added 3 and 2.
    EXPECT_EQ(metric("packages"), QStringLiteral("5"));
    const StudentProfileData data = studentProfileData(*controller->workspace(), anna);
    // All three packages are still listed, whatever their status.
    ASSERT_EQ(data.packages.size(), 3);
    auto *section = profile->findChild<QWidget *>(QStringLiteral("profile-packages"));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(rowsOf(section, "package"),
              (QStringList {data.packages[0].id, data.packages[1].id, data.packages[2].id}));
    auto *eight =
        section->findChild<QWidget *>(QStringLiteral("profile-package-") + data.packages[0].id);
    ASSERT_NE(eight, nullptr);
    QStringList texts;
    for (QLabel *label : eight->findChildren<QLabel *>())
        texts.append(label->text());
    // The active package's labels in child order: title, status, remaining out of total, price and
    // end date.
    EXPECT_EQ(texts,
              (QStringList {utf8("Восемь"), utf8("активен"), utf8("Осталось 5 из 8"),
                            utf8("12 000 ₽"), utf8("Действует до 31.01.2027")}));
    // Balance: the three packages' payments.
    EXPECT_EQ(metric("balance"), utf8("24 000 ₽"));
    // A positive balance of 12 000 + 6 000 + 6 000 is labelled as prepayment.
    EXPECT_EQ(textOf(profile, QStringLiteral("profile-metric-balance-label")), utf8("предоплата"));
}

TEST_F(StudentProfileTest, ArchivedRowsAreLeftOut)
{
    const QString kept = addLesson(anna, QDateTime(QDate(2026, 12, 10), QTime(10, 0)));
    const QString gone = addLesson(anna, QDateTime(QDate(2026, 12, 11), QTime(10, 0)));
    controller->archiveLesson(gone);
    controller->addPayment(anna, 1000, QDateTime(QDate(2026, 12, 1), QTime(9, 0)),
                           PaymentPurpose::prepayment, PaymentPayerType::individual);
    controller->addPayment(anna, 500, QDateTime(QDate(2026, 12, 2), QTime(9, 0)),
                           PaymentPurpose::prepayment, PaymentPayerType::individual);
    const StudentProfileData before = studentProfileData(*controller->workspace(), anna);
    ASSERT_EQ(before.payments.size(), 2);
    // The first listed payment is archived, so only the other may remain.
    controller->archivePayment(before.payments.front().id);
    controller->addHomework(anna, utf8("Упражнение 1"), QDate(2026, 12, 20));
    controller->addHomework(anna, utf8("Упражнение 2"), QDate(2026, 12, 21));
    // The homework last in the list is the one archived.
    const QString archivedHomework =
        studentProfileData(*controller->workspace(), anna).homeworks.back().id;
    controller->archiveHomework(archivedHomework);

    ASSERT_NE(open(anna), nullptr);
    EXPECT_EQ(rowsOf(profile, "lesson"), QStringList {kept});
    EXPECT_EQ(rowsOf(profile, "payment"), QStringList {before.payments.back().id});
    // One homework row is left, and it is not the archived one.
    EXPECT_EQ(rowsOf(profile, "homework").size(), 1);
    EXPECT_FALSE(rowsOf(profile, "homework").contains(archivedHomework));
    EXPECT_EQ(metric("lessons"), QStringLiteral("1"));
}

TEST_F(StudentProfileTest, TheLayoutFollowsTheWindow)
{
    struct Case
    {
        QSize window;
        int width;
        const char *sections; // the scrolling columns, none when everything flows
    };
    // Window size, expected dialog width and which scroll areas exist. Up to 700 wide, or at 700
    // high, everything flows in one column with no scroll area; 800 wide gives a single scrolling
    // list, and 1280x900 gives left and right columns. Several widths are the window less 32:
    // 500→468, 420→388 and 800→768.
    const Case cases[] = {
        {{700, 900}, 540, ""}, {{1280, 700}, 540, ""},    {{500, 900}, 468, ""},
        {{420, 900}, 388, ""}, {{800, 900}, 768, "list"}, {{1280, 900}, 860, "left right"},
    };
    // A long surname takes the header's room on a narrow window.
    const QString longName = controller->addStudent(person("Константинопольская Анна"));
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << "x" << c.window.height());
        // The window is resized before opening so the profile picks its layout from the new size.
        window->resize(c.window);
        settle();
        ASSERT_NE(open(longName), nullptr);
        EXPECT_EQ(profile->width(), c.width);
        QStringList columns;
        for (const char *name : {"list", "left", "right"}) {
            if (profile->findChild<QScrollArea *>(QStringLiteral("profile-sections-")
                                                  + QLatin1StringView(name)))
                columns.append(QLatin1StringView(name));
        }
        EXPECT_EQ(columns.join(QLatin1Char(' ')), QLatin1StringView(c.sections));
        // The large dialog stands 760 high; the column grows up to the window less its margin.
        if (columns.isEmpty())
            EXPECT_LE(profile->height(), c.window.height() - 48);
        else
            EXPECT_EQ(profile->height(), 760);
        if (columns.isEmpty()) {
            // The sections follow the rest in one column, in their order.
            QList<int> tops;
            for (const char *name : {"profile-actions", "profile-packages", "profile-homework",
                                     "profile-lessons", "profile-payments"})
                tops.append(profile->findChild<QWidget *>(QLatin1StringView(name))
                                ->mapTo(profile, QPoint())
                                .y());
            EXPECT_TRUE(std::is_sorted(tops.cbegin(), tops.cend()));
        }
        // Nothing runs past the dialog's right edge, the header's buttons included.
        for (const char *name : {"profile-close", "profile-edit", "profile-contacts"}) {
            auto *part = profile->findChild<QWidget *>(QLatin1StringView(name));
            // The right edge of each part, mapped into the dialog, must stay at least 24 pixels
            // inside the dialog.
            EXPECT_LE(part->mapTo(profile, QPoint(part->width(), 0)).x(), profile->width() - 24)
                << name;
        }
        // Three action buttons a row from a row of 500, else two.
        auto *actions = profile->findChild<QWidget *>(QStringLiteral("profile-actions"));
        // The widget directly below the first button is the fourth key at three per row and the
        // third at two. It must share the first button's x and sit one 42-pixel row plus 8 pixels
        // of spacing lower.
        const int perRow = actions->width() >= 500 ? 3 : 2;
        auto *first = actions->findChild<QWidget *>(QStringLiteral("profile-action-lesson"));
        auto *next =
            actions->findChild<QWidget *>(perRow == 3 ? QStringLiteral("profile-action-services")
                                                      : QStringLiteral("profile-action-payment"));
        EXPECT_EQ(first->height(), 42);
        EXPECT_EQ(first->x(), next->x());
        EXPECT_EQ(next->y(), first->y() + 42 + 8);
        profile->reject();
        settle();
    }
}

// Nine action buttons in their order, named by their labels: three in a row from a row of 500
// (the large dialog), else two (the compact one over a window of 600).
TEST_F(StudentProfileTest, NineActionsInTheirOrderThreeInARowFromFiveHundred)
{
    const QStringList keys {
        QStringLiteral("lesson"),   QStringLiteral("series"),    QStringLiteral("payment"),
        QStringLiteral("services"), QStringLiteral("package"),   QStringLiteral("homework"),
        QStringLiteral("report"),   QStringLiteral("documents"), QStringLiteral("message")};
    const QStringList labels {utf8("Занятие"),       utf8("Серия"),     utf8("Оплата"),
                              utf8("Предметы"),      utf8("Абонемент"), utf8("Задание"),
                              QStringLiteral("PDF"), utf8("Договор"),   utf8("Сообщение")};
    struct Case
    {
        int windowWidth;
        int perRow;
    };
    // At 600 wide the actions row is narrower than 500, so it holds two buttons per row.
    const Case cases[] = {{1280, 3}, {800, 3}, {600, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowWidth);
        window->resize(c.windowWidth, 900);
        settle();
        ASSERT_NE(open(anna), nullptr);
        auto *actions = profile->findChild<QWidget *>(QStringLiteral("profile-actions"));
        ASSERT_NE(actions, nullptr);
        EXPECT_EQ(actions->width() >= 500, c.perRow == 3) << actions->width();
        QStringList order;
        QStringList names;
        // Only direct children, in child order, which must follow the keys.
        for (auto *button : actions->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly)) {
            order.append(button->objectName().mid(int(qstrlen("profile-action-"))));
            // The accessible name must be the visible label, including "PDF" for the report.
            names.append(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name));
        }
        EXPECT_EQ(order, keys);
        EXPECT_EQ(names, labels);
        // Column width is the row less its 8-pixel gaps, divided evenly. For example, a 500-pixel
        // row at three per row gives (500 - 16) / 3 = 161 with integer division.
        const int width = (actions->width() - 8 * (c.perRow - 1)) / c.perRow;
        for (int i = 0; i < keys.size(); ++i) {
            auto *button = child<QPushButton>(
                actions, qPrintable(QStringLiteral("profile-action-") + keys[i]));
            ASSERT_NE(button, nullptr);
            // Button i sits in column i % perRow and row i / perRow. For example, report (i = 6)
            // at three per row is at x 0 and y 2 * 50 = 100.
            EXPECT_EQ(button->geometry(),
                      QRect((i % c.perRow) * (width + 8), (i / c.perRow) * (42 + 8), width, 42))
                << qPrintable(keys[i]);
        }
        profile->reject();
        settle();
    }
}

// The body is as tall as its parts need at the dialog's width: none of them gets room left over
// (their heights at their narrowest would make the body taller), and in the large dialog the
// sections keep their smallest height when the parts above leave less.
TEST_F(StudentProfileTest, NoPartTakesMoreRoomThanItNeeds)
{
    for (const int windowWidth : {1280, 600}) {
        SCOPED_TRACE(windowWidth);
        window->resize(windowWidth, 900);
        settle();
        ASSERT_NE(open(anna), nullptr);
        for (const char *name : {"profile-header", "profile-contacts", "profile-metrics",
                                 "profile-actions", "profile-sections"}) {
            auto *part = profile->findChild<QWidget *>(QLatin1StringView(name));
            ASSERT_NE(part, nullptr) << name;
            // Each part's height must be exactly what it asks for: heightForWidth at its current
            // width when it has one, otherwise its size hint. At 1280 the sections part instead
            // holds ProfileSections::smallestFramedHeight.
            const int needed = part->hasHeightForWidth() ? part->heightForWidth(part->width())
                                                         : part->sizeHint().height();
            if (windowWidth == 1280
                && QLatin1StringView(name) == QLatin1StringView("profile-sections"))
                EXPECT_EQ(part->height(), ProfileSections::smallestFramedHeight);
            else
                EXPECT_EQ(part->height(), needed) << name;
        }
        profile->reject();
        settle();
    }
}

TEST_F(StudentProfileTest, EachActionOpensItsDialogForTheStudent)
{
    struct Case
    {
        const char *action;
        const char *dialog; // the dialog's object name, or a field only it has
        bool byField;
    };
    // byField marks the lesson dialog, which is recognised by its student field rather than by an
    // object name.
    const Case cases[] = {
        {"profile-action-lesson", "lesson-student", true},
        {"profile-action-series", "lesson-series-dialog", false},
        {"profile-action-payment", "payment-dialog", false},
        {"profile-action-services", "student-services-editor", false},
        {"profile-action-package", "package-dialog", false},
        {"profile-action-homework", "homework-dialog", false},
        {"profile-edit", "student-edit-dialog", false},
    };
    ASSERT_NE(open(anna), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        click(profile, QLatin1StringView(c.action));
        QDialog *dialog = nullptr;
        // If several visible dialogs match, the last one found wins.
        for (QDialog *candidate : profile->findChildren<QDialog *>()) {
            const bool match = c.byField
                ? candidate->findChild<QWidget *>(QLatin1StringView(c.dialog)) != nullptr
                : candidate->objectName() == QLatin1StringView(c.dialog);
            if (match && candidate->isVisible())
                dialog = candidate;
        }
        ASSERT_NE(dialog, nullptr);
        dialog->reject();
        settle();
        // Cancelling any of these dialogs leaves the profile open for the next case.
        EXPECT_TRUE(profile->isVisible());
    }
}

TEST_F(StudentProfileTest, SavingAnEditClosesTheProfile)
{
    ASSERT_NE(open(anna), nullptr);
    click(profile, QStringLiteral("profile-edit"));
    QDialog *edit = over("student-edit-dialog");
    ASSERT_NE(edit, nullptr);
    retype(child<QLineEdit>(edit, "student-subject"), utf8("Физика"));
    click(edit, QStringLiteral("student-save"));
    // Saving stores the new subject and ends the profile's task, unlike cancelling the edit.
    EXPECT_EQ(controller->workspace()->studentById(anna).subject, utf8("Физика"));
    EXPECT_TRUE(running->isReady());
}

TEST_F(StudentProfileTest, APaymentMadeFromTheProfileLeavesItsNumbersAsTheyWere)
{
    ASSERT_NE(open(anna), nullptr);
    click(profile, QStringLiteral("profile-action-payment"));
    QDialog *payment = over("payment-dialog");
    ASSERT_NE(payment, nullptr);
    EXPECT_EQ(child<QLineEdit>(payment, "payment-student")->text(), utf8("Иванова Анна"));
    typeText(child<QLineEdit>(payment, "payment-amount"), QStringLiteral("2500"));
    click(payment, QStringLiteral("payment-save"));
    // The payment is stored and the student's balance is 2500.
    ASSERT_EQ(controller->workspace()->payments().size(), 1);
    EXPECT_EQ(controller->workspace()->studentById(anna).balance, 2500);

    // The open profile keeps the numbers of the snapshot it opened with: balance 0 and no payments
    // shown.
    EXPECT_TRUE(profile->isVisible());
    EXPECT_EQ(metric("balance"), utf8("0 ₽"));
    EXPECT_EQ(textOf(profile, QStringLiteral("profile-metric-balance-label")), utf8("нет долга"));
    EXPECT_EQ(textOf(profile, QStringLiteral("profile-payments-empty")), utf8("Оплат пока нет."));
}

TEST_F(StudentProfileTest, HomeworkMenuStoresTheStatusAndSaysSo)
{
    controller->addHomework(anna, utf8("Упражнение 5"), QDate(2026, 12, 20));
    const QString id = controller->workspace()->homeworks().front().id;
    struct Case
    {
        const char *key;
        HomeworkStatus status;
        const char *snack;
    };
    // The cases run in this order, so each starts from the status the previous one stored: done,
    // then skipped, then back to assigned.
    const Case cases[] = {
        {"done", HomeworkStatus::done, "Статус: выполнено"},
        {"skipped", HomeworkStatus::skipped, "Статус: пропущено"},
        {"assigned", HomeworkStatus::assigned, "Статус: задано"},
    };
    ASSERT_NE(open(anna), nullptr);
    const QString menu = QStringLiteral("profile-homework-menu-") + id;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        click(profile, menu);
        // The same five items are offered whatever the current status.
        EXPECT_EQ(menuItems(menu),
                  (QStringList {utf8("edit=Редактировать"), utf8("done=Выполнено"),
                                utf8("skipped=Пропущено"), utf8("assigned=Вернуть в задано"),
                                utf8("archive=В архив")}));
        choose(menu, c.key);
        EXPECT_EQ(controller->workspace()->homeworks().front().status, c.status);
        const SnackBar *snack = SnackBar::current(profile);
        ASSERT_NE(snack, nullptr);
        EXPECT_EQ(snack->text(), utf8(c.snack));
    }

    click(profile, menu);
    // edit opens the homework dialog over the profile.
    choose(menu, "edit");
    EXPECT_NE(over("homework-dialog"), nullptr);
    over("homework-dialog")->reject();
    settle();

    click(profile, menu);
    // Archiving removes the item from the snapshot's homework list and keeps the profile open with
    // a snack.
    choose(menu, "archive");
    EXPECT_TRUE(controller->workspace()->homeworks().isEmpty());
    const SnackBar *snack = SnackBar::current(profile);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), utf8("Задание убрано в архив"));
    EXPECT_TRUE(profile->isVisible());
}

TEST_F(StudentProfileTest, TabFollowsTheReadingOrderOverNamedControls)
{
    controller->addHomework(anna, utf8("Упражнение 5"), QDate(2026, 12, 20));
    const QString homework = controller->workspace()->homeworks().front().id;
    ASSERT_NE(open(anna), nullptr);
    // Activating the profile puts focus on its edit button first.
    QApplication::setActiveWindow(profile);
    settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("profile-edit"));

    QStringList order;
    QStringList names;
    // Thirteen stops: three header controls, nine actions, then the homework row's menu. Each is
    // recorded before Tab is pressed, so the last entry is the one reached by twelve presses.
    for (int i = 0; i < 13; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        order.append(focused->objectName());
        names.append(QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    EXPECT_EQ(
        order,
        (QStringList {
            QStringLiteral("profile-edit"), QStringLiteral("profile-status"),
            QStringLiteral("profile-close"), QStringLiteral("profile-action-lesson"),
            QStringLiteral("profile-action-series"), QStringLiteral("profile-action-payment"),
            QStringLiteral("profile-action-services"), QStringLiteral("profile-action-package"),
            QStringLiteral("profile-action-homework"), QStringLiteral("profile-action-report"),
            QStringLiteral("profile-action-documents"), QStringLiteral("profile-action-message"),
            QStringLiteral("profile-homework-menu-") + homework}));
    EXPECT_EQ(names,
              (QStringList {utf8("Править"), utf8("Статус ученика"), utf8("Закрыть"),
                            utf8("Занятие"), utf8("Серия"), utf8("Оплата"), utf8("Предметы"),
                            utf8("Абонемент"), utf8("Задание"), QStringLiteral("PDF"),
                            utf8("Договор"), utf8("Сообщение"), utf8("Действия с заданием")}));
}

TEST_F(StudentProfileTest, AColumnScrollsToTheControlThatTabReaches)
{
    // Six packages and seven homework items above the last homework in the right column.
    const QDateTime paid(QDate(2026, 12, 1), QTime(12, 0));
    for (int i = 0; i < 6; ++i)
        controller->addLessonPackage(anna, utf8("Абонемент"), 8, 12000, paid.addDays(-i),
                                     QDate(2027, 1, 31));
    for (int i = 0; i < 8; ++i)
        controller->addHomework(anna, utf8("Упражнение"), QDate(2026, 12, 20).addDays(i));
    // at(7) is the last item in list order, the one due 27 December.
    const QString last = studentProfileData(*controller->workspace(), anna).homeworks.at(7).id;
    ASSERT_NE(open(anna), nullptr);
    QApplication::setActiveWindow(profile);
    settle();
    auto *column = profile->findChild<QScrollArea *>(QStringLiteral("profile-sections-right"));
    ASSERT_NE(column, nullptr);
    auto *menu = profile->findChild<QWidget *>(QStringLiteral("profile-homework-menu-") + last);
    ASSERT_NE(menu, nullptr);
    // True only when the menu's whole rectangle lies inside the column's viewport.
    const auto shown = [&] {
        return column->viewport()->rect().contains(
            QRect(menu->mapTo(column->viewport(), QPoint()), menu->size()));
    };
    // Before any Tab, the menu lies outside the visible part of the column.
    EXPECT_FALSE(shown());

    auto *lastAction = child<QWidget>(profile, "profile-action-message");
    ASSERT_NE(lastAction, nullptr);
    // Focus starts on the last action. Eight Tabs must land on the last homework's menu, and the
    // column must have scrolled to show it.
    lastAction->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), menu);
    EXPECT_TRUE(shown());
}

} // namespace
} // namespace kalinor::test

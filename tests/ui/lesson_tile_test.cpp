/*
 * Tests the schedule widgets through real Qt input: the compact lesson tile and its action menu,
 * the agenda panel, the schedule filters card and the period toolbar. A fixture seeds the store
 * with two students and five lessons on one day, each in a different payment state. It then
 * snapshots the store into a shared workspace that the tiles read from, so store changes made
 * after that point do not reach them. Each test builds widgets inside the fixture's window and
 * drives them with clicks, key presses or the accessibility interface. It calls settle() before
 * asserting so layouts, popups, focus moves and deletions have finished. Two derived fixtures
 * reuse the seeded data for the agenda panel and the filters card.
 */
#include "domain/formatters.h"
#include "ui/schedule/agenda_panel.h"
#include "ui/schedule/compact_lesson_tile.h"
#include "ui/schedule/period_toolbar.h"
#include "ui/schedule/schedule_filters_card.h"

#include "screen_fixture.h"
#include "ui/kit/action_menu.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/select_field.h"
#include "ui/kit/theme.h"
#include "widget_input.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace kalinor::test {
namespace {

// Converts a UTF-8 literal, so the Cyrillic expected texts compare equal to the texts the widgets
// hold.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Drains the event queue until the widgets are at rest before a test reads them.
void settle()
{
    // Several passes are needed because handling one event often posts another. A layout request,
    // a popup closing and the focus move that follows may each need their own pass.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // Objects scheduled with deleteLater, such as a closed menu, are destroyed here. A following
    // activePopupWidget() or findChild() check then cannot see a leftover.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The texts of the labels of `widget` that show now, in the order of their places.
QStringList shownTexts(const QWidget *widget)
{
    // Only labels that would show if `widget` were shown and that have text are collected. Hidden
    // or empty placeholders do not count.
    QList<const QLabel *> labels;
    for (const QLabel *label : widget->findChildren<QLabel *>()) {
        if (label->isVisibleTo(widget) && !label->text().isEmpty())
            labels.append(label);
    }
    // Labels are ordered by the top-left corner in `widget` coordinates, row first and then
    // column. The sort is stable, so labels at the same point keep findChildren order.
    std::stable_sort(labels.begin(), labels.end(), [widget](const QLabel *a, const QLabel *b) {
        const QPoint pa = a->mapTo(widget, QPoint());
        const QPoint pb = b->mapTo(widget, QPoint());
        return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    QStringList texts;
    for (const QLabel *label : labels)
        texts.append(label->text());
    return texts;
}

// All fixture lessons and payments fall on this date. The package's dates are offsets from it.
const QDate day {2026, 3, 10};

// Lessons of a real database: Анна Смирнова and Борис Котов, a package of Бориса, lessons paid
// in part, in full, beyond their price and charged to the package.
class LessonTileTest : public ScreenTest
{
protected:
    // Students are added first because lessons need their ids. Payments follow the lesson they
    // pay. Each lesson costs 2000, so 500 is a part payment, 2000 pays in full and 2500 overpays
    // by 500, which the right column shows as the overpayment.
    LessonTileTest()
    {
        StudentDraft anna = studentNamed("Анна");
        anna.firstName = s("Анна");
        anna.lastName = s("Смирнова");
        annaId = store().addStudent(anna);
        StudentDraft boris = studentNamed("Борис");
        boris.firstName = s("Борис");
        boris.lastName = s("Котов");
        borisId = store().addStudent(boris);
        // The blanks around the topic let a test check that the tile trims them.
        unpaid = lesson(annaId, 10, s(" Дроби "));
        partlyPaid = lesson(annaId, 12, {});
        pay(annaId, 500, partlyPaid);
        fullyPaid = lesson(annaId, 14, {});
        pay(annaId, 2000, fullyPaid);
        overpaid = lesson(annaId, 16, {});
        pay(annaId, 2500, overpaid);
        // The package runs from five days before to thirty days after the lesson day, so the 18:00
        // lesson falls inside it.
        store().addLessonPackage(borisId, s("Абонемент"), 8, 12000,
                                 QDateTime(day.addDays(-5), QTime(9, 0)), day.addDays(30));
        inPackage = lesson(borisId, 18, {});
        // The package lesson is the only completed one; the others stay planned.
        store().updateLessonStatus(inPackage, LessonStatus::completed);
        // The workspace is loaded last so it holds every lesson, payment and package above. Tiles
        // only ever see this snapshot.
        workspace = std::make_shared<const TutorWorkspace>(store().loadWorkspace());
        window->setGeometry(100, 100, 900, 700);
        window->show();
        // The window is shown and made active so keyboard focus and popup menus behave as in the
        // running application.
        QApplication::setActiveWindow(window.get());
    }

    // A menu left open by a failed assertion is closed here so it does not stay the active popup.
    ~LessonTileTest() override
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    // Every fixture lesson starts on the hour of `day`, lasts 60 minutes and costs 2000.
    QString lesson(const QString &student, int hour, const QString &topic)
    {
        return store().addLesson(student, QDateTime(day, QTime(hour, 0)), 60, topic, 2000);
    }

    void pay(const QString &student, qint64 amount, const QString &lessonId)
    {
        // Payments are dated 20:00 on the lesson day, made by an individual, and tied to one
        // lesson by id.
        store().addPayment(student, amount, QDateTime(day, QTime(20, 0)), PaymentPurpose::lesson,
                           PaymentPayerType::individual, lessonId);
    }

    // A tile in the window showing the lesson.
    CompactLessonTile *tile(const QString &lessonId, LessonExtras extras = {},
                            bool conflict = false, int width = 700)
    {
        // The tile is parented to the window so the window deletes it if the test does not. Its
        // height comes from heightFor because the tile's height is fixed by its width.
        auto *tile = new CompactLessonTile(window.get());
        tile->showLesson(workspace->lessonById(lessonId), *workspace, conflict, extras);
        // Example: at the default width of 700 the tile gets exactly
        // CompactLessonTile::heightFor(700) pixels.
        tile->setGeometry(10, 10, width, CompactLessonTile::heightFor(width));
        tile->show();
        // The layout settles before the caller reads child geometry or visibility.
        settle();
        return tile;
    }

    static QToolButton *menuButton(CompactLessonTile *tile)
    {
        // The menu button is found by the object name "lesson-tile-<id>-actions". A null result
        // means the tile lacks it, and callers assert on that.
        return tile->findChild<QToolButton *>(QStringLiteral("lesson-tile-") + tile->lessonId()
                                              + QStringLiteral("-actions"));
    }

    QString annaId, borisId;
    QString unpaid, partlyPaid, fullyPaid, overpaid, inPackage;
    std::shared_ptr<const TutorWorkspace> workspace;
    // Members are initialised before the constructor body runs, so the window already exists when
    // the fixture and derived fixtures parent widgets to it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

TEST_F(LessonTileTest, TheMenuListsTheActionsInOrderAndAsksForTheRestOfAPartPayment)
{
    // The six entries every tile menu ends with, in menu order.
    const QStringList actions = {s("Редактировать"), s("Проведено"), s("Перенести"),
                                 s("Оплата"),        s("Отменить"),  s("В архив")};
    QStringList topUp = actions;
    // For a lesson paid only in part, the payment entry at index 3 reads "Доплатить" instead. Only
    // its text changes; its key stays "payment".
    topUp[3] = s("Доплатить");
    const struct
    {
        const char *name;
        QString lessonId;
        // The first flag offers the documents entry and button, the second the message entry and
        // button, as the cases below show.
        LessonExtras extras;
        QStringList entries;
        // Object-name suffixes of menu items to look up. An empty list skips that check for the
        // case.
        QStringList keys;
    } cases[] = {
        {"unpaid, nothing optional", unpaid, {}, actions, {}},
        {"paid in part", partlyPaid, {}, topUp, {}},
        {"paid in full", fullyPaid, {}, actions, {}},
        {"paid beyond its price", overpaid, {}, actions, {}},
        {"documents and message offered",
         unpaid,
         {true, true, false},
         QStringList {s("Документы"), s("Сообщение")} + actions,
         {s("documents"), s("message"), s("edit"), s("done"), s("move"), s("payment"), s("cancel"),
          s("archive")}},
        {"message only",
         partlyPaid,
         {false, true, false},
         QStringList {s("Сообщение")} + topUp,
         {}},
    };
    // Each case builds a fresh tile and deletes it at the end, so no earlier menu or tile affects
    // the next case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CompactLessonTile *shown = tile(c.lessonId, c.extras);
        QToolButton *button = menuButton(shown);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolTip(), s("Действия"));
        QAccessibleInterface *opener = QAccessible::queryAccessibleInterface(button);
        EXPECT_EQ(opener->text(QAccessible::Name), s("Действия"));
        // Whose lesson the menu acts on, since every tile has one.
        const Lesson &lesson = workspace->lessonById(c.lessonId);
        // The description joins the date, the start time and the student's full name with single
        // spaces, so identical "Действия" buttons can be told apart.
        EXPECT_EQ(opener->text(QAccessible::Description),
                  dateText(lesson.startsAt.date()) + QLatin1Char(' ')
                      + lessonTime(lesson.startsAt) + QLatin1Char(' ')
                      + workspace->studentById(lesson.studentId).fullName());
        // Before the click, the button reports that it opens a popup and that it is closed.
        EXPECT_TRUE(opener->state().hasPopup);
        EXPECT_TRUE(opener->state().collapsed);

        QTest::mouseClick(button, Qt::LeftButton);
        QWidget *menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        // The menu is named after its button plus "-menu". Item names and the accessibility checks
        // below rely on that link.
        EXPECT_EQ(menu->objectName(), button->objectName() + s("-menu"));
        EXPECT_TRUE(opener->state().expanded);
        // The open popup is expected to be the last accessible child of the button. Its parent
        // links back to the button.
        QAccessibleInterface *popup = opener->child(opener->childCount() - 1);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->object(), menu);
        EXPECT_EQ(popup->role(), QAccessible::PopupMenu);
        EXPECT_EQ(popup->parent()->object(), button);
        QStringList entries;
        // Every child must be a menu item, and their names are collected in order, so a reordered
        // menu fails the comparison.
        for (int i = 0; i < popup->childCount(); ++i) {
            EXPECT_EQ(popup->child(i)->role(), QAccessible::MenuItem);
            entries.append(popup->child(i)->text(QAccessible::Name));
        }
        EXPECT_EQ(entries, c.entries);
        for (const QString &key : c.keys)
            EXPECT_NE(menu->findChild<QAbstractButton *>(button->objectName() + s("-menu-") + key),
                      nullptr)
                << key.toStdString();
        // The menu is closed before its tile is deleted, so the popup never outlives its button.
        menu->close();
        delete shown;
    }
}

TEST_F(LessonTileTest, TheMenuIsUsedFromTheKeyboardAndASecondPressClosesIt)
{
    // A part-paid lesson gives the menu Редактировать, Проведено, Перенести, Доплатить, Отменить,
    // В архив. The key cases below move through that list.
    CompactLessonTile *shown = tile(partlyPaid);
    QList<std::pair<QString, LessonAction>> chosen;
    QObject::connect(shown, &CompactLessonTile::actionChosen,
                     [&chosen](const QString &id, LessonAction action) {
                         chosen.append({id, action});
                     });
    QToolButton *button = menuButton(shown);
    // Reads the accessible name of the focused widget. While the menu is open, that is the
    // highlighted item.
    const auto focusedItem = [] {
        QWidget *focused = QApplication::focusWidget();
        return focused ? QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name)
                       : QString();
    };

    const struct
    {
        const char *name;
        QList<int> keys;
        const char *focused; // before the last key
        LessonAction chosen;
    } cases[] = {
        {"down twice, Enter",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         "Перенести",
         LessonAction::move},
        {"End, up, Enter",
         {Qt::Key_End, Qt::Key_Up, Qt::Key_Enter},
         "Отменить",
         LessonAction::cancel},
        {"past the end stays at the end",
         {Qt::Key_End, Qt::Key_Down, Qt::Key_Space},
         "В архив",
         LessonAction::archive},
        {"End, Home, Space",
         {Qt::Key_End, Qt::Key_Home, Qt::Key_Space},
         "Редактировать",
         LessonAction::edit},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        chosen.clear();
        button->setFocus();
        // Space on the focused button opens the menu with the keyboard already on its first entry.
        QTest::keyClick(button, Qt::Key_Space);
        QWidget *menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(focusedItem(), s("Редактировать"));
        for (qsizetype i = 0; i < c.keys.size(); ++i) {
            // The highlighted item is checked just before the last key, the one that activates it.
            if (i + 1 == c.keys.size()) {
                EXPECT_EQ(focusedItem(), s(c.focused));
            }
            // Keys go to whatever holds focus now, which is the menu item, not the button.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(c.keys[i]));
        }
        settle();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        // Activation closes the popup and emits actionChosen exactly once, with the tile's lesson
        // id.
        ASSERT_EQ(chosen.size(), 1);
        EXPECT_EQ(chosen.front().first, partlyPaid);
        EXPECT_EQ(chosen.front().second, c.chosen);
    }

    // Escape closes a menu opened by the mouse and leaves the keyboard on its button.
    chosen.clear();
    // Another widget holds focus before the menu opens. The check after Escape therefore shows
    // that focus goes to the menu button, not back to this widget.
    auto *elsewhere = new QPushButton(s("Другое"), window.get());
    elsewhere->show();
    elsewhere->setFocus();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // Up on the first entry keeps it highlighted; the menu does not wrap.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(focusedItem(), s("Редактировать"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(window->focusWidget(), button);
    EXPECT_TRUE(chosen.isEmpty());

    // Pressing the button again while its menu is open closes the menu and opens no other.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    // The second click on the button closes the open menu and is not taken as a new open.
    QTest::mouseClick(button, Qt::LeftButton);
    settle();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(chosen.isEmpty());
    // A click on an item chooses it.
    QTest::mouseClick(button, Qt::LeftButton);
    // The top-up entry is still looked up by the "payment" key, and its choice is reported as
    // LessonAction::payment.
    auto *item = QApplication::activePopupWidget()->findChild<QAbstractButton *>(
        button->objectName() + s("-menu-payment"));
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(item, Qt::LeftButton);
    settle();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.front().second, LessonAction::payment);
}

TEST_F(LessonTileTest, TheMenuOpensUnderItsButtonOrAboveItInsideTheWindow)
{
    // A plain button gets an action menu from attachActionMenu. The item list comes from the
    // lambda, and the chosen key is ignored here.
    auto *button = new QPushButton(s("Добавить"), window.get());
    button->setObjectName(QStringLiteral("add"));
    attachActionMenu(
        button,
        [] {
            return QList<ActionMenuItem> {{s("one"), s("Одно занятие"), s("event")},
                                          {s("series"), s("Серия занятий"), s("event_repeat")}};
        },
        [](const QString &) {});
    // Attaching the menu keeps the button's own text as its accessible name.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
              s("Добавить"));
    const struct
    {
        const char *name;
        QPoint at;
        // The window is 900 by 700 and the button 110 by 40. At y 640 the button ends 20 pixels
        // above the window's bottom, so the menu opens above. At x 780 only 120 pixels remain to
        // the right edge, and the menu must still fit inside the window.
        bool below;
    } cases[] = {{"at the top", {20, 20}, true},
                 {"at the bottom", {20, 640}, false},
                 {"at the right edge", {780, 20}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        button->setGeometry(QRect(c.at, QSize(110, 40)));
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
        QWidget *menu = QApplication::activePopupWidget();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->objectName(), s("add-menu"));
        const QRect placed = menu->geometry();
        // The anchor is taken in global coordinates because the popup's geometry is global. The
        // top-level window's geometry is global as well.
        const QRect anchor(button->mapToGlobal(QPoint()), button->size());
        // Below means wholly under the button and above means wholly over it; overlapping the
        // button fails both.
        EXPECT_EQ(placed.top() > anchor.bottom(), c.below);
        EXPECT_EQ(placed.bottom() < anchor.top(), !c.below);
        EXPECT_TRUE(window->geometry().contains(placed));
        menu->close();
        settle();
    }
}

TEST_F(LessonTileTest, TheRightColumnTellsWhatIsPaidOrThatThePackageCovers)
{
    const struct
    {
        const char *name;
        QString lessonId;
        LessonExtras extras;
        QStringList texts;
        bool documents;
        bool message;
    } cases[] = {
        {"unpaid, with its topic trimmed",
         unpaid,
         {},
         {s("10:00 · 60 мин"), s("Смирнова Анна"), s("Стоимость: 2 000 ₽"), s("Дроби"),
          s("Оплачено: 0 ₽"), s("Осталось: 2 000 ₽"), s("запланировано"),
          s("не оплачено")},
         false,
         false},
        {"paid beyond its price",
         overpaid,
         {true, true, false},
         {s("16:00 · 60 мин"), s("Смирнова Анна"), s("Стоимость: 2 000 ₽"),
          s("Оплачено: 2 500 ₽"), s("Осталось: 0 ₽"),
          s("Переплата: 500 ₽"), s("запланировано"), s("оплачено")},
         true,
         true},
        {"charged to a package",
         inPackage,
         {false, true, false},
         {s("18:00 · 60 мин"), s("Котов Борис"), s("Стоимость: 2 000 ₽"),
          s("Оплата учитывается в абонементе"), s("проведено"), s("в абонементе")},
         false,
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CompactLessonTile *shown = tile(c.lessonId, c.extras);
        QStringList texts = shownTexts(shown);
        QStringList expected = c.texts;
        // Both lists are sorted, so only which texts show is checked, not their order.
        texts.sort();
        expected.sort();
        EXPECT_EQ(texts, expected);
        const QString name = s("lesson-tile-") + c.lessonId;
        EXPECT_EQ(shown->objectName(), name);
        auto *documents = shown->findChild<QPushButton *>(name + s("-documents"));
        auto *message = shown->findChild<QPushButton *>(name + s("-message"));
        // Both buttons exist on every tile. Only their visibility follows the extras flags.
        ASSERT_NE(documents, nullptr);
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(documents->isVisibleTo(shown), c.documents);
        EXPECT_EQ(message->isVisibleTo(shown), c.message);
        delete shown;
    }
}

TEST_F(LessonTileTest, AReusedTileShowsTheNewLessonAndItsButtonsReportIt)
{
    CompactLessonTile *shown = tile(overpaid, {true, true, false});
    QList<std::pair<QString, LessonAction>> chosen;
    QObject::connect(shown, &CompactLessonTile::actionChosen,
                     [&chosen](const QString &id, LessonAction action) {
                         chosen.append({id, action});
                     });
    // The tile that showed the overpaid lesson is reused for the package lesson. Its object name,
    // texts and button names must all follow the new id.
    shown->showLesson(workspace->lessonById(inPackage), *workspace, false, {true, true, false});
    settle();
    EXPECT_EQ(shown->objectName(), s("lesson-tile-") + inPackage);
    EXPECT_FALSE(shownTexts(shown).contains(s("Переплата: 500 ₽")));
    EXPECT_TRUE(shownTexts(shown).contains(s("Оплата учитывается в абонементе")));
    // The buttons are found by names built from the new id. A click must report that id, not the
    // one shown before.
    QTest::mouseClick(
        child<QPushButton>(shown,
                           (s("lesson-tile-") + inPackage + s("-documents")).toUtf8().constData()),
        Qt::LeftButton);
    QTest::mouseClick(
        child<QPushButton>(shown,
                           (s("lesson-tile-") + inPackage + s("-message")).toUtf8().constData()),
        Qt::LeftButton);
    const QList<std::pair<QString, LessonAction>> expected = {{inPackage, LessonAction::documents},
                                                              {inPackage, LessonAction::message}};
    EXPECT_EQ(chosen, expected);
}

// How many pixels along the tile's left edge, at half its height, are near `color`.
int edgePixelsNear(QWidget *widget, const QColor &color)
{
    const QImage image = widget->grab().toImage();
    int near = 0;
    for (int x = 0; x < 3; ++x) {
        const QColor pixel = image.pixelColor(x, image.height() / 2);
        const int distance = std::abs(pixel.red() - color.red())
            + std::abs(pixel.green() - color.green()) + std::abs(pixel.blue() - color.blue());
        near += distance < 90 ? 1 : 0;
    }
    return near;
}

TEST_F(LessonTileTest, AnOverlappingLessonHasTheChipAndTheErrorBorder)
{
    // A fresh tile per flag: the "накладка" chip and the error-coloured left edge appear together,
    // and only for a conflict.
    for (const bool conflict : {false, true}) {
        SCOPED_TRACE(conflict ? "overlapping" : "alone");
        CompactLessonTile *shown = tile(unpaid, {}, conflict);
        EXPECT_EQ(shownTexts(shown).contains(s("накладка")), conflict);
        EXPECT_EQ(edgePixelsNear(shown, Theme::palette().error) > 0, conflict);
        delete shown;
    }
    // A reused tile drops both when its lesson no longer overlaps.
    CompactLessonTile *shown = tile(unpaid, {}, true);
    // Showing the same lesson again without the conflict flag must remove the chip and repaint the
    // edge.
    shown->showLesson(workspace->lessonById(unpaid), *workspace, false, {});
    settle();
    EXPECT_FALSE(shownTexts(shown).contains(s("накладка")));
    EXPECT_EQ(edgePixelsNear(shown, Theme::palette().error), 0);
}

TEST_F(LessonTileTest, TheSummaryStandsBesideFrom520AndTheLongestContentFitsTheFixedHeight)
{
    // The longest content: a long name and topic, a conflict, four amount lines and two buttons.
    const QString longText = s("Очень длинное имя ученика, которое никак не помещается в одну "
                               "строку и даже в две строки, а потому обрезается многоточием");
    // A workspace with one student and one lesson, both carrying the long text as name and topic.
    TutorWorkspace::Data data;
    Student student;
    student.id = s("student-long");
    student.name = longText;
    data.students.append(student);
    // The lesson keeps the overpaid lesson's id, so the copied payments still apply to it and it
    // shows four amount lines.
    Lesson lesson = workspace->lessonById(overpaid);
    lesson.studentId = student.id;
    lesson.topic = longText;
    data.lessons.append(lesson);
    data.payments = workspace->payments();
    const TutorWorkspace longest(data);

    // The summary moves beside the name once 520 pixels are left after this padding. Tile widths
    // 541 and 542 fall on either side of that.
    const int summaryPadding = 22; // 14 at the left, 8 at the right
    const struct
    {
        int width;
        bool beside;
    } cases[] = {
        {320, false}, {519 + summaryPadding, false}, {520 + summaryPadding, true}, {900, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        auto *shown = new CompactLessonTile(window.get());
        // The conflict flag and both extras are on, so the chip and both buttons add to the
        // height.
        shown->showLesson(lesson, longest, true, {true, true, false});
        shown->setGeometry(0, 0, c.width, CompactLessonTile::heightFor(c.width));
        shown->show();
        settle();
        // The instance's heightForWidth must agree with the static heightFor that callers use to
        // size the tile.
        EXPECT_EQ(shown->heightForWidth(c.width), CompactLessonTile::heightFor(c.width));

        // What the layout needs at this width must fit in the fixed height, or lines would be cut.
        EXPECT_LE(shown->layout()->totalHeightForWidth(c.width),
                  CompactLessonTile::heightFor(c.width));
        const QLabel *price = nullptr;
        const QLabel *name = nullptr;
        const QLabel *topic = nullptr;
        for (const QLabel *label : shown->findChildren<QLabel *>()) {
            if (label->text().startsWith(s("Стоимость")))
                price = label;
            // Name and topic carry the same text. The name label is told apart by its "role"
            // property "strong".
            if (label->text() == longText)
                (label->property("role") == s("strong") ? name : topic) = label;
        }
        ASSERT_NE(price, nullptr);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(topic, nullptr);
        const QRect priceRect(price->mapTo(shown, QPoint()), price->size());
        const QRect nameRect(name->mapTo(shown, QPoint()), name->size());
        // Beside means the price starts above the name's bottom and to the right of the name's
        // right edge. Stacked fails both.
        EXPECT_EQ(priceRect.top() < nameRect.bottom(), c.beside);
        EXPECT_EQ(priceRect.left() > nameRect.right(), c.beside);
        // The name and the topic keep two lines each; every part shown lies inside its parent.
        EXPECT_EQ(name->height(), 2 * name->fontMetrics().lineSpacing());
        EXPECT_EQ(topic->height(), 2 * topic->fontMetrics().lineSpacing());
        // Each visible descendant must lie inside its parent's rectangle, so nothing spills out of
        // the tile.
        for (const QWidget *part : shown->findChildren<QWidget *>()) {
            if (part->isVisibleTo(shown)) {
                EXPECT_TRUE(part->parentWidget()->rect().contains(part->geometry()))
                    << part->metaObject()->className();
            }
        }
        delete shown;
    }
}

// An agenda panel in a scrolled window, as the page holds it.
class AgendaPanelTest : public LessonTileTest
{
protected:
    AgendaPanelTest()
    {
        // A resizable area makes the panel take the viewport's width, so tiles are laid out at the
        // real width.
        area->setWidgetResizable(true);
        // The area owns the panel from here on and deletes it with the window.
        area->setWidget(panel);
        area->setGeometry(0, 0, 900, 700);
        area->show();
    }

    // Shows the lessons of the selected day and of the period. It uses the fixture workspace
    // unless another is passed, a predicate that returns false for every id, and empty extras.
    void show(QDate selected, const QList<Lesson> &dayLessons, const QList<Lesson> &periodLessons,
              std::shared_ptr<const TutorWorkspace> shown = {})
    {
        panel->showLessons(shown ? shown : workspace, selected, dayLessons, periodLessons,
                           [](const QString &) { return false; }, {});
        settle();
    }

    // Maps ids to the fixture's lessons and keeps their order, which the panel is expected to
    // keep.
    QList<Lesson> lessons(const QStringList &ids) const
    {
        QList<Lesson> found;
        for (const QString &id : ids)
            found.append(workspace->lessonById(id));
        return found;
    }

    // The collapsible period section, found by name. It is null if the panel has not built it.
    CollapsibleSection *section() const
    {
        return panel->findChild<CollapsibleSection *>(QStringLiteral("agenda-period"));
    }

    QScrollArea *area = new QScrollArea(window.get());
    AgendaPanel *panel = new AgendaPanel;
};

TEST_F(AgendaPanelTest, TheDayAndThePeriodShowTheirLessonsTheirCountOrTheirEmptyText)
{
    const struct
    {
        const char *name;
        QDate selected;
        QStringList day;
        QStringList period;
        const char *title;
        const char *sectionTitle;
    } cases[] = {
        {"nothing", {2026, 3, 13}, {}, {}, "День: 13.03.2026", "13.03.2026 · 0 занятий"},
        {"the period only",
         {2026, 3, 11},
         {},
         {unpaid, overpaid},
         "День: 11.03.2026",
         "11.03.2026 · 2 занятий"},
        {"the day and the period",
         day,
         {unpaid, partlyPaid, inPackage},
         {unpaid, partlyPaid, fullyPaid, overpaid, inPackage},
         "День: 10.03.2026",
         "10.03.2026 · 5 занятий"},
        {"back to one",
         day,
         {fullyPaid},
         {fullyPaid},
         "День: 10.03.2026",
         "10.03.2026 · 1 занятий"},
    };
    // The section is expanded first so the period list is built and its keys can be read.
    section()->setExpanded(true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        show(c.selected, lessons(c.day), lessons(c.period));
        EXPECT_EQ(child<QLabel>(panel, "agenda-day-title")->text(), s(c.title));
        EXPECT_EQ(section()->header()->text(), s(c.sectionTitle));
        EXPECT_EQ(child<QLabel>(panel, "agenda-day-empty")->isVisibleTo(panel), c.day.isEmpty());
        EXPECT_EQ(child<QLabel>(panel, "agenda-period-empty")->isVisibleTo(panel),
                  c.period.isEmpty());
        // The day's tiles, in order, with a divider between two of them.
        QStringList dayTiles;
        int dividers = 0;
        QWidget *dayCard = child<QWidget>(panel, "agenda-day");
        // All descendants of the day card are walked. Tiles are collected in child order, and
        // dividers are found by the "hdivider" role.
        for (const QWidget *part : dayCard->findChildren<QWidget *>()) {
            if (auto *tile = qobject_cast<const CompactLessonTile *>(part))
                dayTiles.append(tile->lessonId());
            if (part->property("role") == s("hdivider"))
                ++dividers;
        }
        EXPECT_EQ(dayTiles, c.day);
        // n tiles need n - 1 dividers. std::max keeps the count at 0 for an empty day, where n - 1
        // would be -1.
        EXPECT_EQ(dividers, std::max<qsizetype>(0, c.day.size() - 1));
        auto *list = panel->findChild<LazyColumn *>();
        ASSERT_NE(list, nullptr);
        // The period list holds lesson ids as keys, in the order given.
        EXPECT_EQ(list->keys(), c.period);
    }
    QAccessibleInterface *header = QAccessible::queryAccessibleInterface(section()->header());
    EXPECT_EQ(header->text(QAccessible::Description), s("Все занятия периода"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(child<QWidget>(panel, "agenda-add-lesson"))
                  ->text(QAccessible::Name),
              s("Создать занятие на этот день"));
}

TEST_F(AgendaPanelTest, TheAddButtonAndTheTilesReportToTheOwner)
{
    int adds = 0;
    QList<std::pair<QString, LessonAction>> chosen;
    QObject::connect(panel, &AgendaPanel::addLessonRequested, [&adds] { ++adds; });
    QObject::connect(panel, &AgendaPanel::actionChosen,
                     [&chosen](const QString &id, LessonAction action) {
                         chosen.append({id, action});
                     });
    section()->setExpanded(true);
    // The first extras flag shows the documents button on the day tile and on the period tile. A
    // click on either reaches the panel's own actionChosen.
    panel->showLessons(workspace, day, lessons({unpaid}), lessons({overpaid}),
                       [](const QString &) { return false; }, {true, false, false});
    settle();
    QTest::mouseClick(child<QToolButton>(panel, "agenda-add-lesson"), Qt::LeftButton);
    for (const QString &id : {unpaid, overpaid}) {
        auto *documents = panel->findChild<QPushButton *>(s("lesson-tile-") + id + s("-documents"));
        ASSERT_NE(documents, nullptr) << id.toStdString();
        QTest::mouseClick(documents, Qt::LeftButton);
    }
    EXPECT_EQ(adds, 1);
    const QList<std::pair<QString, LessonAction>> expected = {{unpaid, LessonAction::documents},
                                                              {overpaid, LessonAction::documents}};
    EXPECT_EQ(chosen, expected);
}

TEST_F(AgendaPanelTest, ANewShowKeepsTheDayTilesAndTabGoesThroughThemToThePeriod)
{
    section()->setExpanded(true);
    show(day, lessons({unpaid, partlyPaid}), lessons({overpaid}));
    const QList<CompactLessonTile *> before =
        child<QWidget>(panel, "agenda-day")->findChildren<CompactLessonTile *>();
    // The second show lists the same number of day lessons in a new order.
    show(day, lessons({fullyPaid, unpaid}), lessons({overpaid}));
    const QList<CompactLessonTile *> after =
        child<QWidget>(panel, "agenda-day")->findChildren<CompactLessonTile *>();
    // The same two tile objects are kept in the same child order. They are reused to show the new
    // ids in the new order, not recreated.
    EXPECT_EQ(after, before);
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0]->lessonId(), fullyPaid);
    EXPECT_EQ(after[1]->lessonId(), unpaid);

    // With empty extras, each tile offers only its menu button to Tab. The chain runs from the add
    // button through the day tiles, then the period header, then the period tiles.
    child<QWidget>(panel, "agenda-add-lesson")->setFocus();
    QStringList chain;
    for (int i = 0; i < 5; ++i) {
        chain.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QStringList expected = {
        s("agenda-add-lesson"), s("lesson-tile-") + fullyPaid + s("-actions"),
        s("lesson-tile-") + unpaid + s("-actions"), s("agenda-period-header"),
        s("lesson-tile-") + overpaid + s("-actions")};
    EXPECT_EQ(chain, expected);
}

TEST_F(AgendaPanelTest, AMonthOfThreeHundredLessonsBuildsOnlyTheTilesInView)
{
    TutorWorkspace::Data data;
    data.students = workspace->students();
    QList<Lesson> period;
    // Ten lessons a day from 1 March, hourly from 08:00. Example: i = 123 starts on day 1 + 12 =
    // 13 at 8 + 3 = 11:00 and is named "lesson-123", because the number is padded to three digits.
    for (int i = 0; i < 300; ++i) {
        Lesson lesson;
        lesson.id = s("lesson-%1").arg(i, 3, 10, QLatin1Char('0'));
        lesson.studentId = annaId;
        lesson.startsAt = QDateTime(QDate(2026, 3, 1 + i / 10), QTime(8 + i % 10, 0));
        lesson.durationMinutes = 60;
        lesson.price = 2000;
        period.append(lesson);
    }
    data.lessons = period;
    // The busy workspace has the fixture's students but no payments or packages.
    const auto busy = std::make_shared<const TutorWorkspace>(data);
    // The first three lessons form the day and all 300 form the period, while the section is still
    // folded.
    show(QDate(2026, 3, 1), period.mid(0, 3), period, busy);
    auto *list = panel->findChild<LazyColumn *>();
    ASSERT_NE(list, nullptr);
    EXPECT_LE(list->builtRows(), 1); // folded: only the row that measured the height

    section()->setExpanded(true);
    settle();
    list = panel->findChild<LazyColumn *>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->keys().size(), 300);
    // Scrolls so the list's top reaches the viewport's top. The list's offset in the panel equals
    // the scroll value that does this.
    area->verticalScrollBar()->setValue(list->mapTo(panel, QPoint()).y());
    settle();
    const int tileHeight = CompactLessonTile::heightFor(list->width());
    // Rows that fit the viewport, plus one partly shown. Example: a 700-pixel viewport and
    // 100-pixel tiles give 8, and up to 12 rows are accepted with the margin below.
    const qsizetype inView = area->viewport()->height() / tileHeight + 1;
    EXPECT_GE(list->builtRows(), 1);
    EXPECT_LE(list->builtRows(), inView + 4);
    // The first tiles are there, as high as the width makes them.
    QWidget *built = list->rowOf(s("lesson-000"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->height(), tileHeight);
    EXPECT_EQ(list->rowOf(s("lesson-150")), nullptr);

    // At the end of the list the last lessons are built, and still only a screen of them.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    settle();
    // At the bottom the last row exists and the first has been released, so rows are built and
    // dropped as they enter and leave the view.
    EXPECT_NE(list->rowOf(s("lesson-299")), nullptr);
    EXPECT_EQ(list->rowOf(s("lesson-000")), nullptr);
    EXPECT_LE(list->builtRows(), inView + 4);
}

// A filters card with the two students of the database.
class FiltersCardTest : public LessonTileTest
{
protected:
    FiltersCardTest()
    {
        // Starts with no extra search words and a found count of 5.
        card->setStudents(workspace->students(), {});
        card->showFilter({}, 5);
        card->setGeometry(0, 0, 1000, 260);
        card->show();
        // Each emitted filter is recorded and fed back with a count of 1, as an owner would apply
        // it. It is connected after the initial showFilter, so the set-up emits nothing into the
        // record.
        QObject::connect(card, &ScheduleFiltersCard::filterChanged,
                         [this](const ScheduleFilter &filter) {
                             emitted.append(filter);
                             card->showFilter(filter, 1);
                         });
        settle();
    }

    QLineEdit *search() const { return edit(card, "schedule-student-search"); }
    QPushButton *reset() const { return child<QPushButton>(card, "schedule-reset"); }
    QPushButton *allStudents() const { return child<QPushButton>(card, "schedule-all-students"); }

    // Types into the search field and chooses the first suggestion.
    void chooseStudent(const QString &query)
    {
        search()->setFocus();
        typeText(search(), query);
        QTest::keyClick(search(), Qt::Key_Return);
        settle();
    }

    ScheduleFiltersCard *card = new ScheduleFiltersCard(window.get());
    QList<ScheduleFilter> emitted;
};

TEST_F(FiltersCardTest, TypedTextWithoutAChoiceShowsAllStudentsButLeavesResetOff)
{
    EXPECT_FALSE(allStudents()->isVisibleTo(card));
    EXPECT_FALSE(reset()->isEnabled());
    EXPECT_EQ(child<QLabel>(card, "schedule-found")->text(), s("Найдено: 5"));
    search()->setFocus();
    // Typing without choosing a suggestion emits nothing. The all-students button shows while
    // there is text, and reset stays off because the filter is still empty.
    typeText(search(), s("Ан"));
    settle();
    EXPECT_TRUE(emitted.isEmpty());
    EXPECT_TRUE(allStudents()->isVisibleTo(card));
    EXPECT_FALSE(reset()->isEnabled());

    // "Все ученики" empties the text.
    QTest::mouseClick(allStudents(), Qt::LeftButton);
    settle();
    EXPECT_EQ(search()->text(), QString());
    EXPECT_FALSE(allStudents()->isVisibleTo(card));
}

TEST_F(FiltersCardTest, TheChosenStudentStaysOnlyWhileTheTextIsTheirFullName)
{
    // A partial last name finds the student. The field then shows the full name, last name first,
    // and reset turns on.
    chooseStudent(s("Смирн"));
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted.back().studentId, annaId);
    EXPECT_EQ(search()->text(), s("Смирнова Анна"));
    EXPECT_TRUE(reset()->isEnabled());
    EXPECT_TRUE(allStudents()->isVisibleTo(card));

    const struct
    {
        const char *name;
        QList<int> keys; // typed at the end of the text
        const char *text;
        bool kept;
    } cases[] = {
        {"a blank after the name", {Qt::Key_Space}, "Смирнова Анна ", true},
        {"back to the name", {Qt::Key_Backspace}, "Смирнова Анна", true},
        {"a letter less", {Qt::Key_Backspace}, "Смирнова Анн", false},
        {"the name again, typed", {Qt::Key_A}, "Смирнова Анна", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        emitted.clear();
        // The cursor moves to the end without selecting, so each key appends to the text.
        search()->end(false);
        for (const int key : c.keys) {
            if (key == Qt::Key_A)
                typeText(search(), s("а"));
            else
                QTest::keyClick(search(), Qt::Key(key));
        }
        settle();
        EXPECT_EQ(search()->text(), s(c.text));
        if (c.kept) {
            EXPECT_TRUE(emitted.isEmpty());
        } else if (!emitted.isEmpty()) {
            EXPECT_EQ(emitted.back().studentId, std::nullopt);
        }
        // Reset is on only while a student is chosen; the text alone does not turn it on.
        EXPECT_EQ(reset()->isEnabled(), c.kept);
        EXPECT_TRUE(allStudents()->isVisibleTo(card));
    }

    // Another student chosen, then the text cleared: no student.
    search()->selectAll();
    QTest::keyClick(search(), Qt::Key_Backspace);
    chooseStudent(s("Котов"));
    EXPECT_EQ(emitted.back().studentId, borisId);
    search()->selectAll();
    QTest::keyClick(search(), Qt::Key_Backspace);
    settle();
    EXPECT_EQ(emitted.back().studentId, std::nullopt);
    // With the text cleared, the student is gone and the all-students button hides again.
    EXPECT_FALSE(allStudents()->isVisibleTo(card));
}

TEST_F(FiltersCardTest, StatusAndConflictsSetTheirPartAndResetClearsAllButTheText)
{
    chooseStudent(s("Котов"));
    chooseItem(child<SelectField>(card, "schedule-status"), s("проведено"));
    settle();
    QTest::mouseClick(child<QPushButton>(card, "schedule-conflicts-only"), Qt::LeftButton);
    settle();
    // Three filters in order: the student, then the status added, then conflicts only added on
    // top.
    ASSERT_EQ(emitted.size(), 3);
    // ScheduleFilter is built as student id, status and the conflicts-only flag.
    const ScheduleFilter all {borisId, LessonStatus::completed, true};
    const ScheduleFilter byStudentAndStatus {borisId, LessonStatus::completed, false};
    EXPECT_EQ(emitted[1], byStudentAndStatus);
    EXPECT_EQ(emitted[2], all);
    EXPECT_TRUE(child<QPushButton>(card, "schedule-conflicts-only")->isChecked());

    const struct
    {
        const char *status;
        std::optional<LessonStatus> expected;
    } statuses[] = {{"перенесено", LessonStatus::moved},
                    {"отменено", LessonStatus::canceled},
                    {"запланировано", LessonStatus::planned},
                    {"Все статусы", std::nullopt}};
    for (const auto &c : statuses) {
        SCOPED_TRACE(c.status);
        chooseItem(child<SelectField>(card, "schedule-status"), s(c.status));
        settle();
        EXPECT_EQ(emitted.back().status, c.expected);
    }

    QTest::mouseClick(reset(), Qt::LeftButton);
    settle();
    // Reset emits an empty filter but leaves the typed name. The all-students button stays visible
    // because the text remains.
    EXPECT_EQ(emitted.back(), ScheduleFilter {});
    EXPECT_EQ(search()->text(), s("Котов Борис"));
    EXPECT_FALSE(reset()->isEnabled());
    EXPECT_FALSE(child<QPushButton>(card, "schedule-conflicts-only")->isChecked());
    EXPECT_EQ(child<SelectField>(card, "schedule-status")->currentText(), s("Все статусы"));
    EXPECT_TRUE(allStudents()->isVisibleTo(card));
}

TEST_F(FiltersCardTest, TabFollowsTheReadingOrderAndTheControlsAreNamed)
{
    chooseStudent(s("Котов"));
    search()->setFocus();
    QStringList chain;
    // Each stop records the object name with the accessible name, so a control reached in the
    // right order but unnamed still fails.
    for (int i = 0; i < 5; ++i) {
        QWidget *focused = QApplication::focusWidget();
        chain.append(focused->objectName() + s(": ")
                     + QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name));
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    const QStringList expected = {
        s("schedule-student-search: Ученик"), s("schedule-status: Статус"),
        s("schedule-conflicts-only: Накладки"), s("schedule-all-students: Все ученики"),
        s("schedule-reset: Сброс")};
    EXPECT_EQ(chain, expected);
}

TEST_F(FiltersCardTest, NewExtraWordsFindTheirStudentAndTheTextStays)
{
    chooseStudent(s("Котов"));
    // Extra search words are keyed by student id. Giving a new list keeps the current text and the
    // chosen student.
    card->setStudents(workspace->students(), {{annaId, {s("Алгебра")}}});
    settle();
    EXPECT_EQ(search()->text(), s("Котов Борис"));
    EXPECT_EQ(emitted.back().studentId, borisId);
    search()->selectAll();
    QTest::keyClick(search(), Qt::Key_Backspace);
    // A lowercase fragment of an extra word finds its student. The field then shows that student's
    // full name.
    chooseStudent(s("алгеб"));
    EXPECT_EQ(emitted.back().studentId, annaId);
    EXPECT_EQ(search()->text(), s("Смирнова Анна"));
}

TEST_F(FiltersCardTest, SearchAndStatusShareTheRowFrom900)
{
    // At 900 and wider, the status field starts above the search field's bottom edge, so the two
    // share a row. Below 900 it wraps under the search field.
    for (const auto &[width, oneRow] : {std::pair(1000, true), std::pair(900, true),
                                        std::pair(899, false), std::pair(500, false)}) {
        SCOPED_TRACE(width);
        // The card is 400 pixels high, leaving room for wrapped rows.
        card->resize(width, 400);
        settle();
        QWidget *status = child<QWidget>(card, "schedule-status");
        const int searchTop = search()->mapTo(card, QPoint()).y();
        const int statusTop = status->mapTo(card, QPoint()).y();
        EXPECT_EQ(statusTop < searchTop + search()->height(), oneRow);
    }
}

TEST_F(LessonTileTest, ThePeriodToolbarReportsItsThreeButtons)
{
    auto *toolbar = new PeriodToolbar(window.get());
    toolbar->setTitle(s("март 2026"));
    toolbar->setGeometry(0, 0, 600, 60);
    toolbar->show();
    QStringList heard;
    QObject::connect(toolbar, &PeriodToolbar::previousRequested,
                     [&heard] { heard.append(s("previous")); });
    QObject::connect(toolbar, &PeriodToolbar::todayRequested,
                     [&heard] { heard.append(s("today")); });
    QObject::connect(toolbar, &PeriodToolbar::nextRequested, [&heard] { heard.append(s("next")); });
    const struct
    {
        const char *button;
        const char *name;
        const char *signal;
    } cases[] = {{"period-next", "Следующий период", "next"},
                 {"period-today", "Сегодня", "today"},
                 {"period-previous", "Предыдущий период", "previous"}};
    // Cases run opposite to the Tab order. Each click must be heard as its own signal alone,
    // because the list is cleared between cases.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        heard.clear();
        auto *button = child<QAbstractButton>(toolbar, c.button);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name),
                  s(c.name));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(heard, QStringList {s(c.signal)});
    }
    EXPECT_EQ(child<QLabel>(toolbar, "period-title")->text(), s("март 2026"));
    // Tab goes from the previous period to today and the next period.
    child<QWidget>(toolbar, "period-previous")->setFocus();
    QStringList chain;
    for (int i = 0; i < 3; ++i) {
        chain.append(QApplication::focusWidget()->objectName());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(chain, (QStringList {s("period-previous"), s("period-today"), s("period-next")}));
}

} // namespace
} // namespace kalinor::test

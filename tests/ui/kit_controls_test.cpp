/*
 * Tests the UI kit's controls with gtest and Qt Test: popup placement, the date picker, select
 * fields and their lists, the time field, check boxes, switches, segmented buttons, choice chips
 * and the flow row. Most tests use the KitControlsTest fixture, which shows an 800×600 window at
 * 100,100 and puts each control in it as a child. Tests open popups by keyboard or mouse and read
 * the result back through widget state and the QAccessible interfaces. The theme is applied in
 * light mode once per suite; the contrast test switches to dark and back, and each fixture's
 * destructor closes any popup a test left open.
 */
#include "ui/kit/check_box.h"
#include "ui/kit/choice_chips.h"
#include "ui/kit/date_picker.h"
#include "ui/kit/form_fields.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/popup_surface.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/select_field.h"
#include "ui/kit/select_popup.h"
#include "ui/kit/switch_toggle.h"
#include "ui/kit/theme.h"
#include "ui/kit/time_field.h"
#include "widget_input.h"

#include "support/printers.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace kalinor::test {
namespace {

// Turns a UTF-8 literal into a QString, so the Cyrillic labels in the cases survive the
// conversion.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Formats a rect as "x,y wxh", so a failed comparison prints readable numbers instead of QRect
// internals.
std::string rectText(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// Dereferences the cast without a null check, so it relies on the process running under a
// QApplication rather than a plain QCoreApplication.
QApplication &application()
{
    return *qobject_cast<QApplication *>(QCoreApplication::instance());
}

TEST(PopupPlacement, BelowWhenItFitsElseOnTheRoomierSideAlwaysInsideTheWindow)
{
    // The expected rects imply an 8 px margin inside the bounds and a 4 px gap from the anchor.
    // For "cut above", the room below the anchor at 400..440 runs from 444 to 592 (148 px) and the
    // room above runs from 8 to 396 (388 px), so the popup goes above at y 8 with height 388. For
    // the offset window, the room below is 744..792 and the room above is 208..696, so a 300 px
    // popup fits above at 696 − 300 = 396.
    const QRect window(0, 0, 800, 600);
    const struct
    {
        const char *name;
        QRect anchor;
        QSize wanted;
        QRect bounds;
        int minimumHeight;
        QRect expected;
    } cases[] = {
        {"fits below", {100, 100, 200, 40}, {200, 300}, window, 100, {100, 144, 200, 300}},
        {"no room below, above fits",
         {100, 500, 200, 40},
         {200, 300},
         window,
         100,
         {100, 196, 200, 300}},
        // Neither side holds it all: the roomier one, and the list scrolls.
        {"cut below", {100, 200, 200, 40}, {200, 800}, window, 100, {100, 244, 200, 348}},
        {"cut above", {100, 400, 200, 40}, {200, 800}, window, 100, {100, 8, 200, 388}},
        {"moved in from the right edge",
         {700, 100, 200, 40},
         {300, 200},
         window,
         100,
         {492, 144, 300, 200}},
        {"no wider than the window",
         {100, 100, 200, 40},
         {1000, 200},
         window,
         100,
         {8, 144, 784, 200}},
        // Less than the minimum on both sides: over the control, inside the window.
        {"covers the control",
         {100, 130, 200, 40},
         {300, 380},
         {0, 0, 800, 300},
         380,
         {100, 8, 300, 284}},
        {"a window away from the screen's corner",
         {350, 700, 200, 40},
         {200, 300},
         {300, 200, 800, 600},
         100,
         {350, 396, 200, 300}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The minimum height decides when neither side is enough. In "covers the control" both
        // sides give 118 px against a minimum of 380, so the popup takes the bounds less the
        // margins (8, height 284) over the anchor.
        const QRect placed = popupGeometry(c.anchor, c.wanted, c.bounds, c.minimumHeight);
        EXPECT_EQ(rectText(placed), rectText(c.expected));
        // Besides the exact rect, every case must land wholly inside its bounds, including the
        // bounds that do not start at the origin.
        EXPECT_TRUE(c.bounds.contains(placed));
    }
}

// A shown window to put the controls in; the theme as the program has it.
class KitControlsTest : public ::testing::Test
{
protected:
    // Loads the fonts and applies the light theme once for the whole suite, so size hints and
    // colours match the running program.
    static void SetUpTestSuite()
    {
        Theme::loadFonts();
        Theme::apply(application(), ThemeMode::light);
    }

    // The window is shown at a fixed place so that global popup geometry and window->geometry()
    // can be compared across tests.
    KitControlsTest()
    {
        window->setGeometry(100, 100, 800, 600);
        window->show();
    }

    // Closes a popup a test left open. Otherwise it would keep the popup grab and take the keys of
    // the next test.
    ~KitControlsTest() override
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    // A select field at `top` in the window holding `items`.
    SelectField *selectField(const QStringList &items, int top = 20)
    {
        // Parented to the fixture window, so the field is deleted with it even when a test does
        // not delete it itself.
        auto *field = new SelectField(s("Услуга"), window.get());
        field->addItems(items);
        // Only the height comes from the size hint; the width is fixed at 300 so that placement
        // results do not depend on font metrics.
        field->setGeometry(20, top, 300, field->sizeHint().height());
        field->show();
        return field;
    }

    // The list the keyboard opens on `field`.
    static SelectPopup *openWithKeyboard(QWidget *field)
    {
        field->setFocus();
        // Space on the focused field is the key that opens its list; the result is null if no
        // SelectPopup became the active popup.
        QTest::keyClick(field, Qt::Key_Space);
        return qobject_cast<SelectPopup *>(QApplication::activePopupWidget());
    }

    static void press(QWidget *popup, const QList<int> &keys)
    {
        // Each key goes to whatever holds focus inside the popup at that moment, so a key that
        // moves focus changes where the next one lands.
        for (const int key : keys)
            QTest::keyClick(popup->focusWidget(), Qt::Key(key));
    }

    // Created before the constructor body runs, which is why the constructor can position and show
    // it.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

// Produces labels numbered from 1 to count; for count 0 the list is empty.
QStringList numbered(int count)
{
    QStringList items;
    for (int i = 1; i <= count; ++i)
        items.append(s("Услуга %1").arg(i));
    return items;
}

// Three items whose first letters differ, so the type-ahead cases can tell them apart.
const QStringList discounts = {s("По умолчанию"), s("Процент"), s("Сумма")};

// The date picker under a button of the window, opened.
DatePicker *openPicker(QWidget *window, QDate date, QDate minimum, QDate maximum)
{
    auto *anchor = new QPushButton(s("Дата"), window);
    anchor->setGeometry(20, 20, 200, 40);
    anchor->show();
    // The picker is a child of the button, so it goes away with the button and with the fixture
    // window.
    auto *picker = new DatePicker(date, minimum, maximum, anchor);
    // Opens at the button's global rect, which the picker uses as its anchor.
    picker->open(QRect(anchor->mapToGlobal(QPoint()), anchor->size()));
    return picker;
}

TEST_F(KitControlsTest, TheDatePickerMovesByKeyboardWithinItsBounds)
{
    // The bounds against which the last cases check that a move past a bound stops at it rather
    // than going past or being ignored.
    const QDate first(2020, 1, 1);
    const QDate last(2035, 1, 1);
    const struct
    {
        const char *name;
        QDate start;
        QList<int> keys;
        QDate cursor;
        const char *title;
    } cases[] = {
        {"right", {2024, 3, 15}, {Qt::Key_Right}, {2024, 3, 16}, "Март 2024"},
        {"left", {2024, 3, 15}, {Qt::Key_Left}, {2024, 3, 14}, "Март 2024"},
        {"down a week", {2024, 3, 15}, {Qt::Key_Down}, {2024, 3, 22}, "Март 2024"},
        {"up a week", {2024, 3, 15}, {Qt::Key_Up}, {2024, 3, 8}, "Март 2024"},
        {"into the next month", {2024, 3, 31}, {Qt::Key_Right}, {2024, 4, 1}, "Апрель 2024"},
        {"into the previous month", {2024, 3, 3}, {Qt::Key_Up}, {2024, 2, 25}, "Февраль 2024"},
        {"a month on, the day cut to its end",
         {2024, 1, 31},
         {Qt::Key_PageDown},
         {2024, 2, 29},
         "Февраль 2024"},
        {"a month back", {2024, 3, 15}, {Qt::Key_PageUp}, {2024, 2, 15}, "Февраль 2024"},
        {"over a year",
         {2024, 12, 15},
         {Qt::Key_PageDown, Qt::Key_Right, Qt::Key_Right},
         {2025, 1, 17},
         "Январь 2025"},
        // A move past a bound stops at the bound.
        {"left of the first day", first, {Qt::Key_Left}, first, "Январь 2020"},
        {"up from the first week", {2020, 1, 3}, {Qt::Key_Up}, first, "Январь 2020"},
        {"a month before the first", {2020, 1, 20}, {Qt::Key_PageUp}, first, "Январь 2020"},
        {"right of the last day", last, {Qt::Key_Right}, last, "Январь 2035"},
        {"a month past the last", {2034, 12, 15}, {Qt::Key_PageDown}, last, "Январь 2035"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A QPointer, because a closed picker may be deleted, and the checks below must not touch
        // a dangling pointer.
        QPointer<DatePicker> picker = openPicker(window.get(), c.start, first, last);
        ASSERT_EQ(QApplication::activePopupWidget(), picker.data());
        ASSERT_NE(picker->focusWidget(), nullptr);
        press(picker, c.keys);
        EXPECT_EQ(picker->cursorDate(), c.cursor);
        // The title must follow the cursor into a new month, as in "into the next month", where 31
        // March plus one day is 1 April.
        EXPECT_EQ(picker->findChild<QLabel *>(s("date-picker-title"))->text(), s(c.title));
        // The keyboard is on the day it moved to.
        EXPECT_EQ(picker->focusWidget()->objectName(),
                  s("date-picker-day-") + c.cursor.toString(Qt::ISODate));
        // Each case opens a fresh picker, so the previous one is closed to release the popup grab.
        picker->close();
    }
}

TEST_F(KitControlsTest, TheDatePickerPicksWithEnterAndClosesWithEscape)
{
    // Shared by both pickers through the lambda's reference capture, so the second half can check
    // that Escape added no pick.
    QDate picked;
    int picks = 0;
    auto track = [&](DatePicker *picker) {
        QObject::connect(picker, &DatePicker::datePicked, [&](QDate date) {
            picked = date;
            ++picks;
        });
    };

    QPointer<DatePicker> picker =
        openPicker(window.get(), {2024, 3, 15}, {2020, 1, 1}, {2035, 1, 1});
    track(picker);
    // Right moves the cursor from 15 to 16 March and Return picks that day, so exactly one
    // datePicked carrying the 16th is expected.
    press(picker, {Qt::Key_Right, Qt::Key_Return});
    EXPECT_EQ(picks, 1);
    EXPECT_EQ(picked, QDate(2024, 3, 16));
    // Passes whether the picker was only hidden or also deleted.
    EXPECT_FALSE(picker && picker->isVisible());

    picker = openPicker(window.get(), {2024, 3, 15}, {2020, 1, 1}, {2035, 1, 1});
    track(picker);
    press(picker, {Qt::Key_Left, Qt::Key_Escape});
    // The count staying at 1 shows that Escape closes the picker without emitting datePicked, even
    // after the cursor moved.
    EXPECT_EQ(picks, 1);
    EXPECT_FALSE(picker && picker->isVisible());
}

TEST_F(KitControlsTest, TheDatePickerShowsARussianMonthFromMondayAndOnlyItsDaysInRange)
{
    // The range 10 to 20 March lies inside one month, so both month buttons are expected to be
    // disabled.
    QPointer<DatePicker> picker =
        openPicker(window.get(), {2024, 3, 15}, {2024, 3, 10}, {2024, 3, 20});
    int picks = 0;
    QObject::connect(picker, &DatePicker::datePicked, [&picks] { ++picks; });

    QStringList weekdays;
    // Weekday headers are found by their "caption" role property, in the order findChildren
    // returns them.
    for (const QLabel *label : picker->findChildren<QLabel *>()) {
        if (label->property("role").toString() == s("caption"))
            weekdays.append(label->text());
    }
    EXPECT_EQ(weekdays,
              (QStringList {s("Пн"), s("Вт"), s("Ср"), s("Чт"), s("Пт"), s("Сб"), s("Вс")}));
    EXPECT_EQ(picker->title(), s("Март 2024"));

    // Day buttons are found by object names ending in the ISO date, the same scheme the keyboard
    // test checks on the focus widget.
    auto day = [&](int number) {
        return picker->findChild<QAbstractButton *>(s("date-picker-day-")
                                                    + QDate(2024, 3, number).toString(Qt::ISODate));
    };
    const struct
    {
        int day;
        bool enabled;
    } days[] = {{1, false}, {9, false},  {10, true}, {15, true},
                {20, true}, {21, false}, {31, false}};
    for (const auto &d : days) {
        ASSERT_NE(day(d.day), nullptr) << d.day;
        EXPECT_EQ(day(d.day)->isEnabled(), d.enabled) << d.day;
    }
    // 1 March 2024 was a Friday: the fifth column of the first row.
    EXPECT_EQ(day(1)->geometry().topLeft(), day(4)->geometry().topLeft() + QPoint(4 * 40, -40));
    // The accessible name spells out the date and weekday and marks the initial date as chosen.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(day(15))->text(QAccessible::Name),
              s("15 марта 2024, пятница, выбрано"));
    EXPECT_FALSE(picker->findChild<QAbstractButton *>(s("date-picker-previous"))->isEnabled());
    EXPECT_FALSE(picker->findChild<QAbstractButton *>(s("date-picker-next"))->isEnabled());

    // A click on a disabled day must neither pick it nor close the picker.
    QTest::mouseClick(day(21), Qt::LeftButton);
    EXPECT_EQ(picks, 0);
    EXPECT_TRUE(picker->isVisible());
    // A day in range picks it on click; the count goes from 0 to 1.
    QTest::mouseClick(day(12), Qt::LeftButton);
    EXPECT_EQ(picks, 1);
}

TEST_F(KitControlsTest, ALongSelectListStaysInsideTheWindowOnEitherSide)
{
    const struct
    {
        const char *name;
        int top;
        bool below;
    } cases[] = {
        {"near the top", 20, true},
        {"near the bottom", 520, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // With 48 items the list cannot fit on either side of the field, so the popup must be cut
        // to the window and scroll.
        SelectField *field = selectField(numbered(48), c.top);
        SelectPopup *popup = openWithKeyboard(field);
        ASSERT_NE(popup, nullptr);
        // The popup geometry is global and so is the window's geometry, because the window is
        // top-level.
        EXPECT_TRUE(window->geometry().contains(popup->geometry()))
            << rectText(popup->geometry()) << " in " << rectText(window->geometry());
        const QRect fieldRect(field->mapToGlobal(QPoint()), field->size());
        if (c.below)
            EXPECT_GT(popup->geometry().top(), fieldRect.center().y());
        else
            EXPECT_LT(popup->geometry().bottom(), fieldRect.center().y());
        // What does not fit scrolls inside the popup.
        EXPECT_GT(popup->list()->verticalScrollBar()->maximum(), 0);
        // 48 items is past the filter threshold, so the filter must exist and be shown.
        ASSERT_NE(popup->filter(), nullptr);
        EXPECT_TRUE(popup->filter()->isVisible());
        popup->close();
        // Deleted so the next case's findChild and popup start from one field only.
        delete field;
    }
}

TEST_F(KitControlsTest, TheFilterShowsPastTwelveItemsAndNarrowsTheList)
{
    for (const int count : {3, 12, 13}) {
        SCOPED_TRACE(count);
        SelectField *field = selectField(numbered(count));
        SelectPopup *popup = openWithKeyboard(field);
        ASSERT_NE(popup, nullptr);
        // The filter appears only past 12 items: 3 and 12 give none and 13 gives one.
        EXPECT_EQ(popup->filter() != nullptr, count > 12);
        popup->close();
        delete field;
    }

    SelectField *field = selectField(numbered(48));
    SelectPopup *popup = openWithKeyboard(field);
    ASSERT_NE(popup, nullptr);
    // With a filter, the keyboard starts in the filter, so typing narrows the list at once.
    EXPECT_EQ(popup->focusWidget(), popup->filter());
    // "4" matches 4, 14, 24, 34 and 40 to 48, which is 4 + 9 = 13 rows; the other rows are hidden,
    // not removed.
    typeText(popup->filter(), s("4"));
    QStringList shown;
    for (int row = 0; row < popup->list()->count(); ++row) {
        if (!popup->list()->item(row)->isHidden())
            shown.append(popup->list()->item(row)->text());
    }
    EXPECT_EQ(shown.size(), 13); // 4, 14, 24, 34, 40 … 48
    EXPECT_EQ(shown.front(), s("Услуга 4"));
    // The moving keys go from the filter to the list.
    press(popup, {Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // Down from the first match, 4, lands on the second, 14, and Return takes it and closes the
    // popup.
    EXPECT_EQ(field->currentText(), s("Услуга 14"));
}

TEST_F(KitControlsTest, EveryItemOfAShortListIsWhole)
{
    SelectField *field = selectField(discounts);
    // A narrow field checks that short items are not clipped when the popup is small.
    field->setFixedWidth(220);
    SelectPopup *popup = openWithKeyboard(field);
    ASSERT_NE(popup, nullptr);
    QListWidget *list = popup->list();
    // Three items must fit without a scroll bar, and each item rect must lie wholly inside the
    // viewport.
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    const QRect viewport = list->viewport()->rect();
    for (int row = 0; row < list->count(); ++row) {
        const QRect item = list->visualItemRect(list->item(row));
        EXPECT_TRUE(viewport.contains(item)) << list->item(row)->text().toStdString() << " "
                                             << rectText(item) << " in " << rectText(viewport);
    }
    // The chosen item is the one under the keyboard as the list opens.
    EXPECT_EQ(list->currentRow(), 0);
}

TEST_F(KitControlsTest, TheSelectListWorksFromTheKeyboard)
{
    const struct
    {
        const char *name;
        std::function<void(QWidget *)> keys;
        int chosen;
        bool open;
    } cases[] = {
        {"down and enter",
         [](QWidget *p) {
             press(p, {Qt::Key_Down, Qt::Key_Return});
         },
         1, false},
        {"end",
         [](QWidget *p) {
             // Key_Enter, the keypad key, is expected to work like Key_Return.
             press(p, {Qt::Key_End, Qt::Key_Enter});
         },
         2, false},
        {"end and home",
         [](QWidget *p) {
             press(p, {Qt::Key_End, Qt::Key_Home, Qt::Key_Return});
         },
         0, false},
        {"escape keeps the choice",
         [](QWidget *p) {
             // End moves the cursor to the last item, but Escape closes without taking it, so the
             // index stays 0.
             press(p, {Qt::Key_End, Qt::Key_Escape});
         },
         0, false},
        {"type-ahead",
         [](QWidget *p) {
             // Typing "с" goes to the item starting with that letter, index 2, and Return takes
             // it.
             typeText(p->focusWidget(), s("с"));
             press(p, {Qt::Key_Return});
         },
         2, false},
        {"moving alone chooses nothing", [](QWidget *p) { press(p, {Qt::Key_Down}); }, 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SelectField *field = selectField(discounts);
        SelectPopup *popup = openWithKeyboard(field);
        ASSERT_NE(popup, nullptr);
        c.keys(popup);
        // Both the application's active popup and the field's own popup pointer must agree on
        // whether the list is still open.
        EXPECT_EQ(field->currentIndex(), c.chosen);
        EXPECT_EQ(QApplication::activePopupWidget() != nullptr, c.open);
        EXPECT_EQ(field->popup() != nullptr, c.open);
        delete field;
    }
}

TEST_F(KitControlsTest, TheClosedSelectFieldChangesWithArrowsAndLetters)
{
    SelectField *field = selectField(discounts);
    int changes = 0;
    QObject::connect(field, &SelectField::currentIndexChanged, [&changes] { ++changes; });
    // No popup opens here: the keys change the choice in place on the closed field.
    field->setFocus();
    const struct
    {
        std::function<void()> keys;
        int chosen;
    } steps[] = {
        {[&] { QTest::keyClick(field, Qt::Key_Down); }, 1},
        {[&] { QTest::keyClick(field, Qt::Key_End); }, 2},
        {[&] { QTest::keyClick(field, Qt::Key_Down); }, 2}, // the last stays
        {[&] { QTest::keyClick(field, Qt::Key_Home); }, 0},
        {[&] { typeText(field, s("п")); }, 1},
    };
    for (const auto &step : steps) {
        step.keys();
        EXPECT_EQ(field->currentIndex(), step.chosen);
    }
    // Four changes, not five: Down on the last item changes nothing and emits no signal.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(KitControlsTest, ControlsAreNamedByTheirLabels)
{
    auto *select = selectField(discounts);
    auto *check = new CheckBox(s("Сделано"), window.get());
    auto *toggle = new SwitchToggle(s("Индивидуальная цена"), window.get());
    // The supporting text is expected as the switch's accessible description, not as part of its
    // name.
    toggle->setSupportingText(s("Цена только для этого ученика"));
    const struct
    {
        QWidget *control;
        QAccessible::Role role;
        const char *name;
        const char *value;
        const char *description;
    } cases[] = {
        {select, QAccessible::ComboBox, "Услуга", "По умолчанию", ""},
        {check, QAccessible::CheckBox, "Сделано", "", ""},
        {toggle, QAccessible::CheckBox, "Индивидуальная цена", "", "Цена только для этого ученика"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(c.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->role(), c.role);
        EXPECT_EQ(control->text(QAccessible::Name), s(c.name));
        // Only the select field has a value, its current item; the check box and the switch report
        // an empty value.
        EXPECT_EQ(control->text(QAccessible::Value), s(c.value));
        EXPECT_EQ(control->text(QAccessible::Description), s(c.description));
        // Every control must be reachable by Tab, or a screen reader user could not land on it.
        EXPECT_TRUE(control->state().focusable);
    }
}

TEST_F(KitControlsTest, ASelectBoxLinesUpWithATextFieldBesideIt)
{
    auto *row = new QWidget(window.get());
    auto *layout = new QHBoxLayout(row);
    // Both fields start without a parent; adding them to the layout reparents them to the row.
    auto *select = new SelectField(s("Скидка"));
    select->addItems(discounts);
    auto *text = new TextField(s("Итоговая стоимость"), {}, s("₽"));
    layout->addWidget(select, 1, Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    row->setGeometry(0, 0, 600, 160);
    row->show();
    // Checked with no error and again with an error, because an error line could move the box or
    // change the field's height.
    for (const char *error : {"", "Введите стоимость"}) {
        SCOPED_TRACE(error);
        select->setError(s(error));
        text->setError(s(error));
        // Delivers the posted layout requests, so the geometry read below reflects the new error
        // state.
        QCoreApplication::sendPostedEvents();
        // The select's box and the text field's edit are both mapped into row coordinates, so
        // their tops compare directly.
        const QRect box(select->mapTo(row, select->boxRect().topLeft()), select->boxRect().size());
        const QRect edit(text->edit()->mapTo(row, QPoint()), text->edit()->size());
        EXPECT_EQ(box.top(), edit.top()) << rectText(box) << " beside " << rectText(edit);
        EXPECT_EQ(box.height(), edit.height());
        // The error lines follow at the same height too.
        EXPECT_EQ(select->height(), text->height());
    }
}

TEST_F(KitControlsTest, ASelectFieldErrorIsShownAndIsItsDescription)
{
    SelectField *field = selectField(discounts);
    // Queried once before the changes, so the same interface has to follow the later error and
    // index changes.
    QAccessibleInterface *control = QAccessible::queryAccessibleInterface(field);
    field->setError(s("Выберите услугу"));
    EXPECT_EQ(control->text(QAccessible::Description), s("Выберите услугу"));
    EXPECT_EQ(field->error(), s("Выберите услугу"));
    const auto labels = field->findChildren<QLabel *>();
    // The error has to be on screen in a visible label, not only in the accessible description.
    EXPECT_TRUE(std::any_of(labels.cbegin(), labels.cend(), [](const QLabel *label) {
        return label->isVisible() && label->text() == s("Выберите услугу");
    }));

    // Setting the index in code updates the accessible value to the chosen item's text.
    field->setCurrentIndex(2);
    EXPECT_EQ(control->text(QAccessible::Value), s("Сумма"));
    // Clearing with an empty string removes both the description and the error.
    field->setError({});
    EXPECT_EQ(control->text(QAccessible::Description), QString());
    EXPECT_EQ(field->error(), QString());
}

TEST_F(KitControlsTest, CheckBoxAndSwitchToggleWithSpaceAndClick)
{
    // Both controls are created in the window and are run through the same space-then-click
    // sequence.
    for (QAbstractButton *button : std::initializer_list<QAbstractButton *> {
             new CheckBox(s("Сделано"), window.get()),
             new SwitchToggle(s("Добавить контактное лицо"), window.get())}) {
        SCOPED_TRACE(button->text().toStdString());
        // Sized to its hint, so the click point at half the width and 4 px down lands on the row
        // and possibly on its text.
        button->resize(button->sizeHint());
        button->show();
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        // Space checks the control, and the accessible state has to report it checked as well.
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(button)->state().checked);
        // The whole row takes the click, the text as well as the box or track.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, 4));
        EXPECT_FALSE(button->isChecked());
    }
}

TEST_F(KitControlsTest, AnOpenPopupIsReachedFromItsControlByScreenReaders)
{
    // A date button is used next to the select field so that both popup kinds are checked against
    // their owner.
    auto *date = new DateButton({2024, 3, 15}, {2020, 1, 1}, {2035, 1, 1}, window.get());
    date->setLabel(s("Дата"));
    date->setGeometry(400, 20, 200, 40);
    date->show();
    const struct
    {
        const char *name;
        QWidget *owner;
        std::function<void()> open;
        QAccessible::Role role;
        QAccessible::Role popupRole;
        const char *ownerName;
    } cases[] = {
        {"select field", selectField(discounts),
         [this] { openWithKeyboard(window->findChild<SelectField *>()); }, QAccessible::ComboBox,
         QAccessible::Pane, "Услуга"},
        {"date button", date, [date] { QTest::mouseClick(date, Qt::LeftButton); },
         QAccessible::Button, QAccessible::Dialog, "Дата: 15.03.2024"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(c.owner);
        EXPECT_EQ(control->role(), c.role);
        EXPECT_EQ(control->text(QAccessible::Name), s(c.ownerName));
        // The child count is taken while closed, so the open popup must appear as exactly one
        // extra child, at the last index.
        const int closedChildren = control->childCount();
        EXPECT_TRUE(control->state().collapsed);
        c.open();
        QWidget *popup = QApplication::activePopupWidget();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(control->state().expanded);
        // The popup is exposed as a child of the control and its parent points back to the
        // control, so a reader can walk both ways.
        ASSERT_EQ(control->childCount(), closedChildren + 1);
        QAccessibleInterface *opened = control->child(closedChildren);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->object(), popup);
        EXPECT_EQ(opened->role(), c.popupRole);
        EXPECT_EQ(control->indexOfChild(opened), closedChildren);
        EXPECT_EQ(opened->parent()->object(), c.owner);
        popup->close();
        // Once closed, the popup child has to be gone from the control's children again.
        EXPECT_EQ(control->childCount(), closedChildren);
    }
}

TEST_F(KitControlsTest, TheListOfASelectFieldIsNamedByItsLabelAndHoldsItsItems)
{
    SelectPopup *popup = openWithKeyboard(selectField(discounts));
    ASSERT_NE(popup, nullptr);
    // The list of the popup takes its accessible name from the field's label, so a reader names
    // the list as it does the field.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(popup->list());
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), s("Услуга"));
    QStringList items;
    // The accessible children are read in order and must equal the items exactly, with no extra
    // rows.
    for (int i = 0; i < list->childCount(); ++i)
        items.append(list->child(i)->text(QAccessible::Name));
    EXPECT_EQ(items, discounts);
}

// WCAG contrast of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance uses the sRGB linearisation per channel and weights green most, as the
    // WCAG formula does.
    auto luminance = [](const QColor &color) {
        auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF())
            + 0.0722 * channel(color.blueF());
    };
    const double first = luminance(a);
    const double second = luminance(b);
    // The lighter colour goes on top, so the ratio is always at least 1 and at most 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The strongest contrast against `background` inside `area` of the control drawn on it.
double strongestContrast(QWidget *control, const QRect &area, const QColor &background)
{
    QImage image(control->size(), QImage::Format_ARGB32);
    // The image starts filled with the background, and the control renders without its own
    // background flag, so what it leaves unpainted shows the card colour.
    image.fill(background);
    control->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Starts at 1, the ratio of identical colours, so an area with nothing drawn reports 1.
    double strongest = 1;
    // Every pixel of the area is checked inclusively, using QRect's inclusive right and bottom;
    // the area must lie inside the control's size.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            strongest = std::max(strongest, contrast(image.pixelColor(x, y), background));
    }
    return strongest;
}

TEST_F(KitControlsTest, UncheckedBoxAndSwitchOutlinesStandOutOnACard)
{
    // Both themes are checked, because an outline that stands out on a light card may vanish on a
    // dark one.
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        SCOPED_TRACE(themeModeName(mode).toStdString());
        Theme::apply(application(), mode);
        // The card colour is used because these controls sit on cards; 3.0 is the WCAG minimum for
        // outlines of controls.
        const QColor card = Theme::palette().card;

        CheckBox check(s("Сделано"));
        check.resize(check.sizeHint());
        // The 18 px box in the middle of the 40 px round area at the left.
        const int middle = check.height() / 2;
        // 11 is (40 − 18) / 2, the left edge of an 18 px box centred in a 40 px area.
        EXPECT_GE(strongestContrast(&check, QRect(11, middle - 9, 18, 18), card), 3.0);

        SwitchToggle toggle(s("Добавить контактное лицо"));
        toggle.resize(toggle.sizeHint());
        // The 52×32 track sits 4 px from the right edge and is centred vertically in the switch.
        const QRect track(toggle.width() - 4 - 52, (toggle.height() - 32) / 2, 52, 32);
        EXPECT_GE(strongestContrast(&toggle, track, card), 3.0);
    }
    // Restores light mode so the tests that follow see the suite's theme.
    Theme::apply(application(), ThemeMode::light);
}

TEST_F(KitControlsTest, TheTimeFieldOffersTheQuartersFromTheTimeTyped)
{
    const struct
    {
        const char *typed;
        const char *cursor; // the item under the keyboard as the list opens
        const char *picked; // after Down and Enter
    } cases[] = {
        {"9:40", "09:45", "10:00"}, {"14:30", "14:30", "14:45"}, {"23:50", "00:00", "00:15"},
        {"", "00:00", "00:15"},     {"25:00", "00:00", "00:15"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        auto *field = new TimeField(s("Время"), window.get());
        field->setGeometry(20, 20, 160, field->sizeHint().height());
        field->show();
        int edits = 0;
        QObject::connect(field, &TimeField::timeEdited, [&edits] { ++edits; });
        field->edit()->setFocus();
        typeText(field->edit(), s(c.typed));
        // The count after typing is kept, so the check below counts only the edit made by picking
        // from the list.
        const int typed = edits;

        QTest::keyClick(field->edit(), Qt::Key_Down);
        auto *popup = qobject_cast<SelectPopup *>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr);
        // The list holds the 96 quarters of a day, 24 × 4.
        EXPECT_EQ(popup->list()->count(), 96);
        EXPECT_TRUE(window->geometry().contains(popup->geometry()));
        // The cursor starts on the first quarter at or after the typed time: 9:40 gives 09:45,
        // while 14:30 is already a quarter. 23:50 wraps to 00:00, and empty or invalid text starts
        // at 00:00.
        EXPECT_EQ(popup->list()->currentItem()->text(), s(c.cursor));
        press(popup, {Qt::Key_Down, Qt::Key_Return});
        EXPECT_EQ(field->text(), s(c.picked));
        // Picking from the list emits exactly one timeEdited and leaves text that validates.
        EXPECT_EQ(edits, typed + 1);
        EXPECT_TRUE(field->validate());
        delete field;
    }
}

TEST_F(KitControlsTest, TheTimeFieldTellsATextThatIsNoTime)
{
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {{"9:05", true},  {"23:59", true}, {" 14:30 ", true}, {"24:00", false},
                 {"9.30", false}, {"7:5", false},  {"", false}};
    // One field serves all the cases, so each setText has to replace the previous error state.
    TimeField field(s("Время"), window.get());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        field.setText(s(c.text));
        EXPECT_EQ(field.validate(), c.valid);
        // A valid time must clear the error left by the previous invalid case, such as "24:00"
        // after " 14:30 ".
        EXPECT_EQ(field.error(), c.valid ? QString() : s("Введите ЧЧ:ММ"));
        // The edit's accessible description mirrors the error, so it is empty when the text is
        // valid.
        EXPECT_EQ(field.edit()->accessibleDescription(), field.error());
    }
}

// A chip that grows (its text or its check mark) moves the chips after it along, without a
// resize of the row.
// Assistive technology toggles a checkable button without clicking it: the choice must be
// reported all the same, once; the owner's own choice is not reported back.
TEST_F(KitControlsTest, ChoicesMadeByAssistiveTechnologyAreReportedLikeClicks)
{
    // The toggle goes through the accessible action interface only, without any mouse or key
    // event, as assistive technology does.
    const auto toggle = [](QWidget *button) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->actionInterface(), nullptr);
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };

    SegmentedButton segments(
        {QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три")});
    segments.show();
    QList<int> reported;
    QObject::connect(&segments, &SegmentedButton::currentIndexChanged,
                     [&reported](int index) { reported.append(index); });
    // Setting the index in code is the owner's own choice, so nothing is reported.
    segments.setCurrentIndex(1);
    EXPECT_TRUE(reported.isEmpty());
    toggle(segments.option(2));
    QTest::mouseClick(segments.option(0), Qt::LeftButton);
    // The toggle from assistive technology and the click both report once each, in order: 2, then
    // 0.
    EXPECT_EQ(reported, (QList<int> {2, 0}));
    EXPECT_EQ(segments.currentIndex(), 0);

    ChoiceChips chips({QStringLiteral("Месяц"), QStringLiteral("Год")});
    chips.setCurrentIndex(0);
    chips.show();
    QList<int> asked;
    QObject::connect(&chips, &ChoiceChips::chipClicked,
                     [&asked](int index) { asked.append(index); });
    // Toggling a chip asks the owner through chipClicked and leaves the checked state as it was.
    toggle(chips.chip(1));
    // Only the owner changes the choice.
    EXPECT_EQ(asked, QList<int> {1});
    EXPECT_FALSE(chips.chip(1)->isChecked());
    EXPECT_TRUE(chips.chip(0)->isChecked());
    // A real click asks in the same way, so the list grows to two requests for chip 1.
    QTest::mouseClick(chips.chip(1), Qt::LeftButton);
    EXPECT_EQ(asked, (QList<int> {1, 1}));
}

TEST(FlowRowTest, AnItemThatGrowsMovesTheOthersAlong)
{
    QWidget window;
    window.resize(600, 200);
    // The row is given 8 and 8 as its spacings; the checks below rely on the horizontal gap being
    // 8 px.
    auto *row = new FlowRow(8, 8, &window);
    auto *first = new QPushButton(s("Месяц"), row);
    auto *second = new QPushButton(s("Год"), row);
    row->addWidget(first);
    row->addWidget(second);
    row->setGeometry(0, 0, 600, 100);
    window.show();
    // Lets the row lay itself out before positions are read.
    QCoreApplication::processEvents();
    // right() is inclusive, so right() + 1 is the first pixel after the first button, and the
    // second starts 8 px past it.
    ASSERT_EQ(second->x(), first->geometry().right() + 1 + 8);

    // The longer text widens the first button; the row must move the second along without being
    // resized itself.
    first->setText(s("Свой период, выбранный вручную"));
    QCoreApplication::processEvents();
    EXPECT_EQ(first->width(), first->sizeHint().width());
    EXPECT_EQ(second->x(), first->geometry().right() + 1 + 8);
}

} // namespace
} // namespace kalinor::test

namespace kalinor::test {
namespace {

// With a screen reader listening from the start, a segmented button's options and choice chips
// are radio buttons to it, checked while chosen.
TEST(KitAccessibility, ChoicesAreRadioButtonsWhileAScreenReaderListens)
{
    // Turned on before any widget is created, so the interfaces below are created while a reader
    // listens.
    QAccessible::setActive(true);
    {
        QWidget window;
        auto *segmented =
            new SegmentedButton({QStringLiteral("Месяц"), QStringLiteral("Неделя")}, &window);
        auto *chips = new ChoiceChips({QStringLiteral("Все"), QStringLiteral("Долг")}, &window);
        chips->setCurrentIndex(1);
        window.show();
        // Every option of the segmented button is expected as a radio button, however many there
        // are.
        for (QPushButton *option : segmented->findChildren<QPushButton *>()) {
            EXPECT_EQ(QAccessible::queryAccessibleInterface(option)->role(),
                      QAccessible::RadioButton)
                << option->text().toStdString();
        }
        // Only chip 1, set current above, may report checked; chip 0 must not.
        for (int i = 0; i < chips->count(); ++i) {
            QAccessibleInterface *chip = QAccessible::queryAccessibleInterface(chips->chip(i));
            EXPECT_EQ(chip->role(), QAccessible::RadioButton) << i;
            EXPECT_EQ(chip->state().checked, i == 1) << i;
        }
    }
    // Turned off again so the tests that follow run without an active screen reader.
    QAccessible::setActive(false);
}

} // namespace
} // namespace kalinor::test

#pragma once

#include "ui/kit/form_fields.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace kalinor::test {

// Types `text` key by key; QTest::keyClicks only knows Latin-1 letters.
inline void typeText(QWidget *widget, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(widget, char(ch.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
}

// The child of `parent` with the object name `name`; a failure when there is none.
template<typename T> T *child(QWidget *parent, const char *name)
{
    auto *found = parent->findChild<T *>(QLatin1StringView(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Replaces the text of `edit` as a user does: select all, erase, type.
inline void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    typeText(edit, text);
}

// The error under the text field of a line edit.
inline QString errorOf(QLineEdit *edit)
{
    return qobject_cast<TextField *>(edit->parentWidget())->error();
}

// What a screen reader hears about a control besides its name.
inline QString descriptionOf(QWidget *widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
}

inline QLineEdit *edit(QWidget *dialog, const char *name)
{
    return child<QLineEdit>(dialog, name);
}

// Opens the list of a select field from the keyboard and clicks the item reading `text`.
inline void chooseItem(QWidget *select, const QString &text)
{
    select->setFocus();
    QTest::keyClick(select, Qt::Key_Space);
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto *view = popup->findChild<QAbstractItemView *>();
    ASSERT_NE(view, nullptr);
    const QModelIndexList found = view->model()->match(view->model()->index(0, 0), Qt::DisplayRole,
                                                       text, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(found.front()).center());
}

} // namespace kalinor::test

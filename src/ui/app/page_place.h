#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

namespace kalinor {

// Where the user is on a page: how far each of its scroll areas is scrolled, which of its
// collapsible sections are open and which control has the keyboard focus. Taken from a page before
// it is rebuilt and given to the new one, so that a change never moves the user.
struct PagePlace
{
    QList<QPoint> scrolls; // per visible scroll area, in the page's order
    QList<bool> openSections; // per collapsible section, in the page's order
    QString focusedName; // the focused control's object name, when it has one
    bool hadFocus = false; // whether the focus was on the page at all

    static PagePlace of(const QWidget *page);
    // Scrolls the new page's areas to the same places (also once content that arrives after the
    // first frame has made them long enough) and gives the focus back to the control of the same
    // name, or to `fallback` when that control is gone.
    void restore(QWidget *page, QWidget *fallback) const;
};

} // namespace kalinor

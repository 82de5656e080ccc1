#include "page_place.h"

#include "ui/kit/collapsible_section.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace kalinor {

namespace {

// How long a scroll bar keeps waiting for content long enough to reach its old place.
constexpr int lateContentMs = 2000;
constexpr int lateContentStepMs = 50;

QList<QAbstractScrollArea *> scrollAreas(const QWidget *page)
{
    QList<QAbstractScrollArea *> areas;
    for (QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>()) {
        if (area->isVisibleTo(page))
            areas.append(area);
    }
    return areas;
}

// Puts the bar at `value` now, or as soon as its range allows; the user's own scrolling ends
// the wait.
void keepAt(QScrollBar *bar, int value)
{
    bar->setValue(value);
    if (bar->value() == value)
        return;
    auto *waiter = new QObject(bar);
    QObject::connect(bar, &QScrollBar::rangeChanged, waiter, [bar, value, waiter](int, int max) {
        bar->setValue(value);
        if (max >= value)
            waiter->deleteLater();
    });
    QObject::connect(bar, &QScrollBar::actionTriggered, waiter, &QObject::deleteLater);
    QTimer::singleShot(lateContentMs, waiter, &QObject::deleteLater);
}

// Gives the focus to the page's control of that name; a control of content that arrives after
// the first frame is waited for a little.
void focusWhenThere(QWidget *page, const QString &name, int attemptsLeft)
{
    QWidget *control = page->findChild<QWidget *>(name);
    if (control && control->isVisibleTo(page) && control->focusPolicy() != Qt::NoFocus) {
        control->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (attemptsLeft > 0)
        QTimer::singleShot(lateContentStepMs, page, [page, name, attemptsLeft] {
            focusWhenThere(page, name, attemptsLeft - 1);
        });
}

} // namespace

PagePlace PagePlace::of(const QWidget *page)
{
    PagePlace place;
    for (const QAbstractScrollArea *area : scrollAreas(page))
        place.scrolls.append(
            {area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()});
    for (const CollapsibleSection *section : page->findChildren<CollapsibleSection *>())
        place.openSections.append(section->isExpanded());
    const QWidget *focused = QApplication::focusWidget();
    if (focused && page->isAncestorOf(focused)) {
        place.hadFocus = true;
        place.focusedName = focused->objectName();
    }
    return place;
}

void PagePlace::restore(QWidget *page, QWidget *fallback) const
{
    const QList<CollapsibleSection *> sections = page->findChildren<CollapsibleSection *>();
    for (qsizetype i = 0; i < sections.size() && i < openSections.size(); ++i)
        sections[i]->setExpanded(openSections[i]);
    // The new page's layouts settle first, so that its scroll ranges are known.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QList<QAbstractScrollArea *> areas = scrollAreas(page);
    for (qsizetype i = 0; i < areas.size() && i < scrolls.size(); ++i) {
        keepAt(areas[i]->horizontalScrollBar(), scrolls[i].x());
        keepAt(areas[i]->verticalScrollBar(), scrolls[i].y());
    }
    if (!hadFocus)
        return;
    if (fallback)
        fallback->setFocus(Qt::OtherFocusReason);
    if (!focusedName.isEmpty())
        focusWhenThere(page, focusedName, lateContentMs / lateContentStepMs);
}

} // namespace kalinor

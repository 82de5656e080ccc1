/*
 * Helpers for views that rebuild their controls: finding where Tab enters a container, removing a
 * part later, and chaining new controls into Tab order.
 */
#include "view_parts.h"

#include <QWidget>

namespace kalinor {

QWidget *tabPredecessor(const QWidget *container)
{
    // The window begins the chain: the walk ends there at the latest.
    for (QWidget *widget = container->previousInFocusChain();
         widget && widget != container && !widget->isWindow();
         widget = widget->previousInFocusChain()) {
        // Widgets inside the container are skipped, so the result lies before it in the chain.
        if (!container->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus))
            return widget;
    }
    return nullptr;
}

void discardLater(QWidget *part)
{
    part->hide();
    part->setParent(nullptr);
    part->deleteLater();
}

void chainTabStops(QWidget *after, const QList<QWidget *> &stops)
{
    QWidget *previous = after;
    for (QWidget *stop : stops) {
        // Without `after`, the first stop only becomes the link for the next.
        if (previous)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

} // namespace kalinor

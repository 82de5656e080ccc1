#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QString>

#include <utility>

class QWidget;

namespace kalinor {

// The control that Tab reaches just before `container`'s own controls: the nearest widget
// before it in the keyboard's order that takes the focus by Tab and lies outside it; none when
// the container comes first.
QWidget *tabPredecessor(const QWidget *container);

// Takes a part off its view at once and deletes it later: it may be the sender of the click
// that led to its removal.
void discardLater(QWidget *part);

// Puts `stops` into the keyboard's order one after another, right after `after` (or, without
// it, after the first stop). Controls made after the others of a view would otherwise come last
// in the window.
void chainTabStops(QWidget *after, const QList<QWidget *> &stops);

// The widgets of a list of lessons, kept by their lesson's id while what they show (their look)
// stays the same: a new list keeps those, makes the others and lets the rest go.
template<typename Widget, typename Look> class KeyedParts
{
public:
    // Shows `lessons` in their order: `lookOf(lesson)` tells what a lesson's widget shows,
    // `make(lesson, look)` builds one. When a widget came, went or moved, the widgets are put
    // into `layout` again in order and true is returned (the keyboard's order needs setting).
    template<typename Lesson, typename LookOf, typename Make>
    bool show(const QList<Lesson> &lessons, LookOf lookOf, Make make, QBoxLayout *layout)
    {
        QHash<QString, Part> kept;
        QList<Widget *> order;
        for (const Lesson &lesson : lessons) {
            const Look look = lookOf(lesson);
            Part part = m_parts.take(lesson.id);
            if (part.widget && !(part.look == look)) {
                discardLater(part.widget);
                part.widget = nullptr;
            }
            if (!part.widget)
                part = {make(lesson, look), look};
            kept.insert(lesson.id, part);
            order.append(part.widget);
        }
        for (const Part &gone : std::as_const(m_parts))
            discardLater(gone.widget);
        m_parts = std::move(kept);
        if (order == m_order)
            return false;
        while (layout->count() > 0)
            delete layout->takeAt(0);
        for (Widget *widget : std::as_const(order))
            layout->addWidget(widget);
        m_order = std::move(order);
        return true;
    }

    // The widgets in the order shown.
    const QList<Widget *> &widgets() const { return m_order; }

private:
    struct Part
    {
        Widget *widget = nullptr;
        Look look;
    };
    QHash<QString, Part> m_parts;
    QList<Widget *> m_order;
};

} // namespace kalinor

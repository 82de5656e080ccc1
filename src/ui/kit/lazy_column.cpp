/*
 * Keeps only the rows near the enclosing scroll area's view as widgets, bound to items by a
 * LazyColumnSource and recycled through a spare list. setKeys maps keys to indices and measures
 * the first row; each key, geometry or scroll change then runs relayout, which finds the scroll
 * area, computes the wanted index range, releases rows leaving it, binds those entering, places
 * each at index × pitch, moves the focus off a vanished row and rechains the tab order. Rows are
 * kept by item key, so a surviving item keeps its widget.
 */
#include "lazy_column.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int overscanRows = 2;

// The controls of a row that Tab stops at, in the row's order.
QList<QWidget *> tabStops(const QWidget *row)
{
    QList<QWidget *> stops;
    for (QWidget *child : row->findChildren<QWidget *>()) {
        // findChildren also searches nested children, so controls deep inside a row count.
        if ((child->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !child->isHidden())
            stops.append(child);
    }
    return stops;
}

} // namespace

LazyColumn::LazyColumn(LazyColumnSource &source, int spacing, QWidget *parent)
    : QWidget(parent)
    , m_source(source)
    , m_spacing(spacing)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LazyColumn::setKeys(const QStringList &keys)
{
    // Once the row height is known the height hint depends only on the count, so geometry is
    // updated only when the count changes.
    const bool resized = keys.size() != m_keys.size();
    m_keys = keys;
    m_indexOf.clear();
    m_indexOf.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        m_indexOf.insert(keys[i], i);
    // Stays 0 while there are no keys, which keeps wantedRange empty and measureAnew idle.
    if (m_rowHeight == 0 && !keys.isEmpty()) {
        // The first row tells how high every row is.
        bind(0, true);
        m_rowHeight = rowHeightOf(m_rows.value(keys.front()).row);
    }
    if (resized)
        updateGeometry();
    relayout(true);
}

void LazyColumn::setTabPredecessor(QWidget *widget)
{
    m_tabPredecessor = widget;
    m_tabChain.clear(); // chained again with the next layout
    relayout(false);
}

void LazyColumn::setFocusFallback(QWidget *widget)
{
    m_focusFallback = widget;
}

QSize LazyColumn::sizeHint() const
{
    const qsizetype count = m_keys.size();
    // Spacing falls between rows only: 3 rows 40 px high with spacing 8 give 3 × 48 − 8 = 136.
    return {0, count == 0 ? 0 : int(count) * pitch() - m_spacing};
}

QSize LazyColumn::minimumSizeHint() const
{
    return sizeHint();
}

bool LazyColumn::event(QEvent *event)
{
    // The base handles the event first, so width() and the parent already hold their new values.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
        m_area = nullptr; // found again on the way to the new window
        break;
    case QEvent::Resize:
        // Rows may wrap differently at a new width, so the height is measured again; a change of
        // height alone cannot alter it.
        if (static_cast<QResizeEvent *>(event)->oldSize().width() != width())
            measureAnew();
        relayout(false);
        break;
    case QEvent::Move:
    case QEvent::Show:
        relayout(false);
        break;
    default:
        break;
    }
    return handled;
}

int LazyColumn::rowHeightOf(QWidget *row) const
{
    row->ensurePolished();
    const int height = row->hasHeightForWidth() && width() > 0 ? row->heightForWidth(width())
                                                               : row->sizeHint().height();
    return std::max(1, height);
}

void LazyColumn::measureAnew()
{
    // Any built row will do, bound or spare, since all rows are equally high.
    QWidget *row =
        !m_rows.isEmpty() ? m_rows.cbegin()->row : (m_spare.isEmpty() ? nullptr : m_spare.front());
    if (!row || m_rowHeight == 0)
        return;
    const int height = rowHeightOf(row);
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    updateGeometry();
}

bool LazyColumn::eventFilter(QObject *watched, QEvent *event)
{
    // An ancestor moved inside the scrolled content, or the view changed its size.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        relayout(false);
    return QWidget::eventFilter(watched, event);
}

void LazyColumn::watchScrollArea()
{
    if (m_area)
        return;
    for (const QPointer<QWidget> &ancestor : std::as_const(m_watched)) {
        if (ancestor)
            ancestor->removeEventFilter(this);
    }
    m_watched.clear();
    QList<QWidget *> ancestors;
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(widget);
        // The area counts only when the widget just below it in the chain is its viewport, so the
        // column lies in the scrolled content, not in another child of the area.
        if (area && !ancestors.isEmpty() && ancestors.back() == area->viewport()) {
            m_area = area;
            break;
        }
        ancestors.append(widget);
    }
    if (!m_area)
        return;
    // Filters go on each ancestor from the parent up to the viewport: scrolling can move a content
    // widget, and a viewport resize changes how much is in view.
    for (QWidget *ancestor : std::as_const(ancestors)) {
        ancestor->installEventFilter(this);
        m_watched.append(ancestor);
    }
    connect(m_area->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { relayout(false); });
}

LazyColumn::Range LazyColumn::wantedRange() const
{
    const qsizetype count = m_keys.size();
    if (count == 0 || m_rowHeight == 0)
        return {};
    // Before it shows, the column has no place yet: rows built for a guessed place would be
    // thrown away at once.
    if (!isVisible())
        return {};
    const int total = sizeHint().height();
    QRect view(0, 0, width(), total); // without a scroll area every row is in view
    if (m_area) {
        const QWidget *viewport = m_area->viewport();
        // The viewport's top-left in column coordinates: scrolled 500 px down, view.top() is 500.
        view = QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    }
    const int margin = overscanRows * pitch();
    const int top = view.top() - margin;
    const int bottom = view.bottom() + margin;
    if (bottom < 0 || top >= total)
        return {};
    // Integer division picks rows: pitch 48, view 500 to 1099 and a margin of 96 give 404 / 48 = 8
    // to 1195 / 48 = 24, then clamped to the last index; a top above the column is clamped to 0.
    return {std::max<qsizetype>(0, top / pitch()),
            std::min<qsizetype>(count - 1, bottom / pitch())};
}

QWidget *LazyColumn::takeRow()
{
    if (!m_spare.isEmpty())
        return m_spare.takeLast();
    // A new row is parented to the column, which then owns it.
    QWidget *row = m_source.createRow();
    row->setParent(this);
    return row;
}

void LazyColumn::bind(qsizetype index, bool rebind)
{
    const QString &key = m_keys[index];
    // operator[] inserts an empty Bound for a new key, which then takes a row.
    Bound &bound = m_rows[key];
    if (bound.row && !rebind)
        return;
    if (!bound.row)
        bound.row = takeRow();
    bound.index = index;
    m_source.bindRow(bound.row, index);
}

void LazyColumn::relayout(bool rebind)
{
    // Placing and showing rows sends Move and Resize events that come back here through event()
    // and the filters; the flag stops that recursion.
    if (m_relayingOut)
        return;
    m_relayingOut = true;
    watchScrollArea();
    const Range range = wantedRange();
    const QWidget *focused = QApplication::focusWidget();

    // Rows whose item is gone or out of the range are put aside; the focused one stays while its
    // item is there, and waits for the focus to move when its item is gone.
    QWidget *lostFocus = nullptr;
    qsizetype lostIndex = 0;
    qsizetype lostControl = 0;
    QList<QWidget *> aside;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        // The index is -1 when the item is no longer among the keys.
        const qsizetype index = m_indexOf.value(it.key(), -1);
        QWidget *row = it->row;
        const bool holdsFocus = focused && row->isAncestorOf(focused);
        if (index >= 0 && (holdsFocus || (index >= range.first && index <= range.last))) {
            ++it;
            continue;
        }
        if (holdsFocus) {
            lostFocus = row;
            lostIndex = it->index;
            // The focused control's place among the row's tab stops, or 0 when it is not one of
            // them.
            lostControl = std::max<qsizetype>(0, tabStops(row).indexOf(focused));
        } else {
            m_source.unbindRow(row);
            m_spare.append(row);
            aside.append(row);
        }
        it = m_rows.erase(it);
    }

    for (qsizetype index = range.first; index <= range.last; ++index)
        bind(index, rebind);
    // The row now at the lost row's place, or the last when fewer items remain: lost index 5 with
    // 3 keys gives 2; no keys give -1 and the fallback.
    const qsizetype focusTarget = std::min(lostIndex, m_keys.size() - 1);
    if (lostFocus && focusTarget >= 0)
        bind(focusTarget, false);
    if (rebind) {
        // The focused row out of the range shows its item as it is now too.
        QList<qsizetype> outside;
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            const qsizetype index = m_indexOf.value(it.key());
            if (index < range.first || index > range.last)
                outside.append(index);
        }
        for (const qsizetype index : std::as_const(outside))
            bind(index, true);
    }

    QList<std::pair<qsizetype, QWidget *>> placed;
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        it->row->setGeometry(0, int(it->index) * pitch(), width(), m_rowHeight);
        // A row put aside and bound again in this same pass is not hidden.
        aside.removeOne(it->row); // reused
        if (it->row->isHidden())
            it->row->show();
        placed.append({it->index, it->row});
    }
    // Sorting by index gives the tab chain the items' order, since the hash's order is arbitrary.
    std::sort(placed.begin(), placed.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QWidget *> ordered;
    for (const auto &[index, row] : std::as_const(placed))
        ordered.append(row);

    if (lostFocus) {
        // The focus moves before the row is hidden, so that it never jumps elsewhere first.
        QWidget *control = m_focusFallback;
        if (focusTarget >= 0) {
            const QList<QWidget *> stops = tabStops(m_rows.value(m_keys[focusTarget]).row);
            if (!stops.isEmpty())
                control = stops[std::min(lostControl, stops.size() - 1)];
        }
        if (control)
            control->setFocus(Qt::OtherFocusReason);
        m_source.unbindRow(lostFocus);
        m_spare.append(lostFocus);
        aside.append(lostFocus);
    }
    for (QWidget *row : std::as_const(aside))
        row->hide();
    // The tab order is rebuilt only when the set or order of rows changed, not when rows merely
    // moved.
    if (ordered != m_tabChain)
        chainTabOrder(ordered);
    m_relayingOut = false;
}

void LazyColumn::chainTabOrder(const QList<QWidget *> &rows)
{
    m_tabChain = rows;
    QWidget *previous = m_tabPredecessor;
    for (const QWidget *row : rows) {
        for (QWidget *stop : tabStops(row)) {
            // Without a predecessor the first stop starts the chain unlinked.
            if (previous)
                QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
}

} // namespace kalinor

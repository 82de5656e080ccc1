#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QAbstractScrollArea;

namespace kalinor {

// What a LazyColumn shows: how a row widget is made and how an item is put on it.
class LazyColumnSource
{
public:
    virtual ~LazyColumnSource() = default;
    // A new row, showing nothing yet.
    virtual QWidget *createRow() = 0;
    // Shows item `index` on `row`: a new row, a spare one, or the row that already showed this
    // item before a change (which then changes only what differs).
    virtual void bindRow(QWidget *row, qsizetype index) = 0;
    // The row is put aside for reuse: it forgets its item, and the names that told it apart.
    virtual void unbindRow(QWidget *row) = 0;
};

// A column of equally high rows (as high as a row is for the column's width, measured again when
// the width changes) of which only those in the view of the enclosing scroll area, and two more
// beyond each of its edges (so that Tab can move on), exist as widgets, from the moment the
// column shows. Rows are built as they scroll in; those that scroll out are hidden and reused for
// the next ones, so a list of thousands costs what one screen of it costs. Items are known by
// their keys: after setKeys() a row whose item is still there keeps its widget, moved to the
// item's new place, and the row holding the keyboard focus stays even out of view. The rows'
// controls follow `tabPredecessor` in the keyboard's order, in the order of the items; when the
// focused row's item goes, the focus moves to the same control of the row now in its place, or
// to the fallback when no row is left.
class LazyColumn : public QWidget
{
    Q_OBJECT

public:
    LazyColumn(LazyColumnSource &source, int spacing, QWidget *parent = nullptr);

    // The items now shown, in order; every built row is bound again (its item may have changed).
    void setKeys(const QStringList &keys);
    const QStringList &keys() const { return m_keys; }
    void setTabPredecessor(QWidget *widget);
    void setFocusFallback(QWidget *widget);

    // The row showing the item of `key` when it is built, else none.
    QWidget *rowOf(const QString &key) const { return m_rows.value(key).row; }
    // The rows that exist as widgets now, bound or spare.
    qsizetype builtRows() const { return m_rows.size() + m_spare.size(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Bound
    {
        QWidget *row = nullptr;
        qsizetype index = 0; // the item's place when the row was last bound
    };
    struct Range
    {
        qsizetype first = 0;
        qsizetype last = -1; // empty when below first
    };

    // How high a row is at the column's width: its height for that width when it has one.
    int rowHeightOf(QWidget *row) const;
    void measureAnew();
    void watchScrollArea();
    Range wantedRange() const;
    int pitch() const { return m_rowHeight + m_spacing; }
    QWidget *takeRow();
    void bind(qsizetype index, bool rebind);
    void relayout(bool rebind);
    void chainTabOrder(const QList<QWidget *> &rows);

    LazyColumnSource &m_source;
    int m_spacing;
    int m_rowHeight = 0;
    QStringList m_keys;
    QHash<QString, qsizetype> m_indexOf;
    QHash<QString, Bound> m_rows; // bound rows by the key of their item
    QList<QWidget *> m_spare;
    QList<QWidget *> m_tabChain; // the bound rows in the order last chained
    QPointer<QAbstractScrollArea> m_area;
    QList<QPointer<QWidget>> m_watched; // the ancestors whose moves move the rows in the view
    QPointer<QWidget> m_tabPredecessor;
    QPointer<QWidget> m_focusFallback;
    bool m_relayingOut = false;
};

} // namespace kalinor

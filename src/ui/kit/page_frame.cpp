/*
 * Builds the frame shared by pages and two height-for-width widgets that it uses. PageFrame stacks
 * a HeaderRow (the title block with a FlowRow of actions) over the body inside a resizable scroll
 * area, whose ScrollContent keeps its minimum height at what its layout needs for the current
 * width. FlowRow and HeaderRow follow one pattern: a const place(width, apply) works out the
 * layout and returns its height, setting the children's geometry only when apply is true, so
 * heightForWidth and resizeEvent get their numbers from the same code. replaceContent swaps a
 * widget in its parent's layout and defers deleting the old one.
 */
#include "page_frame.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kalinor {

void replaceContent(QWidget *&current, QWidget *replacement)
{
    // current points at the replacement before the old widget is taken out.
    QWidget *old = std::exchange(current, replacement);
    // The old widget must have a parent with a layout; the replacement takes its slot there.
    old->parentWidget()->layout()->replaceWidget(old, replacement);
    old->hide();
    // Hidden and unparented now, so it leaves the page at once; deleteLater lets a slot still
    // running on it finish.
    old->setParent(nullptr);
    old->deleteLater();
}

FlowRow::FlowRow(int spacing, int runSpacing, QWidget *parent)
    : QWidget(parent)
    , m_spacing(spacing)
    , m_runSpacing(runSpacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With this flag set, layouts ask heightForWidth for the row's height at their width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowRow::addWidget(QWidget *widget)
{
    // The widget is only parented, not put in a layout: place sets its geometry.
    widget->setParent(this);
    m_items.append(widget);
    updateGeometry();
}

int FlowRow::place(int width, bool apply) const
{
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    for (QWidget *item : m_items) {
        // Hidden items take no room and no spacing.
        if (item->isHidden())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSizeHint());
        // An item wider than the row is cut to the row's width; max(width, 1) keeps that cut at
        // least 1 even for a zero or negative width.
        const int itemWidth = std::min(hint.width(), std::max(width, 1));
        // A line wraps only when something is already on it, so each line holds at least one item
        // however wide. For example at width 200 with items 120 and 100 wide and spacing 8: the
        // first ends at x 128, 128 + 100 > 200, so the second starts the next line.
        if (x > 0 && x + itemWidth > width) {
            x = 0;
            y += lineHeight + m_runSpacing;
            lineHeight = 0;
        }
        const int itemHeight =
            item->hasHeightForWidth() ? item->heightForWidth(itemWidth) : hint.height();
        if (apply)
            item->setGeometry(x, y, itemWidth, itemHeight);
        x += itemWidth + m_spacing;
        lineHeight = std::max(lineHeight, itemHeight);
    }
    // The top of the last line plus its tallest item; 0 when no item is visible.
    return y + lineHeight;
}

int FlowRow::heightForWidth(int width) const
{
    return place(width, false);
}

QSize FlowRow::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (QWidget *item : m_items) {
        if (item->isHidden())
            continue;
        const QSize hint = item->sizeHint();
        // Every visible item on one line, spacing between them only: three items 100 wide with
        // spacing 8 give 316.
        width += hint.width() + (width > 0 ? m_spacing : 0);
        height = std::max(height, hint.height());
    }
    return {width, height};
}

void FlowRow::setOneLineMinimum(bool oneLine)
{
    m_oneLineMinimum = oneLine;
    updateGeometry();
}

QSize FlowRow::minimumSizeHint() const
{
    int width = 0;
    for (QWidget *item : m_items)
        width = std::max(width, item->minimumSizeHint().width());
    // The least width is the widest item's minimum; the least height is one line, or the height at
    // that narrow width, which is usually one item per line.
    return {width, m_oneLineMinimum ? sizeHint().height() : heightForWidth(width)};
}

bool FlowRow::event(QEvent *event)
{
    // An item's size hint changed (its text, its icon): place the items again, and tell the
    // parent, whose height for this width may have changed too.
    if (event->type() == QEvent::LayoutRequest) {
        // Placed at the current width, then updateGeometry passes the change on to the parent's
        // layout.
        place(width(), true);
        updateGeometry();
    }
    return QWidget::event(event);
}

void FlowRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The new width comes from the event, so the items are placed for the size just taken.
    place(event->size().width(), true);
}

namespace {

// The title block at the left and the actions at the right end; the actions go below the title
// when both do not fit on one line. The title block is as wide as its text needs, up to 620.
class HeaderRow : public QWidget
{
public:
    HeaderRow(QWidget *heading, QList<QLabel *> texts, QWidget *actions)
        : m_heading(heading)
        , m_texts(std::move(texts))
        , m_actions(actions)
    {
        // Both children are parented without a layout; place sets their geometry.
        m_heading->setParent(this);
        // A page without actions has no actions widget, and place then lays out the title block
        // alone.
        if (m_actions)
            m_actions->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    // There is no layout to answer this, so it is said here for the parent's layout to ask
    // heightForWidth.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {headingWidth, heightForWidth(headingWidth)}; }
    // The least height is the one needed at a width of 320, where the actions usually sit below
    // the title.
    QSize minimumSizeHint() const override { return {0, heightForWidth(320)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place(event->size().width(), true);
    }

private:
    static constexpr int headingWidth = 620;
    static constexpr int gap = 16;

    // The width of the title and subtitle on one line each, at most 620.
    int naturalHeadingWidth() const
    {
        int natural = 0;
        for (const QLabel *label : m_texts)
            natural = std::max(natural, label->fontMetrics().horizontalAdvance(label->text()) + 2);
        return std::min(natural, headingWidth);
    }

    int headingHeight(int width) const
    {
        // A widget without height for width answers -1 or 0; its size hint's height is used then.
        const int forWidth = m_heading->heightForWidth(width);
        return forWidth > 0 ? forWidth : m_heading->sizeHint().height();
    }

    int place(int width, bool apply) const
    {
        if (!m_actions) {
            const int headingW = std::min(width, headingWidth);
            const int height = headingHeight(headingW);
            if (apply)
                m_heading->setGeometry(0, 0, headingW, height);
            return height;
        }
        // The actions are never wider than the row.
        const int actionsWidth = std::min(width, m_actions->sizeHint().width());
        const int actionsHeight = m_actions->heightForWidth(actionsWidth);
        // What is left beside the actions, at most 620. For example at width 900 with actions 300
        // wide: min(620, 900 - 16 - 300) = 584; a title needing 400 fits, and both are centred
        // vertically in the taller of the two.
        const int besideWidth = std::min(headingWidth, width - gap - actionsWidth);
        // The title goes beside the actions only when it would not have to wrap there; otherwise
        // the actions go below it.
        if (besideWidth >= naturalHeadingWidth()) {
            const int heading = headingHeight(besideWidth);
            const int height = std::max(heading, actionsHeight);
            if (apply) {
                m_heading->setGeometry(0, (height - heading) / 2, besideWidth, heading);
                m_actions->setGeometry(width - actionsWidth, (height - actionsHeight) / 2,
                                       actionsWidth, actionsHeight);
            }
            return height;
        }
        const int headingW = std::min(width, headingWidth);
        const int heading = headingHeight(headingW);
        if (apply) {
            m_heading->setGeometry(0, 0, headingW, heading);
            // Below the title, 12 under it, at the left.
            m_actions->setGeometry(0, heading + 12, actionsWidth, actionsHeight);
        }
        return heading + 12 + actionsHeight;
    }

    QWidget *m_heading;
    QList<QLabel *> m_texts;
    QWidget *m_actions;
};

// The scrolled content. A scroll area sizes its widget from size hints, which know nothing of
// wrapped text: this widget keeps its minimum height at what its layout needs for the current
// width, so that tiles with wrapped lines are never squeezed.
class ScrollContent : public QWidget
{
protected:
    bool event(QEvent *event) override
    {
        // The base handles the event first, so the layout request is done and the width is current
        // when the height is worked out.
        const bool handled = QWidget::event(event);
        if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize)
            fitHeight();
        return handled;
    }

private:
    void fitHeight()
    {
        if (!layout() || !layout()->hasHeightForWidth())
            return;
        const int needed = layout()->totalHeightForWidth(width());
        // Set only when it changes, so setting it does not lead to layout requests without end.
        if (needed > 0 && needed != minimumHeight())
            setMinimumHeight(needed);
    }
};

} // namespace

PageFrame::PageFrame(const QString &title, const QString &subtitle, const QList<QWidget *> &actions,
                     QWidget *body, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("page-background"));
    auto *scroll = new QScrollArea(this);
    // A stop of the keyboard (it scrolls with the arrow keys): named after the page for screen
    // readers.
    scroll->setAccessibleName(title);
    // The content follows the viewport's width, and with no horizontal bar it must wrap to that
    // width rather than scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);

    // Created without a parent: setWidget below takes it.
    auto *content = new ScrollContent;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 18, 20, 20);
    column->setSpacing(20);

    auto *heading = new QWidget;
    auto *headingColumn = new QVBoxLayout(heading);
    headingColumn->setContentsMargins(0, 0, 0, 0);
    headingColumn->setSpacing(4);
    auto *titleLabel = new QLabel(title);
    titleLabel->setProperty("role", QStringLiteral("title"));
    titleLabel->setObjectName(QStringLiteral("page-title"));
    auto *subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setProperty("role", QStringLiteral("subtitle"));
    // Only the subtitle wraps, which gives the title block its height for width.
    subtitleLabel->setWordWrap(true);
    headingColumn->addWidget(titleLabel);
    headingColumn->addWidget(subtitleLabel);

    FlowRow *actionRow = nullptr;
    // No actions leave actionRow null, and HeaderRow then lays out the title block alone.
    if (!actions.isEmpty()) {
        actionRow = new FlowRow(8, 8);
        for (QWidget *action : actions)
            actionRow->addWidget(action);
    }
    // The two labels are passed for HeaderRow to measure the title block's width on one line.
    column->addWidget(new HeaderRow(heading, {titleLabel, subtitleLabel}, actionRow));
    column->addWidget(body);
    // The stretch keeps the header and body at the top when the page is shorter than the viewport.
    column->addStretch(1);
    scroll->setWidget(content);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

} // namespace kalinor

#include "page_frame.h"

#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

FlowRow::FlowRow(int spacing, int runSpacing, QWidget *parent)
    : QWidget(parent)
    , m_spacing(spacing)
    , m_runSpacing(runSpacing)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void FlowRow::addWidget(QWidget *widget)
{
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
        if (item->isHidden())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSizeHint());
        const int itemWidth = std::min(hint.width(), std::max(width, 1));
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
        width += hint.width() + (width > 0 ? m_spacing : 0);
        height = std::max(height, hint.height());
    }
    return {width, height};
}

QSize FlowRow::minimumSizeHint() const
{
    int width = 0;
    for (QWidget *item : m_items)
        width = std::max(width, item->minimumSizeHint().width());
    return {width, heightForWidth(width)};
}

void FlowRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(event->size().width(), true);
}

namespace {

// The title block at the left and the actions at the right end; the actions go below the title
// when both do not fit on one line.
class HeaderRow : public QWidget
{
public:
    HeaderRow(QWidget *heading, QWidget *actions)
        : m_heading(heading)
        , m_actions(actions)
    {
        m_heading->setParent(this);
        if (m_actions)
            m_actions->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {620, heightForWidth(620)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(320)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place(event->size().width(), true);
    }

private:
    int place(int width, bool apply) const
    {
        const int headingWidth = std::min(width, std::min(620, m_heading->sizeHint().width()));
        const int headingHeight = m_heading->heightForWidth(headingWidth) > 0
            ? m_heading->heightForWidth(headingWidth)
            : m_heading->sizeHint().height();
        if (!m_actions) {
            if (apply)
                m_heading->setGeometry(0, 0, headingWidth, headingHeight);
            return headingHeight;
        }
        const int actionsWidth = std::min(width, m_actions->sizeHint().width());
        const int actionsHeight = m_actions->heightForWidth(actionsWidth);
        const bool oneLine = headingWidth + 16 + actionsWidth <= width;
        if (oneLine) {
            const int height = std::max(headingHeight, actionsHeight);
            if (apply) {
                m_heading->setGeometry(0, (height - headingHeight) / 2, headingWidth,
                                       headingHeight);
                m_actions->setGeometry(width - actionsWidth, (height - actionsHeight) / 2,
                                       actionsWidth, actionsHeight);
            }
            return height;
        }
        if (apply) {
            m_heading->setGeometry(0, 0, headingWidth, headingHeight);
            m_actions->setGeometry(0, headingHeight + 12, actionsWidth, actionsHeight);
        }
        return headingHeight + 12 + actionsHeight;
    }

    QWidget *m_heading;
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
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);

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
    subtitleLabel->setWordWrap(true);
    headingColumn->addWidget(titleLabel);
    headingColumn->addWidget(subtitleLabel);
    heading->setMaximumWidth(620);

    FlowRow *actionRow = nullptr;
    if (!actions.isEmpty()) {
        actionRow = new FlowRow(8, 8);
        for (QWidget *action : actions)
            actionRow->addWidget(action);
    }
    column->addWidget(new HeaderRow(heading, actionRow));
    column->addWidget(body);
    column->addStretch(1);
    scroll->setWidget(content);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

} // namespace kalinor

/*
 * Lays out a 7×6 grid of CalendarDayCell widgets under a row of weekday labels, all positioned by
 * hand in place(), which also answers heightForWidth. showDays fills the 42 cells from a first
 * date and a look callback; a cell's click emits dayChosen with its offset from that first date,
 * and its arrow keys move focus through step(). Tab order follows the cells row by row.
 */
#include "calendar_grid.h"

#include "domain/formatters.h"

#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace kalinor {

namespace {

constexpr int headerHeight = 24;

} // namespace

CalendarGrid::CalendarGrid(int spacing, qreal aspect, QWidget *parent)
    : QWidget(parent)
    , m_spacing(spacing)
    , m_aspect(aspect)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (std::size_t i = 0; i < m_header.size(); ++i) {
        // The names are asked for with 1 to 7, the first column being Monday like firstShownDay's
        // weeks.
        m_header[i] = new QLabel(shortWeekdayName(i + 1), this);
        m_header[i]->setProperty("role", QStringLiteral("caption"));
        m_header[i]->setAlignment(Qt::AlignCenter);
    }
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        auto *cell = new CalendarDayCell(this);
        m_cells[i] = cell;
        connect(cell, &CalendarDayCell::clicked, this,
                [this, i] { Q_EMIT dayChosen(m_first.addDays(qint64(i))); });
        connect(cell, &CalendarDayCell::stepRequested, this,
                [this, i](int columns, int rows) { step(int(i), columns, rows); });
        if (i > 0)
            setTabOrder(m_cells[i - 1], cell);
    }
}

QDate CalendarGrid::firstShownDay(QDate month)
{
    const QDate first(month.year(), month.month(), 1);
    // dayOfWeek is 1 for Monday: a 1st falling on Wednesday (3) goes back two days; a Monday 1st
    // stays.
    return first.addDays(1 - first.dayOfWeek());
}

void CalendarGrid::setAspect(qreal aspect)
{
    if (qFuzzyCompare(aspect, m_aspect))
        return;
    m_aspect = aspect;
    updateGeometry();
    // place() is called directly because a new aspect may leave the widget's size unchanged, and
    // then no resizeEvent would come.
    place(width(), true);
}

void CalendarGrid::showDays(QDate first, const QString &namePrefix,
                            const std::function<CalendarCellLook(QDate)> &lookOf)
{
    m_first = first;
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const QDate day = first.addDays(qint64(i));
        m_cells[i]->setObjectName(
            namePrefix
            + QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day()));
        m_cells[i]->setLook(lookOf(day));
    }
}

void CalendarGrid::step(int from, int columns, int rows)
{
    // A step past the first or last cell is ignored; a sideways step at a row's end wraps to the
    // neighbouring row, e.g. cell 6 going right lands on 7.
    const int to = from + columns + 7 * rows;
    if (to >= 0 && to < cellCount)
        m_cells[std::size_t(to)]->setFocus(Qt::TabFocusReason);
}

int CalendarGrid::place(int width, bool apply) const
{
    // Six gaps share the width with seven cells: at width 560 and spacing 4, each cell is (560 −
    // 24) / 7 ≈ 76.6 px.
    const qreal cellWidth = std::max(1.0, (width - 6.0 * m_spacing) / 7.0);
    const int cellHeight = int(std::lround(cellWidth / m_aspect));
    if (apply) {
        for (int column = 0; column < 7; ++column) {
            const int x = int(std::lround(column * (cellWidth + m_spacing)));
            const int right = int(std::lround(column * (cellWidth + m_spacing) + cellWidth));
            m_header[std::size_t(column)]->setGeometry(x, 0, right - x, headerHeight);
            for (int row = 0; row < 6; ++row)
                m_cells[std::size_t(row * 7 + column)]->setGeometry(
                    x, headerHeight + m_spacing + row * (cellHeight + m_spacing), right - x,
                    cellHeight);
        }
    }
    // The header plus six rows, each with a spacing before it, the same whether or not geometry
    // was applied.
    return headerHeight + 6 * (cellHeight + m_spacing);
}

void CalendarGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place(event->size().width(), true);
}

} // namespace kalinor

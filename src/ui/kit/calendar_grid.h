#pragma once

#include "calendar_day_cell.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;

namespace kalinor {

// A month as six weeks of painted day cells under the header "Пн" … "Вс": seven columns, cells
// as high as their width divided by the aspect ratio. The arrow keys move the focus from cell
// to cell; pressing a cell chooses its day.
class CalendarGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cellCount = 42;

    CalendarGrid(int spacing, qreal aspect, QWidget *parent = nullptr);

    // Width to height of a cell.
    void setAspect(qreal aspect);
    // The 42 days from `first`: each cell named `namePrefix` followed by its date as Y-M-D
    // (numbers without leading zeros) and showing the look made for its day.
    void showDays(QDate first, const QString &namePrefix,
                  const std::function<CalendarCellLook(QDate day)> &lookOf);

    QDate firstDay() const { return m_first; }
    CalendarDayCell *cell(int index) const { return m_cells[std::size_t(index)]; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {560, heightForWidth(560)}; }
    QSize minimumSizeHint() const override { return {7 * 24, heightForWidth(7 * 24)}; }

    // The first day of the six weeks that show `month`: the Monday on or before its 1st.
    static QDate firstShownDay(QDate month);

Q_SIGNALS:
    void dayChosen(QDate day);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int place(int width, bool apply) const;
    void step(int from, int columns, int rows);

    int m_spacing;
    qreal m_aspect;
    QDate m_first;
    std::array<QLabel *, 7> m_header {};
    std::array<CalendarDayCell *, cellCount> m_cells {};
};

} // namespace kalinor

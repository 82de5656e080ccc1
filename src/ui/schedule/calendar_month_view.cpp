/*
 * Shows the focused month as a CalendarGrid of days with the month's figures above. showMonth
 * keeps only the summaries of the days the grid covers, adds up the focused month's days for the
 * figures, and redraws the cells through Parts::lookOf. The cell look depends on the selected and
 * focused dates and on the width, so resizeEvent redraws the cells when the width crosses
 * `wideFrom`, and changes the cells' aspect on every resize.
 */
#include "calendar_month_view.h"

#include "calendar_figures.h"
#include "calendar_texts.h"
#include "domain/formatters.h"
#include "ui/kit/calendar_grid.h"

#include <QHash>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kalinor {

namespace {

// Below this width a cell shows its figures as "N ур." and icons, in taller cells.
constexpr int wideFrom = 600;

// The accessible label of a cell, e.g. day 7 with 3 lessons and 2000 remaining gives "7: 3
// занятий, долг 2000 ₽", plus ", накладка" when the day has an overlap; the amount is put in as a
// plain number.
QString lessonsLabel(QDate day, const ScheduleDaySummary &summary)
{
    QString label = QStringLiteral("%1: %2 занятий, долг %3 ₽")
                        .arg(day.day())
                        .arg(summary.lessonCount)
                        .arg(summary.remainingAmount);
    if (summary.conflictCount > 0)
        label += QStringLiteral(", накладка");
    return label;
}

} // namespace

struct CalendarMonthView::Parts
{
    std::function<void(QDate)> chooseDay;
    FigureChips *figures = nullptr;
    CalendarGrid *grid = nullptr;
    QDate focused;
    QDate selected;
    QHash<QDate, ScheduleDaySummary> shown; // the summaries of the grid's days
    bool wide = true;

    // Days outside the focused month still get their number and figures but are marked as not in
    // the month; a day without a summary gets its label from a default summary and no lines or
    // icons.
    CalendarCellLook lookOf(QDate day) const
    {
        CalendarCellLook look;
        look.day = day.day();
        look.inMonth = day.year() == focused.year() && day.month() == focused.month();
        look.selected = day == selected;
        const auto found = shown.constFind(day);
        const ScheduleDaySummary summary =
            found == shown.constEnd() ? ScheduleDaySummary {} : *found;
        look.errorBorder = summary.conflictCount >= 1;
        look.label = lessonsLabel(day, summary);
        if (found == shown.constEnd())
            return look;
        const bool conflict = summary.conflictCount > 0;
        // Wide cells spell the figures out, e.g. 3 lessons and 2000 remaining give "3 занятия" and
        // "Долг " with the formatted amount; narrow cells give "3 ур." and a payments icon. The
        // overlap entry is the one passed `true`.
        if (wide) {
            look.lines.append({QStringLiteral("%1 занятия").arg(summary.lessonCount)});
            if (summary.remainingAmount > 0)
                look.lines.append({QStringLiteral("Долг ") + money(summary.remainingAmount)});
            if (conflict)
                look.lines.append({QStringLiteral("Накладка"), true});
        } else {
            look.lines.append({QStringLiteral("%1 ур.").arg(summary.lessonCount)});
            if (summary.remainingAmount > 0)
                look.icons.append({QStringLiteral("payments")});
            if (conflict)
                look.icons.append({QStringLiteral("warning"), true});
        }
        return look;
    }

    void showCells()
    {
        // The grid always starts on the first day shown for the focused month; the prefix gives
        // the cells their object names.
        grid->showDays(CalendarGrid::firstShownDay(focused), QStringLiteral("month-day-"),
                       [this](QDate day) { return lookOf(day); });
    }
};

CalendarMonthView::CalendarMonthView(std::function<void(QDate day)> chooseDay, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    m_parts->chooseDay = std::move(chooseDay);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The order of the six keys must match the order of the texts in showMonth.
    m_parts->figures = new FigureChips(QStringLiteral("month-figure"),
                                       {{"lessons", ""},
                                        {"completed", ""},
                                        {"hours", ""},
                                        {"charged", ""},
                                        {"paid", ""},
                                        {"remaining", ""}},
                                       this);
    column->addWidget(m_parts->figures);
    // The 1.05 here is the same aspect resizeEvent sets for wide widths.
    m_parts->grid = new CalendarGrid(5, 1.05, this);
    m_parts->grid->setObjectName(QStringLiteral("calendar-month-grid"));
    column->addWidget(m_parts->grid);
    connect(m_parts->grid, &CalendarGrid::dayChosen, this,
            [this](QDate day) { m_parts->chooseDay(day); });
}

CalendarMonthView::~CalendarMonthView() = default;

void CalendarMonthView::showMonth(QDate focused, QDate selected,
                                  const QList<std::pair<QDate, ScheduleDaySummary>> &summaries)
{
    Parts &parts = *m_parts;
    parts.focused = focused;
    parts.selected = selected;
    parts.shown.clear();
    // `last` is `cellCount - 1` days after `first`, so both ends of the grid are inclusive in the
    // test below.
    const QDate first = CalendarGrid::firstShownDay(focused);
    const QDate last = first.addDays(CalendarGrid::cellCount - 1);
    ScheduleDaySummary month;
    for (const auto &[day, summary] : summaries) {
        if (day >= first && day <= last)
            parts.shown.insert(day, summary);
        // The figures add up only the focused month's days, not the neighbouring months' days the
        // grid also shows; overlaps are not summed.
        if (day.year() == focused.year() && day.month() == focused.month()) {
            month.lessonCount += summary.lessonCount;
            month.completedCount += summary.completedCount;
            month.totalMinutes += summary.totalMinutes;
            month.chargedAmount += summary.chargedAmount;
            month.paidAmount += summary.paidAmount;
            month.remainingAmount += summary.remainingAmount;
        }
    }
    parts.figures->setTexts({
        QStringLiteral("%1 занятия").arg(month.lessonCount),
        QStringLiteral("Проведено: %1").arg(month.completedCount),
        QStringLiteral("Часы: ") + hoursOneDecimal(month.totalMinutes),
        QStringLiteral("Начислено: ") + money(month.chargedAmount),
        QStringLiteral("Оплачено: ") + money(month.paidAmount),
        QStringLiteral("Осталось: ") + money(month.remainingAmount),
    });
    parts.showCells();
}

void CalendarMonthView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The aspect is set on every resize, but the cells are redrawn only when the width crosses
    // `wideFrom`, and not before the first showMonth, while `focused` is still invalid; showMonth
    // then uses the width recorded here.
    const bool wide = event->size().width() >= wideFrom;
    m_parts->grid->setAspect(wide ? 1.05 : 0.68);
    if (wide != m_parts->wide) {
        m_parts->wide = wide;
        if (m_parts->focused.isValid())
            m_parts->showCells();
    }
}

} // namespace kalinor

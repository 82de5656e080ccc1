/*
 * Shows the schedule overview: the focused month's figures, a "Сегодня" button with the next
 * lesson, a small month grid, and the selected day's lessons as rows with a button to add a
 * lesson. showLessons walks the visible lessons once to split them into the month's, each grid
 * day's and the selected day's, and to find the next lesson through NextLesson. Day rows are kept
 * by KeyedParts and edit the lesson looked up by id in `dayLessons` at click time. resizeEvent
 * puts the month and day cards side by side from `sideBySideFrom` on, one above the other below
 * it.
 */
#include "calendar_overview.h"

#include "calendar_figures.h"
#include "calendar_texts.h"
#include "domain/formatters.h"
#include "domain/schedule_metrics.h"
#include "schedule_lessons.h"
#include "ui/kit/buttons.h"
#include "ui/kit/calendar_grid.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/row_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/tonal_button.h"
#include "ui/kit/view_parts.h"

#include <QBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>

namespace kalinor {

namespace {

// From this width the month and the day stand side by side.
constexpr int sideBySideFrom = 900;
// The widest the next lesson's line gets before it shortens itself.
constexpr int nextLessonWidth = 320;

// What a row of the day shows of a lesson, in the order the row shows it.
struct RowLook
{
    QString time;
    QString name;
    QString line;

    // The defaulted comparison takes all three texts, so a row is seen as changed when any of them
    // differs.
    friend bool operator==(const RowLook &, const RowLook &) = default;
};

// One lesson of the selected day: its time, student, duration and price, and a chevron; the
// whole row is the button that edits it.
RowButton *lessonRow(const QString &id, const RowLook &look, QWidget *parent)
{
    // The row's accessible name repeats its texts, e.g. the time, then the student, a comma and
    // the duration with the price.
    auto *row = new RowButton(parent);
    row->setObjectName(QStringLiteral("overview-lesson-") + id);
    row->setAccessibleName(look.time + QLatin1Char(' ') + look.name + QStringLiteral(", ")
                           + look.line);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 6, 8);
    line->setSpacing(12);
    line->addWidget(roleLabel(look.time, "strong", row));
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *name = new ElidedLabel(look.name, row);
    name->setProperty("role", QStringLiteral("strong"));
    text->addWidget(name);
    text->addWidget(roleLabel(look.line, "caption", row));
    line->addLayout(text, 1);
    auto *chevron = new QLabel(row);
    chevron->setPixmap(
        materialPixmap(QStringLiteral("chevron_right"), Theme::palette().onSurfaceVariant, 22));
    line->addWidget(chevron);
    return row;
}

// The lesson the overview calls next, found while the lessons pass by in the order of their
// start: the earliest one, not canceled, that does not start before `now`, or the last one when
// all lie in the past.
class NextLesson
{
public:
    explicit NextLesson(const QDateTime &now)
        : m_today(now.date())
        , m_time(now.time())
    { }

    void see(const Lesson &lesson)
    {
        // Canceled lessons are skipped, and once a lesson at or after `now` has been seen nothing
        // further changes the answer.
        if (m_reached || lesson.status == LessonStatus::canceled)
            return;
        // Every lesson passing the check replaces the previous one, which is how the last
        // non-canceled lesson wins when all lie in the past. E.g. with now at 14:00 and lessons at
        // 12:00, 15:00 canceled and tomorrow's 09:00, the pick goes from 12:00 to tomorrow's 09:00
        // and stops there.
        m_lesson = &lesson;
        const QDate day = lesson.startsAt.date();
        // A lesson starting exactly at `now` counts as reached.
        m_reached = day > m_today || (day == m_today && lesson.startsAt.time() >= m_time);
    }

    // DD.MM.YYYY HH:MM, or "нет" without such a lesson.
    QString label() const
    {
        if (!m_lesson)
            return QStringLiteral("нет");
        return dateText(m_lesson->startsAt.date()) + QLatin1Char(' ')
            + lessonTime(m_lesson->startsAt);
    }

private:
    QDate m_today;
    QTime m_time;
    // Points into the list being walked, so the object must not outlive that list; showLessons
    // uses it before returning.
    const Lesson *m_lesson = nullptr;
    bool m_reached = false;
};

} // namespace

struct CalendarOverview::Parts
{
    CalendarOverviewActions actions;
    std::shared_ptr<const Clock> clock;
    QDate selected;

    FigureChips *figures = nullptr;
    ElidedLabel *nextLesson = nullptr;
    QBoxLayout *cards = nullptr;
    QLabel *monthName = nullptr;
    CalendarGrid *grid = nullptr;
    QLabel *dayTitle = nullptr;
    QToolButton *add = nullptr;
    QWidget *emptySchedule = nullptr;
    QLabel *emptyDay = nullptr;
    QVBoxLayout *rows = nullptr;

    KeyedParts<RowButton, RowLook> shownRows;
    // Refilled by every showRows, so a row keeps working after its lesson's data changes.
    QHash<QString, Lesson> dayLessons; // what a row's click edits

    void showRows(const TutorWorkspace &workspace, const QList<Lesson> &lessons, QWidget *card);
};

void CalendarOverview::Parts::showRows(const TutorWorkspace &workspace,
                                       const QList<Lesson> &lessons, QWidget *card)
{
    // Filled before the rows are shown, since the row clicks look lessons up here.
    dayLessons.clear();
    for (const Lesson &lesson : lessons)
        dayLessons.insert(lesson.id, lesson);
    const auto lookOf = [&workspace](const Lesson &lesson) {
        return RowLook {lessonTime(lesson.startsAt), lessonStudentName(workspace, lesson),
                        lessonDurationAndPrice(lesson)};
    };
    const auto make = [this, card](const Lesson &lesson, const RowLook &look) {
        RowButton *row = lessonRow(lesson.id, look, card);
        // The connection's context is the day card, the rows' parent; the lambda captures only the
        // id, and an id no longer present yields a default-constructed Lesson.
        QObject::connect(row, &RowButton::clicked, card, [this, id = lesson.id] {
            // Copied: editing may show other lessons at once.
            const Lesson chosen = dayLessons.value(id);
            actions.editLesson(chosen);
        });
        return row;
    };
    // Tab stops are chained only when `show` returns true, starting after the add button so the
    // rows follow it in the day card.
    if (shownRows.show(lessons, lookOf, make, rows)) {
        const QList<RowButton *> &order = shownRows.widgets();
        chainTabStops(add, QList<QWidget *>(order.cbegin(), order.cend()));
    }
}

CalendarOverview::CalendarOverview(CalendarOverviewActions actions,
                                   std::shared_ptr<const Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    Parts &parts = *m_parts;
    parts.actions = std::move(actions);
    parts.clock = std::move(clock);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    parts.figures = new FigureChips(QStringLiteral("overview-figure"),
                                    {{"lessons", "event"},
                                     {"hours", "schedule"},
                                     {"charged", "receipt_long"},
                                     {"paid", "payments"},
                                     {"remaining", "account_balance_wallet"}},
                                    this);
    column->addWidget(parts.figures);

    auto *todayRow = new QHBoxLayout;
    todayRow->setSpacing(12);
    QPushButton *today = textButton(QStringLiteral("Сегодня"), QStringLiteral("today"), this);
    today->setObjectName(QStringLiteral("overview-today"));
    // Chooses the clock's current date, not the machine's, so a supplied clock controls what
    // "today" means.
    connect(today, &QPushButton::clicked, this,
            [this] { m_parts->actions.chooseDate(m_parts->clock->now().date()); });
    todayRow->addWidget(today);
    parts.nextLesson = new ElidedLabel({}, this);
    parts.nextLesson->setObjectName(QStringLiteral("overview-next-lesson"));
    // The label elides its text beyond `nextLessonWidth`; the stretch after it keeps the row from
    // growing it further.
    parts.nextLesson->setMaximumWidth(nextLessonWidth);
    todayRow->addWidget(parts.nextLesson, 1);
    todayRow->addStretch(0);
    column->addLayout(todayRow);

    // The month.
    auto *monthCard = new InfoCard(16, this);
    monthCard->setObjectName(QStringLiteral("overview-month-grid"));
    auto *month = new QVBoxLayout(monthCard);
    month->setContentsMargins(0, 0, 0, 0);
    month->setSpacing(10);
    parts.monthName = roleLabel({}, "section", monthCard);
    month->addWidget(parts.monthName);
    parts.grid = new CalendarGrid(4, 1.0, monthCard);
    month->addWidget(parts.grid);
    connect(parts.grid, &CalendarGrid::dayChosen, this,
            [this](QDate day) { m_parts->actions.chooseDate(day); });

    // The selected day.
    auto *dayCard = new InfoCard(16, this);
    dayCard->setObjectName(QStringLiteral("overview-day-agenda"));
    auto *day = new QVBoxLayout(dayCard);
    day->setContentsMargins(0, 0, 0, 0);
    day->setSpacing(10);
    auto *header = new QHBoxLayout;
    parts.dayTitle = roleLabel({}, "section", dayCard);
    header->addWidget(parts.dayTitle, 1);
    parts.add = tonalIconButton(QStringLiteral("add"), QStringLiteral("Создать занятие"), dayCard);
    parts.add->setObjectName(QStringLiteral("overview-add-lesson"));
    header->addWidget(parts.add);
    day->addLayout(header);
    // Both add buttons propose a lesson at 10:00 on the date last given to showLessons.
    const auto addOnSelectedDay = [this] {
        m_parts->actions.addLesson(QDateTime(m_parts->selected, QTime(10, 0)));
    };
    connect(parts.add, &QToolButton::clicked, this, addOnSelectedDay);

    // Shown when there are no visible lessons at all, while `emptyDay` is for a day without
    // lessons in an otherwise non-empty schedule; showLessons keeps the two exclusive.
    parts.emptySchedule = new QWidget(dayCard);
    auto *empty = new QVBoxLayout(parts.emptySchedule);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(10);
    empty->addWidget(roleLabel(QStringLiteral("Расписание пока пустое"), "muted", dayCard));
    QPushButton *first =
        tonalButton(QStringLiteral("Создать занятие"), QStringLiteral("add"), parts.emptySchedule);
    first->setObjectName(QStringLiteral("overview-create-first-lesson"));
    connect(first, &QPushButton::clicked, this, addOnSelectedDay);
    empty->addWidget(first, 0, Qt::AlignLeft);
    day->addWidget(parts.emptySchedule);
    parts.emptyDay = roleLabel(QStringLiteral("На выбранный день занятий нет."), "muted", dayCard);
    parts.emptyDay->setObjectName(QStringLiteral("overview-day-empty"));
    day->addWidget(parts.emptyDay);
    parts.rows = new QVBoxLayout;
    parts.rows->setSpacing(2);
    day->addLayout(parts.rows);
    day->addStretch(1);

    // The direction and stretches of this layout are switched in resizeEvent; it starts top to
    // bottom.
    parts.cards = new QBoxLayout(QBoxLayout::TopToBottom);
    parts.cards->setSpacing(16);
    parts.cards->addWidget(monthCard, 0, Qt::AlignTop);
    parts.cards->addWidget(dayCard, 0, Qt::AlignTop);
    column->addLayout(parts.cards);
    column->addStretch(1);
}

CalendarOverview::~CalendarOverview() = default;

// `visible` must come in start order, since NextLesson stops at the first lesson it reaches.
void CalendarOverview::showLessons(std::shared_ptr<const TutorWorkspace> workspace, QDate focused,
                                   QDate selected, const QList<Lesson> &visible)
{
    Parts &parts = *m_parts;
    parts.selected = selected;
    const QDate first = CalendarGrid::firstShownDay(focused);
    const QDate last = first.addDays(CalendarGrid::cellCount - 1);

    // One walk over the visible lessons picks the month's, the grid's and the day's, and the
    // next lesson.
    QList<Lesson> monthLessons;
    QHash<QDate, QList<Lesson>> gridDays;
    QList<Lesson> dayLessons;
    NextLesson next(parts.clock->now());
    for (const Lesson &lesson : visible) {
        next.see(lesson);
        const QDate day = lesson.startsAt.date();
        // The selected day is checked before the grid range, so its rows show even when it lies
        // outside the grid.
        if (day == selected)
            dayLessons.append(lesson);
        // Lessons outside the grid's days count neither for the grid nor for the month's figures.
        if (day < first || day > last)
            continue;
        gridDays[day].append(lesson);
        if (day.year() == focused.year() && day.month() == focused.month())
            monthLessons.append(lesson);
    }

    // The figures cover only the focused month's lessons, not the neighbouring days the grid
    // shows.
    const ScheduleMetrics metrics = calculateScheduleMetrics(monthLessons, *workspace);
    parts.figures->setTexts({
        QStringLiteral("Занятия: %1").arg(metrics.lessonCount),
        QStringLiteral("Часы: ") + hoursWithUnit(metrics.totalMinutes),
        QStringLiteral("Начислено: ") + money(metrics.chargedAmount),
        QStringLiteral("Оплачено: ") + money(metrics.paidAmount),
        QStringLiteral("Осталось: ") + money(metrics.remainingAmount),
    });
    // Hidden with no visible lessons; otherwise it reads "нет" when every lesson is canceled.
    parts.nextLesson->setVisible(!visible.isEmpty());
    parts.nextLesson->setFullText(QStringLiteral("Следующее занятие: ") + next.label());

    parts.monthName->setText(monthName(focused.month()));
    // Each day's figures on their own: the overlaps a day's summary would look for are not shown
    // here, and finding them costs more than the rest of the grid.
    parts.grid->showDays(first, QStringLiteral("overview-day-"), [&](QDate day) {
        // Days without lessons get default metrics, so they show no count line.
        const auto lessons = gridDays.constFind(day);
        const ScheduleMetrics figures = lessons == gridDays.constEnd()
            ? ScheduleMetrics {}
            : calculateScheduleMetrics(*lessons, *workspace);
        CalendarCellLook look;
        look.day = day.day();
        look.inMonth = day.year() == focused.year() && day.month() == focused.month();
        look.selected = day == selected;
        // A cell shows only the lesson count, and only when it is above zero; debt appears only in
        // the accessible label.
        if (figures.lessonCount > 0)
            look.lines.append({QString::number(figures.lessonCount)});
        look.label = QStringLiteral("%1: %2 занятий, долг %3 ₽")
                         .arg(day.day())
                         .arg(figures.lessonCount)
                         .arg(figures.remainingAmount);
        return look;
    });

    parts.dayTitle->setText(QStringLiteral("День: ") + dateText(selected));
    parts.emptySchedule->setVisible(visible.isEmpty());
    // With no visible lessons the empty-schedule block replaces this line, so at most one of the
    // two shows.
    parts.emptyDay->setVisible(!visible.isEmpty() && dayLessons.isEmpty());
    // `add` lives in the day card, so its parent is that card, which becomes the parent of the
    // rows.
    parts.showRows(*workspace, dayLessons, parts.add->parentWidget());
}

void CalendarOverview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QBoxLayout *cards = m_parts->cards;
    const bool wide = event->size().width() >= sideBySideFrom;
    cards->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side, the month card gets 6 parts of the width to the day card's 5; stacked, neither
    // stretches.
    cards->setStretch(0, wide ? 6 : 0);
    cards->setStretch(1, wide ? 5 : 0);
}

} // namespace kalinor

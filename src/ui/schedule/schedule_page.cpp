/*
 * Shows the workspace's lessons in one of four views (overview, month with its agenda, week, day)
 * under a filters card and a period toolbar, and keeps the view mode, the focused and selected
 * dates and the filter in Parts. Changes of view or day go through rememberAndShow, which stores
 * the mode and day with the controller; refresh runs on every workspaceChanged signal and also
 * after a filter change. refresh rebuilds the ScheduleIndex only when the lessons' storage
 * changed, updates the filters card, then fills the current view, making it the first time it is
 * needed. Lesson actions and dialogs reach the controller through a LessonOperations built anew
 * for each use. Keys that no control took are caught on the page's scroll area and move the period
 * or the selected day.
 */
#include "schedule_page.h"

#include "add_lesson.h"
#include "agenda_panel.h"
#include "calendar_day_view.h"
#include "calendar_month_view.h"
#include "calendar_overview.h"
#include "calendar_week_view.h"
#include "domain/formatters.h"
#include "domain/schedule_metrics.h"
#include "edit_lesson_dialog.h"
#include "lesson_actions.h"
#include "lesson_series_dialog.h"
#include "period_toolbar.h"
#include "schedule_filters_card.h"
#include "store/workspace_controller.h"
#include "ui/documents/lesson_documents.h"
#include "ui/finance/payment_dialog.h"
#include "ui/kit/action_menu.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_errors.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/segmented_button.h"
#include "ui/kit/snack_bar.h"
#include "ui/students/student_dialogs.h"

#include <QAbstractScrollArea>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int sectionSpacing = InfoCard::spacingFor(16);

// Same order as the labels of the view switch, so a switch index and a mode convert into each
// other through this list.
const QList<ScheduleViewMode> modes {ScheduleViewMode::overview, ScheduleViewMode::month,
                                     ScheduleViewMode::week, ScheduleViewMode::day};

// The seven days from `monday` to `monday` plus six, joined by a dash, each in dateText's form.
QString weekTitle(QDate monday)
{
    return dateText(monday) + QStringLiteral(" — ") + dateText(monday.addDays(6));
}

} // namespace

struct SchedulePage::Parts
{
    // `documents` is built from `this->clock`, the member, because the `clock` parameter has
    // already been moved into it; this works only because `clock` is declared before `documents`.
    Parts(WorkspaceController &controller, std::shared_ptr<const Clock> clock,
          std::function<void()> openServices)
        : controller(controller)
        , clock(std::move(clock))
        , openServices(std::move(openServices))
        , documents(documentInputs(controller, this->clock))
    { }

    WorkspaceController &controller;
    std::shared_ptr<const Clock> clock;
    std::function<void()> openServices;
    DocumentInputs documents; // for a lesson's documents and message

    // The page's state.
    ScheduleViewMode mode = ScheduleViewMode::overview;
    // `focused` picks the month or week that is drawn, and `selected` is the chosen day. They can
    // differ after a day is clicked in the month grid, which sets only `selected`.
    QDate focused;
    QDate selected;
    ScheduleFilter filter;

    // What is shown, from the last refresh.
    std::shared_ptr<const TutorWorkspace> workspace;
    // Empty until the first refresh, which always makes it before any view reads it.
    std::optional<ScheduleIndex> index;
    // The snapshot whose students were last given to the filters card, compared in refresh to skip
    // rebuilding the search field.
    std::shared_ptr<const TutorWorkspace> studentsShownFrom; // for the filters' student list

    SegmentedButton *view = nullptr;
    QPushButton *add = nullptr;
    QVBoxLayout *column = nullptr;
    ScheduleFiltersCard *filters = nullptr;
    PeriodToolbar *toolbar = nullptr;
    // The views are made when first shown and kept.
    CalendarOverview *overview = nullptr;
    CalendarMonthView *month = nullptr;
    AgendaPanel *agenda = nullptr;
    CalendarWeekView *week = nullptr;
    CalendarDayView *day = nullptr;
};

SchedulePage::SchedulePage(WorkspaceController &controller, std::shared_ptr<const Clock> clock,
                           std::function<void()> openServices, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>(controller, std::move(clock), std::move(openServices)))
{
    setObjectName(QStringLiteral("schedule-page"));
    Parts &p = *m_parts;

    // The remembered view and day.
    QMap<QString, std::optional<QString>> settings;
    // Only these two keys are read. Each may be missing (an empty optional), and fromSettings is
    // given the current time along with them.
    for (const QLatin1StringView key :
         {ScheduleViewPreference::modeKey, ScheduleViewPreference::selectedDateKey})
        settings.insert(key, controller.getAppSetting(key));
    const ScheduleViewPreference preference =
        ScheduleViewPreference::fromSettings(settings, p.clock->now());
    p.mode = preference.mode;
    p.focused = preference.selectedDate;
    p.selected = preference.selectedDate;

    p.view = new SegmentedButton({QStringLiteral("Обзор"), QStringLiteral("Месяц"),
                                  QStringLiteral("Неделя"), QStringLiteral("День")});
    p.view->setObjectName(QStringLiteral("schedule-view"));
    for (int i = 0; i < modes.size(); ++i)
        p.view->option(i)->setObjectName(QStringLiteral("schedule-view-")
                                         + toStoredName(modes[i]));
    // The switch starts on the remembered mode.
    p.view->setCurrentIndex(int(modes.indexOf(p.mode)));
    connect(p.view, &SegmentedButton::currentIndexChanged, this, [this](int index) {
        // An index outside the list falls back to the overview.
        m_parts->mode = modes.value(index, ScheduleViewMode::overview);
        rememberAndShow();
    });

    p.add = filledButton(QStringLiteral("Добавить"), QStringLiteral("add"));
    p.add->setObjectName(QStringLiteral("schedule-add"));
    // The menu key "series" opens the series dialog. Any other key adds one lesson at the start of
    // the selected day.
    attachActionMenu(
        p.add,
        [] {
            return QList<ActionMenuItem> {
                {QStringLiteral("single"), QStringLiteral("Одно занятие"), QStringLiteral("event")},
                {QStringLiteral("series"), QStringLiteral("Серия занятий"),
                 QStringLiteral("event_repeat")},
            };
        },
        [this](const QString &key) {
            if (key == QLatin1StringView("series"))
                addSeries();
            else
                addLesson(m_parts->selected.startOfDay());
        });

    p.filters = new ScheduleFiltersCard;
    connect(p.filters, &ScheduleFiltersCard::filterChanged, this,
            [this](const ScheduleFilter &filter) {
                // The filter is kept only in Parts and refreshed directly, not through
                // rememberAndShow, so it is never stored in the settings.
                m_parts->filter = filter;
                refresh();
            });
    p.toolbar = new PeriodToolbar;
    connect(p.toolbar, &PeriodToolbar::previousRequested, this, [this] { movePeriod(-1); });
    connect(p.toolbar, &PeriodToolbar::nextRequested, this, [this] { movePeriod(1); });
    connect(p.toolbar, &PeriodToolbar::todayRequested, this, [this] { goToday(); });

    auto *body = new QWidget;
    p.column = new QVBoxLayout(body);
    p.column->setContentsMargins(0, 0, 0, 0);
    p.column->setSpacing(sectionSpacing);
    p.column->addWidget(p.filters);
    p.column->addWidget(p.toolbar);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new PageFrame(QStringLiteral("Расписание"),
                                  QStringLiteral("CRM-календарь занятий: месяц, неделя, день и "
                                                 "быстрые статусы."),
                                  {p.view, p.add}, body, this));
    // The stretch stays last: each view is inserted at count() - 1, so it lands above the stretch
    // and below the toolbar.
    p.column->addStretch(1);
    // Only the first scroll area found among the page's descendants is watched.
    if (auto *area = findChild<QAbstractScrollArea *>())
        area->installEventFilter(this);

    connect(&controller, &WorkspaceController::workspaceChanged, this, &SchedulePage::refresh);
    refresh();
}

SchedulePage::~SchedulePage() = default;

ScheduleViewMode SchedulePage::mode() const
{
    return m_parts->mode;
}

QDate SchedulePage::focusedDate() const
{
    return m_parts->focused;
}

QDate SchedulePage::selectedDate() const
{
    return m_parts->selected;
}

const ScheduleFilter &SchedulePage::filter() const
{
    return m_parts->filter;
}

void SchedulePage::refresh()
{
    Parts &p = *m_parts;
    // When the index is rebuilt, it shares this snapshot.
    p.workspace = p.controller.workspace();
    // The index only reads the lessons: a snapshot that shares them with the last one keeps it.
    if (!p.index || p.index->workspace()->lessons().constData() != p.workspace->lessons().constData())
        p.index.emplace(p.workspace);
    // The student list is replaced only when the students, services or student services are stored
    // apart from those last shown. An equal pointer, or all three lists shared, keeps the search
    // field as it is.
    if (p.studentsShownFrom != p.workspace
        && (!p.studentsShownFrom
            || p.studentsShownFrom->students().constData() != p.workspace->students().constData()
            || p.studentsShownFrom->services().constData() != p.workspace->services().constData()
            || p.studentsShownFrom->studentServices().constData()
                != p.workspace->studentServices().constData()))
        p.filters->setStudents(p.workspace->students(), serviceNamesByStudent(*p.workspace));
    p.studentsShownFrom = p.workspace;
    // The count covers every date, not just the drawn period.
    p.filters->showFilter(p.filter, p.index->visibleCount(p.filter));

    const bool overview = p.mode == ScheduleViewMode::overview;
    const bool month = p.mode == ScheduleViewMode::month;
    const bool week = p.mode == ScheduleViewMode::week;
    const bool day = p.mode == ScheduleViewMode::day;
    // The overview and the day view draw without the previous/next toolbar.
    p.toolbar->setVisible(month || week);
    if (overview)
        showOverview();
    if (month)
        showMonth();
    if (week)
        showWeek();
    if (day)
        showDay();
    // Every view is hidden except the current one. Views not yet made are null and skipped, and
    // the agenda is shown and hidden with the month.
    for (const auto &[widget, shown] :
         {std::pair<QWidget *, bool> {p.overview, overview}, {p.month, month}, {p.agenda, month},
          {p.week, week}, {p.day, day}}) {
        if (widget)
            widget->setVisible(shown);
    }
}

void SchedulePage::showOverview()
{
    Parts &p = *m_parts;
    // Made on first show; choosing a date in the overview moves both the selected and the focused
    // date.
    if (!p.overview) {
        CalendarOverviewActions actions;
        actions.chooseDate = [this](QDate date) {
            m_parts->selected = date;
            m_parts->focused = date;
            rememberAndShow();
        };
        actions.editLesson = [this](const Lesson &lesson) { editLesson(lesson); };
        actions.addLesson = [this](const QDateTime &moment) { addLesson(moment); };
        p.overview = new CalendarOverview(std::move(actions), p.clock);
        p.column->insertWidget(p.column->count() - 1, p.overview);
    }
    // The overview gets all filtered lessons on every date, sorted by start.
    p.overview->showLessons(p.workspace, p.focused, p.selected, p.index->visibleLessons(p.filter));
}

void SchedulePage::showMonth()
{
    Parts &p = *m_parts;
    if (!p.month) {
        p.month = new CalendarMonthView([this](QDate day) {
            m_parts->selected = day;
            rememberAndShow();
        });
        p.agenda = new AgendaPanel;
        connect(p.agenda, &AgendaPanel::addLessonRequested, this,
                [this] { addLesson(m_parts->selected.startOfDay()); });
        connect(p.agenda, &AgendaPanel::actionChosen, this, &SchedulePage::act);
        p.column->insertWidget(p.column->count() - 1, p.month);
        p.column->insertWidget(p.column->count() - 1, p.agenda);
    }
    p.toolbar->setTitle(monthTitle(p.focused));
    // For a focused date of 15 March 2025, first is 1 March and last is 31 March.
    const QDate first(p.focused.year(), p.focused.month(), 1);
    const QDate last = first.addMonths(1).addDays(-1);
    // The grid shows six weeks from the Monday before the 1st.
    const QDate gridFirst = first.addDays(1 - first.dayOfWeek());
    const QList<Lesson> gridLessons =
        p.index->visibleLessons(p.filter, gridFirst, gridFirst.addDays(41));
    p.month->showMonth(p.focused, p.selected, summarizeScheduleDays(gridLessons, *p.workspace));
    QList<Lesson> periodLessons;
    QList<Lesson> dayLessons;
    // One pass over the grid's lessons splits out the focused month's lessons and the selected
    // day's lessons.
    for (const Lesson &lesson : gridLessons) {
        const QDate date = lesson.startsAt.date();
        if (date >= first && date <= last)
            periodLessons.append(lesson);
        if (date == p.selected)
            dayLessons.append(lesson);
    }
    const ScheduleIndex &index = *p.index;
    // If the selected day lies in the grid, the split list is reused; otherwise the index is asked
    // for that day alone. Conflicts are read from the page's current index, so overlaps with
    // lessons hidden by the filter still count.
    p.agenda->showLessons(
        p.workspace, p.selected,
        p.selected >= gridFirst && p.selected <= gridFirst.addDays(41)
            ? dayLessons
            : p.index->visibleLessons(p.filter, p.selected, p.selected),
        periodLessons, [&index](const QString &id) { return index.hasConflict(id); },
        lessonExtras());
}

void SchedulePage::showWeek()
{
    Parts &p = *m_parts;
    if (!p.week) {
        CalendarWeekActions actions;
        actions.editLesson = [this](const Lesson &lesson) { editLesson(lesson); };
        actions.addLesson = [this](const QDateTime &moment) { addLesson(moment); };
        p.week = new CalendarWeekView(std::move(actions));
        p.column->insertWidget(p.column->count() - 1, p.week);
    }
    // The Monday of the focused week: a Thursday, 6 March 2025, gives 3 March.
    const QDate monday = p.focused.addDays(1 - p.focused.dayOfWeek());
    p.toolbar->setTitle(weekTitle(monday));
    const QList<Lesson> lessons = p.index->visibleLessons(p.filter, monday, monday.addDays(6));
    QList<ScheduleFreeWindow> windows;
    // Free windows are found for each of the seven days against the filtered lessons only.
    for (int i = 0; i < 7; ++i)
        windows += findFreeWindows(monday.addDays(i), lessons);
    // The name callback holds its own share of this snapshot and falls back to "Ученик" when the
    // student is not found.
    const std::shared_ptr<const TutorWorkspace> workspace = p.workspace;
    p.week->showWeek(monday, lessons, windows, [workspace](const QString &studentId) {
        const Student *student = workspace->findStudent(studentId);
        return student ? student->fullName() : QStringLiteral("Ученик");
    });
}

void SchedulePage::showDay()
{
    Parts &p = *m_parts;
    if (!p.day) {
        // Actions from the day view go through act, so they are looked up by id in the current
        // snapshot.
        p.day = new CalendarDayView([this](const Lesson &lesson, LessonAction action) {
            act(lesson.id, action);
        });
        p.column->insertWidget(p.column->count() - 1, p.day);
    }
    p.day->setMessageAvailable(lessonExtras().message);
    p.day->showDay(p.workspace, p.selected,
                   p.index->visibleLessons(p.filter, p.selected, p.selected));
}

LessonExtras SchedulePage::lessonExtras() const
{
    // All three extras are on, which also makes the message action available in the day view.
    return LessonExtras {true, true, true};
}

LessonOperations SchedulePage::operations() const
{
    WorkspaceController &controller = m_parts->controller;
    LessonOperations operations;
    // Each operation captures the controller by reference and forwards its arguments to it
    // unchanged.
    operations.updateLesson = [&controller](const LessonUpdate &update) {
        controller.updateLesson(update.lessonId, update.studentId, update.startsAt,
                                update.durationMinutes, update.topic, update.price);
    };
    operations.updateLessonStatus = [&controller](const QString &id, LessonStatus status) {
        controller.updateLessonStatus(id, status);
    };
    operations.archiveLesson = [&controller](const QString &id) { controller.archiveLesson(id); };
    operations.rescheduleLesson = [&controller](const QString &id, const QDateTime &startsAt) {
        controller.rescheduleLesson(id, startsAt);
    };
    operations.addPayment = storingPayments(controller);
    operations.clock = m_parts->clock;
    operations.updateSeries = [&controller](const BulkLessonSeriesUpdate &update) {
        return controller.updateFutureSeriesLessons(update);
    };
    // The dialogs belong to the window: they outlive the page if the page goes meanwhile.
    const DocumentInputs &documents = m_parts->documents;
    // The documents inputs and the snapshot are copied into the callbacks, so these do not read
    // the page's Parts when they run.
    const std::shared_ptr<const TutorWorkspace> workspace = m_parts->workspace;
    operations.documents = [documents, workspace](QWidget *context, const Lesson &lesson) {
        showingErrors(context->window(),
                      showLessonDocuments(context->window(), documents, lesson, workspace));
    };
    operations.message = [documents, workspace](QWidget *context, const Lesson &lesson) {
        showingErrors(context->window(),
                      showLessonMessage(context->window(), documents, lesson, workspace));
    };
    return operations;
}

void SchedulePage::act(const QString &lessonId, LessonAction action)
{
    // An id not in the shown snapshot is ignored.
    const Lesson *lesson = m_parts->workspace->findLesson(lessonId);
    if (!lesson)
        return;
    handleLessonAction(this, *lesson, action, operations(), m_parts->workspace);
}

void SchedulePage::editLesson(const Lesson &lesson)
{
    // The dialogs belong to the window: they outlive the page if the page goes meanwhile.
    showingErrors(window(), showEditLessonDialog(window(), lesson, operations().updateLesson,
                                                 m_parts->workspace));
}

void SchedulePage::addLesson(const QDateTime &moment)
{
    // The dialog is given the controller itself, not a snapshot.
    showAddLessonDialog(window(), m_parts->controller, moment);
}

void SchedulePage::addSeries()
{
    WorkspaceController &controller = m_parts->controller;
    LessonSeriesDialogInputs inputs;
    // The series dialog takes a fresh snapshot from the controller rather than the last one the
    // page drew.
    inputs.workspace = controller.workspace();
    inputs.clock = m_parts->clock;
    inputs.date = m_parts->selected;
    inputs.createSeries = [&controller](const LessonSeriesDraft &draft) {
        return controller.createLessonSeries(draft);
    };
    inputs.createStudent = [&controller](const QuickStudentDraft &draft) {
        return createStudentForLesson(controller, draft);
    };
    inputs.openServices = m_parts->openServices;
    showingErrors(window(), showLessonSeriesDialog(window(), std::move(inputs)));
}

void SchedulePage::movePeriod(int delta)
{
    Parts &p = *m_parts;
    // moveCalendarPeriod steps by the unit of the current mode, and the selected day jumps to the
    // new focused date.
    p.focused = moveCalendarPeriod(p.focused.startOfDay(), p.mode, delta).date();
    p.selected = p.focused;
    rememberAndShow();
}

void SchedulePage::goToday()
{
    Parts &p = *m_parts;
    // Today comes from the injected clock, not the system clock.
    p.focused = p.clock->now().date();
    p.selected = p.focused;
    rememberAndShow();
}

void SchedulePage::selectDay(QDate day)
{
    Parts &p = *m_parts;
    p.selected = day;
    // The month and the overview follow the day into another month; the week view into
    // another week.
    p.focused = day;
    rememberAndShow();
}

// Remembers the view and the day. Storing them brings a new snapshot, which shows the page again;
// when they cannot be stored, the page is shown at once.
void SchedulePage::rememberAndShow()
{
    // Only the mode and the selected day are stored; the focused date and the filter are not.
    const ScheduleViewPreference preference {m_parts->mode, m_parts->selected};
    QList<std::pair<QString, std::optional<QString>>> changes;
    const QMap<QString, QString> settings = preference.toSettings();
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        changes.append({it.key(), it.value()});
    // If storing throws, no new snapshot arrives, so the error is shown and the page is refreshed
    // by hand to show the change.
    try {
        m_parts->controller.updateAppSettings(changes);
    } catch (const Error &error) {
        SnackBar::show(this, error.message());
        refresh();
    }
}

// Returning true consumes the key, so the scroll area does not also scroll.
bool SchedulePage::eventFilter(QObject *watched, QEvent *event)
{
    // Keys that no control took reach the page's scroll area, which would scroll with them.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<const QKeyEvent &>(*event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool SchedulePage::handleKey(const QKeyEvent &event)
{
    // Keys with Shift, Ctrl or other modifiers are left to the scroll area; plain keys and keypad
    // keys are handled.
    if (event.modifiers() != Qt::NoModifier && event.modifiers() != Qt::KeypadModifier)
        return false;
    const Parts &p = *m_parts;
    const bool grid = p.mode == ScheduleViewMode::overview || p.mode == ScheduleViewMode::month;
    switch (event.key()) {
    case Qt::Key_PageUp:
        movePeriod(-1);
        return true;
    case Qt::Key_PageDown:
        movePeriod(1);
        return true;
    case Qt::Key_Home:
        goToday();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // In the week and day views, the arrows are left to the scroll area.
        if (!grid)
            return false;
        // Left and Right move one day, Up and Down one week: a selected Wednesday, 12 March, moves
        // to 5 March on Up.
        selectDay(p.selected.addDays(event.key() == Qt::Key_Left ? -1
                                         : event.key() == Qt::Key_Right ? 1
                                         : event.key() == Qt::Key_Up    ? -7
                                                                        : 7));
        return true;
    default:
        return false;
    }
}

} // namespace kalinor

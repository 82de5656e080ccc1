#include "dashboard_page.h"

#include "dashboard_figures.h"
#include "dashboard_summary.h"
#include "domain/errors.h"
#include "reminder_dialog.h"
#include "reminder_list.h"
#include "store/workspace_controller.h"
#include "today_lessons.h"
#include "ui/kit/buttons.h"
#include "ui/kit/dialog_errors.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/snack_bar.h"
#include "ui/schedule/add_lesson.h"
#include "ui/students/student_dialogs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kalinor {

namespace {

constexpr int snackMs = 4000;
constexpr int tileSpacing = InfoCard::spacingFor(10);
// From a tile's column up to the page's scroll area.
constexpr int layoutLevels = 6;

// Runs one controller operation from a click: the snack `done` after it, or the error's message.
template<typename Operation>
void runFromClick(QWidget *anchor, Operation operation, const QString &done = {})
{
    try {
        operation();
    } catch (const Error &error) {
        SnackBar::show(anchor, error.message(), snackMs);
        return;
    }
    if (!done.isEmpty())
        SnackBar::show(anchor, done, snackMs);
}

// A section's title with its text button at the right.
QWidget *sectionHeader(const QString &title, QPushButton *action)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title, row);
    label->setProperty("role", QStringLiteral("section"));
    layout->addWidget(label);
    layout->addStretch(1);
    layout->addWidget(action);
    return row;
}

QVBoxLayout *column(QWidget *parent, int spacing)
{
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A section's header over its content. Like every column of the page it ends in a stretch: while
// a change settles, a column may be laid out once more in its old, larger size, and the room left
// over must not go into its widgets (a header growing for a frame).
QWidget *section(QWidget *header, QWidget *content)
{
    auto *widget = new QWidget;
    QVBoxLayout *layout = column(widget, tileSpacing);
    layout->addWidget(header);
    layout->addWidget(content);
    layout->addStretch(1);
    return widget;
}

QPushButton *namedTextButton(const QString &text, const QString &name)
{
    QPushButton *button = textButton(text);
    button->setObjectName(name);
    return button;
}

} // namespace

DashboardPage::DashboardPage(WorkspaceController &controller, DashboardActions actions,
                             std::shared_ptr<const Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_actions(std::move(actions))
    , m_clock(std::move(clock))
    , m_openSchedule(namedTextButton(QStringLiteral("Открыть расписание"),
                                     QStringLiteral("dashboard-open-schedule")))
    , m_addReminder(
          namedTextButton(QStringLiteral("Добавить"), QStringLiteral("dashboard-add-reminder")))
    , m_summary(new DashboardSummary)
    , m_midnight(new QTimer(this))
{
    setObjectName(QStringLiteral("dashboard-page"));
    const auto addReminder = [this] {
        showingErrors(window(), showAddReminderDialog(window(), m_controller));
    };
    m_lessons = new TodayLessons(
        {[this](const QString &id) {
             runFromClick(
                 this, [&] { m_controller.updateLessonStatus(id, LessonStatus::completed); },
                 QStringLiteral("Занятие проведено"));
         },
         [this](const QString &id) {
             runFromClick(
                 this, [&] { m_controller.archiveLesson(id); },
                 QStringLiteral("Занятие убрано в архив"));
         }});
    m_reminders =
        new ReminderList({[this](const QString &id, bool done) { setReminderDone(id, done); },
                          [this](const QString &id) {
                              runFromClick(this, [&] { m_controller.archiveReminder(id); });
                          },
                          addReminder},
                         m_addReminder);

    auto *addLesson = filledButton(QStringLiteral("Занятие"), QStringLiteral("add"));
    addLesson->setObjectName(QStringLiteral("dashboard-add-lesson"));
    auto *addStudent = outlinedButton(QStringLiteral("Ученик"), QStringLiteral("person_add"));
    addStudent->setObjectName(QStringLiteral("dashboard-add-student"));
    connect(addLesson, &QPushButton::clicked, this,
            [this] { showAddLessonDialog(window(), m_controller, m_clock->now()); });
    connect(addStudent, &QPushButton::clicked, this,
            [this] { showingErrors(window(), showAddStudentDialog(window(), m_controller)); });
    connect(m_openSchedule, &QPushButton::clicked, this, [this] {
        if (m_actions.openSchedule)
            m_actions.openSchedule();
    });
    connect(m_addReminder, &QPushButton::clicked, this, addReminder);

    auto *body = new QWidget;
    QVBoxLayout *sections = column(body, 20);
    sections->addWidget(m_summary);
    sections->addWidget(
        section(sectionHeader(QStringLiteral("Ближайшие занятия"), m_openSchedule), m_lessons));
    sections->addWidget(
        section(sectionHeader(QStringLiteral("Напоминания"), m_addReminder), m_reminders));
    sections->addStretch(1);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(
        new PageFrame(QStringLiteral("Сегодня"),
                      QStringLiteral("Рабочий центр преподавателя: занятия, долги и напоминания."),
                      {addLesson, addStudent}, body, this));

    m_midnight->setObjectName(QStringLiteral("dashboard-midnight"));
    m_midnight->setSingleShot(true);
    m_midnight->setTimerType(Qt::PreciseTimer);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        refresh();
        scheduleMidnight();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Back in the foreground: a new day is shown at once (a sleeping machine may
                // have missed the midnight timer). Within the same day every change has already
                // been shown, so switching windows costs nothing.
                if (state != Qt::ApplicationActive)
                    return;
                if (m_clock->now().date() != m_shownDay)
                    refresh();
                scheduleMidnight();
            });
    connect(&m_controller, &WorkspaceController::workspaceChanged, this, &DashboardPage::refresh);

    refresh();
    scheduleMidnight();
}

DashboardPage::~DashboardPage()
{
    m_midnight->stop();
}

void DashboardPage::scheduleMidnight()
{
    m_midnight->stop();
    const QDateTime now = m_clock->now();
    const QDateTime midnight = localDateTime(now.date().addDays(1), QTime(0, 0));
    m_midnight->start(int(std::clamp<qint64>(now.msecsTo(midnight), 1, 26 * 3600 * 1000)));
}

void DashboardPage::refresh()
{
    const std::shared_ptr<const TutorWorkspace> workspace = m_controller.workspace();
    m_shownDay = m_clock->now().date();
    const DashboardFigures figures = computeDashboardFigures(*workspace, m_shownDay);
    m_summary->showFigures(figures);
    const bool lessonsChanged = m_lessons->showLessons(figures.plannedToday, *workspace);
    const bool remindersResized = m_reminders->showReminders(workspace->reminders());
    if (lessonsChanged)
        chainTabOrder();
    // Tiles that came or went move what is below them. The page is laid out now, level by level
    // up to its scroll area (each level asks the next one only as it is laid out itself), so that
    // the next frame shows it in its final place, painted once.
    if (lessonsChanged || remindersResized) {
        for (int level = 0; level < layoutLevels; ++level)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
}

void DashboardPage::setReminderDone(const QString &reminderId, bool done)
{
    try {
        m_controller.updateReminderDone(reminderId, done);
    } catch (const Error &error) {
        SnackBar::show(this, error.message(), snackMs);
        // The check box shows the stored state again.
        m_reminders->showReminders(m_controller.workspace()->reminders());
    }
}

// Tab goes through the lesson tiles' buttons, then to the reminders; tiles built after the
// others would otherwise come last.
void DashboardPage::chainTabOrder()
{
    QWidget *previous = m_openSchedule;
    for (QWidget *stop : m_lessons->tabStops()) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
    QWidget::setTabOrder(previous, m_addReminder);
    m_reminders->setTabPredecessor(m_addReminder);
}

} // namespace kalinor

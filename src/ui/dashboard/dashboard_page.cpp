#include "dashboard_page.h"

#include "domain/errors.h"
#include "domain/formatters.h"
#include "reminder_dialog.h"
#include "store/workspace_controller.h"
#include "ui/kit/buttons.h"
#include "ui/kit/check_box.h"
#include "ui/kit/chip.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/schedule/lesson_editor_dialog.h"
#include "ui/students/student_dialogs.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kalinor {

namespace {

constexpr int tileSpacing = InfoCard::spacingFor(10);
constexpr int snackMs = 4000;
constexpr qsizetype firstReminderTiles = 20; // built before the first frame

// What the page shows, computed from one snapshot at one moment.
struct DashboardFigures
{
    QList<Lesson> plannedToday; // in start order
    int doneToday = 0;
    int activeStudents = 0;
    qint64 debt = 0;

    int productivityTotal() const { return doneToday + int(plannedToday.size()); }
};

DashboardFigures computeFigures(const TutorWorkspace &workspace, QDate today)
{
    DashboardFigures figures;
    for (const Lesson &lesson : workspace.lessons()) {
        if (lesson.startsAt.toLocalTime().date() != today)
            continue;
        if (lesson.status == LessonStatus::planned)
            figures.plannedToday.append(lesson);
        else if (lesson.status == LessonStatus::completed)
            ++figures.doneToday;
    }
    std::stable_sort(figures.plannedToday.begin(), figures.plannedToday.end(),
                     [](const Lesson &a, const Lesson &b) { return a.startsAt < b.startsAt; });
    for (const Student &student : workspace.students()) {
        if (student.status == StudentStatus::active)
            ++figures.activeStudents;
        if (student.balance < 0)
            figures.debt -= student.balance;
    }
    return figures;
}

const Student *findStudent(const TutorWorkspace &workspace, const QString &id)
{
    try {
        return &workspace.studentById(id);
    } catch (const StateError &) {
        return nullptr;
    }
}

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

// Lets a dialog run to its end and shows an error that escapes it over the window.
QCoro::Task<> showingErrors(QPointer<QWidget> anchor, QCoro::Task<> dialog)
{
    try {
        co_await std::move(dialog);
    } catch (const Error &error) {
        if (anchor)
            SnackBar::show(anchor, error.message(), snackMs);
    }
}

QLabel *label(const QString &text, const char *role, QWidget *parent = nullptr)
{
    auto *result = new QLabel(text, parent);
    if (role)
        result->setProperty("role", QLatin1StringView(role));
    return result;
}

QLabel *iconLabel(const QString &icon, const QColor &color, int size = 24)
{
    auto *result = new QLabel;
    result->setPixmap(materialPixmap(icon, color, size));
    result->setFixedSize(size, size);
    return result;
}

// An icon on a rounded square tinted with the icon's colour; the colour is kept in the "tint"
// property.
class IconBadge : public QWidget
{
public:
    IconBadge(const QString &icon, const QColor &tint)
        : m_icon(icon)
        , m_tint(tint)
    {
        setFixedSize(42, 42);
        setProperty("tint", tint);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(m_tint, 0.12));
        painter.drawRoundedRect(rect(), 12, 12);
        const int size = 24;
        painter.drawPixmap((width() - size) / 2, (height() - size) / 2,
                           materialPixmap(m_icon, m_tint, size));
    }

private:
    QString m_icon;
    QColor m_tint;
};

// The key figures: four columns when there is room for them (900 wide), two otherwise; the
// cells keep their aspect ratio but never get lower than their content.
class MetricGrid : public QWidget
{
public:
    void addCard(QWidget *card)
    {
        card->setParent(this);
        m_cards.append(card);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {900, heightForWidth(900)}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(320)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        place(event->size().width(), true);
    }

private:
    // 12 between the cards' edges both ways; above and below, the cards keep their lift room.
    static constexpr int spacing = 12;
    static constexpr int rowSpacing = InfoCard::spacingFor(12);

    int place(int width, bool apply) const
    {
        const bool wide = width >= 900;
        const int columns = wide ? 4 : 2;
        const qreal aspect = wide ? 1.8 : 1.4;
        // The cells are as high as in the full grid; fewer cards than columns share the whole
        // width instead of leaving an empty column.
        const int gridCellWidth = std::max(1, (width - (columns - 1) * spacing) / columns);
        const int used = std::clamp(int(m_cards.size()), 1, columns);
        const int cellWidth = std::max(1, (width - (used - 1) * spacing) / used);
        int cellHeight = int(std::lround(gridCellWidth / aspect));
        for (const QWidget *card : m_cards)
            cellHeight = std::max(cellHeight, card->minimumSizeHint().height());
        const int rows = int((m_cards.size() + used - 1) / used);
        if (apply) {
            for (qsizetype i = 0; i < m_cards.size(); ++i) {
                const int row = int(i) / used;
                const int column = int(i) % used;
                m_cards[i]->setGeometry(column * (cellWidth + spacing),
                                        row * (cellHeight + rowSpacing), cellWidth, cellHeight);
            }
        }
        return rows == 0 ? 0 : rows * cellHeight + (rows - 1) * rowSpacing;
    }

    QList<QWidget *> m_cards;
};

QWidget *metricCard(const QString &key, const QString &caption, const QString &value,
                    const QString &icon, const QColor &tint)
{
    auto *card = new InfoCard(16);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *badge = new IconBadge(icon, tint);
    badge->setObjectName(key + QStringLiteral("-icon"));
    column->addWidget(badge);
    column->addStretch(1);
    auto *captionLabel = label(caption, "caption", card);
    captionLabel->setWordWrap(true);
    captionLabel->ensurePolished();
    captionLabel->setMaximumHeight(2 * captionLabel->fontMetrics().lineSpacing());
    column->addWidget(captionLabel);
    auto *valueLabel = label(value, "value", card);
    valueLabel->setObjectName(key);
    column->addWidget(valueLabel);
    return card;
}

QWidget *sectionHeader(const QString &title, QPushButton *action)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label(title, "section", row));
    layout->addStretch(1);
    layout->addWidget(action);
    return row;
}

QWidget *productivityCard(int done, int total)
{
    auto *card = new InfoCard(18);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(iconLabel(QStringLiteral("bolt"), Theme::palette().primary));
    row->addWidget(label(QStringLiteral("Продуктивность сегодня"), "strong", card));
    row->addStretch(1);
    auto *count = label(QStringLiteral("%1 из %2 уроков").arg(done).arg(total), "strong", card);
    count->setObjectName(QStringLiteral("dashboard-productivity"));
    row->addWidget(count);
    column->addLayout(row);
    auto *bar = new QProgressBar(card);
    bar->setObjectName(QStringLiteral("dashboard-progress"));
    bar->setTextVisible(false);
    bar->setRange(0, 1000);
    const qreal share = total > 0 ? std::clamp(qreal(done) / total, 0.0, 1.0) : 0.0;
    bar->setValue(int(std::lround(share * 1000)));
    column->addWidget(bar);
    return card;
}

// The student's subject and the lesson's topic, trimmed, the empty ones left out.
QString lessonDetails(const Lesson &lesson, const Student *student)
{
    QStringList parts;
    for (const QString &part : {student ? student->subject : QString(), lesson.topic}) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts.join(QStringLiteral(" · "));
}

struct TileActions
{
    std::function<void()> markDone;
    std::function<void()> archive;
};

QWidget *lessonTile(const Lesson &lesson, const Student *student, const TileActions &actions)
{
    auto *card = new InfoCard(14);
    card->setObjectName(QStringLiteral("lesson-tile-") + lesson.id);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new Chip(lessonTime(lesson.startsAt), Chip::Tone::primary, card));

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    // A long name shortens itself: the time, the price and the actions always stay in view.
    auto *name = new ElidedLabel(student ? student->fullName() : QString(), card);
    name->setProperty("role", QStringLiteral("strong"));
    text->addWidget(name);
    const QString details = lessonDetails(lesson, student);
    if (!details.isEmpty()) {
        auto *detailsLabel = label(details, "caption", card);
        detailsLabel->setWordWrap(true);
        text->addWidget(detailsLabel);
    }
    row->addLayout(text, 1);

    row->addWidget(new Chip(money(lesson.price), Chip::Tone::neutral, card));
    auto *done =
        iconButton(QStringLiteral("check_circle"), QStringLiteral("Отметить проведенным"), card);
    done->setObjectName(QStringLiteral("lesson-done-") + lesson.id);
    QObject::connect(done, &QToolButton::clicked, card, actions.markDone);
    row->addWidget(done);
    auto *archive =
        iconButton(QStringLiteral("archive"), QStringLiteral("Архивировать занятие"), card);
    archive->setObjectName(QStringLiteral("lesson-archive-") + lesson.id);
    QObject::connect(archive, &QToolButton::clicked, card, actions.archive);
    row->addWidget(archive);
    return card;
}

QWidget *emptyLessonsCard()
{
    auto *card = new InfoCard(18);
    card->setObjectName(QStringLiteral("dashboard-lessons-empty"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(iconLabel(QStringLiteral("calendar_month"), Theme::palette().primary, 28));
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *title = label(QStringLiteral("На сегодня запланированных занятий нет"), "strong", card);
    title->setWordWrap(true);
    text->addWidget(title);
    auto *hint =
        label(QStringLiteral("Добавьте урок или проверьте расписание на неделю"), "caption", card);
    hint->setWordWrap(true);
    text->addWidget(hint);
    row->addLayout(text, 1);
    return card;
}

QWidget *reminderTile(const Reminder &reminder, std::function<void(bool)> setDone,
                      std::function<void()> archive)
{
    auto *card = new InfoCard(10);
    card->setObjectName(QStringLiteral("reminder-tile-") + reminder.id);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto *check = new CheckBox({}, card);
    check->setObjectName(QStringLiteral("reminder-done-") + reminder.id);
    check->setChecked(reminder.isDone);
    check->setAccessibleName(reminder.title);
    check->setCursor(Qt::PointingHandCursor);
    QObject::connect(check, &CheckBox::clicked, card, std::move(setDone));
    row->addWidget(check);

    auto *title = label(reminder.title, reminder.isDone ? "muted" : "strong", card);
    title->setObjectName(QStringLiteral("reminder-title-") + reminder.id);
    title->setWordWrap(true);
    if (reminder.isDone) {
        QFont font = title->font();
        font.setStrikeOut(true);
        title->setFont(font);
    }
    row->addWidget(title, 1);

    auto *due = new Chip(reminder.dueLabel,
                         reminder.isDone ? Chip::Tone::muted : Chip::Tone::neutral, card);
    due->setObjectName(QStringLiteral("reminder-due-") + reminder.id);
    row->addWidget(due);
    auto *archiveButton =
        iconButton(QStringLiteral("archive"), QStringLiteral("Архивировать напоминание"), card);
    archiveButton->setObjectName(QStringLiteral("reminder-archive-") + reminder.id);
    QObject::connect(archiveButton, &QToolButton::clicked, card, std::move(archive));
    row->addWidget(archiveButton);
    return card;
}

QWidget *emptyRemindersCard(QPushButton *add)
{
    auto *card = new InfoCard(18);
    card->setObjectName(QStringLiteral("dashboard-reminders-empty"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(iconLabel(QStringLiteral("notifications"), Theme::palette().primary, 28));
    auto *title = label(QStringLiteral("Напоминаний пока нет"), "strong", card);
    title->setWordWrap(true);
    row->addWidget(title, 1);
    row->addWidget(add);
    return card;
}

QVBoxLayout *stack(QWidget *parent, int spacing)
{
    auto *column = new QVBoxLayout(parent);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

} // namespace

DashboardPage::DashboardPage(WorkspaceController &controller, DashboardActions actions,
                             std::shared_ptr<const Clock> clock, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_actions(std::move(actions))
    , m_clock(std::move(clock))
    , m_midnight(new QTimer(this))
{
    setObjectName(QStringLiteral("dashboard-page"));

    auto *addLesson = filledButton(QStringLiteral("Занятие"), QStringLiteral("add"));
    addLesson->setObjectName(QStringLiteral("dashboard-add-lesson"));
    auto *addStudent = outlinedButton(QStringLiteral("Ученик"), QStringLiteral("person_add"));
    addStudent->setObjectName(QStringLiteral("dashboard-add-student"));
    connect(addLesson, &QPushButton::clicked, this, [this] {
        WorkspaceController &controller = m_controller;
        LessonEditorInputs inputs;
        inputs.workspace = controller.workspace();
        inputs.moment = m_clock->now();
        inputs.addLesson = [&controller](const NewLesson &lesson) {
            controller.addLesson(lesson.studentId, lesson.startsAt, lesson.durationMinutes,
                                 lesson.topic, lesson.price, 0);
        };
        inputs.createStudent = [&controller](const QuickStudentDraft &draft) {
            return createStudentForLesson(controller, draft);
        };
        inputs.createService = [&controller](const TeachingServiceDraft &draft) {
            QString id = controller.createService(draft);
            return std::pair(std::move(id), controller.workspace());
        };
        // The dialogs belong to the window: the shell may replace this page while they are open.
        showingErrors(window(), showLessonEditorDialog(window(), std::move(inputs)));
    });
    connect(addStudent, &QPushButton::clicked, this,
            [this] { showingErrors(window(), showAddStudentDialog(window(), m_controller)); });

    auto *body = new QWidget;
    m_content = new QWidget(body);
    stack(body, 0)->addWidget(m_content);
    stack(this, 0)->addWidget(
        new PageFrame(QStringLiteral("Сегодня"),
                      QStringLiteral("Рабочий центр преподавателя: занятия, долги и напоминания."),
                      {addLesson, addStudent}, body, this));

    m_midnight->setObjectName(QStringLiteral("dashboard-midnight"));
    m_midnight->setSingleShot(true);
    m_midnight->setTimerType(Qt::PreciseTimer);
    connect(m_midnight, &QTimer::timeout, this, [this] {
        rebuild();
        scheduleMidnight();
    });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Back in the foreground: a new day is shown at once (a sleeping machine may
                // have missed the midnight timer). Within the same day the snapshot's own
                // changes already rebuilt the page, so switching windows costs nothing.
                if (state != Qt::ApplicationActive)
                    return;
                if (m_clock->now().date() != m_builtFor)
                    rebuild();
                scheduleMidnight();
            });
    connect(&m_controller, &WorkspaceController::workspaceChanged, this, &DashboardPage::rebuild);

    rebuild();
    scheduleMidnight();
}

DashboardPage::~DashboardPage()
{
    m_midnight->stop();
}

void DashboardPage::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (m_remainingTiles) {
        QTimer::singleShot(0, this, [this] {
            if (const std::function<void()> add = std::exchange(m_remainingTiles, nullptr))
                add();
        });
    }
}

void DashboardPage::scheduleMidnight()
{
    m_midnight->stop();
    const QDateTime now = m_clock->now();
    const QDateTime midnight = localDateTime(now.date().addDays(1), QTime(0, 0));
    m_midnight->start(int(std::clamp<qint64>(now.msecsTo(midnight), 1, 26 * 3600 * 1000)));
}

void DashboardPage::rebuild()
{
    const std::shared_ptr<const TutorWorkspace> workspace = m_controller.workspace();
    m_builtFor = m_clock->now().date();
    const DashboardFigures figures = computeFigures(*workspace, m_builtFor);
    const ThemePalette &theme = Theme::palette();

    auto *content = new QWidget;
    QVBoxLayout *column = stack(content, 20);
    column->addWidget(productivityCard(figures.doneToday, figures.productivityTotal()));

    auto *metrics = new MetricGrid;
    metrics->addCard(metricCard(QStringLiteral("metric-lessons-today"),
                                QStringLiteral("Занятий сегодня"),
                                QString::number(figures.plannedToday.size()),
                                QStringLiteral("calendar_month"), theme.primary));
    metrics->addCard(metricCard(
        QStringLiteral("metric-active-students"), QStringLiteral("Активных учеников"),
        QString::number(figures.activeStudents), QStringLiteral("school"), theme.success));
    metrics->addCard(metricCard(QStringLiteral("metric-debt"), QStringLiteral("Долг учеников"),
                                money(figures.debt), QStringLiteral("account_balance_wallet"),
                                figures.debt > 0 ? theme.warning : theme.muted));
    column->addWidget(metrics);

    auto *lessons = new QWidget;
    QVBoxLayout *lessonColumn = stack(lessons, tileSpacing);
    auto *openSchedule = textButton(QStringLiteral("Открыть расписание"));
    openSchedule->setObjectName(QStringLiteral("dashboard-open-schedule"));
    connect(openSchedule, &QPushButton::clicked, this, [this] {
        if (m_actions.openSchedule)
            m_actions.openSchedule();
    });
    lessonColumn->addWidget(sectionHeader(QStringLiteral("Ближайшие занятия"), openSchedule));
    WorkspaceController &controller = m_controller;
    for (const Lesson &lesson : figures.plannedToday) {
        const QString id = lesson.id;
        TileActions actions;
        actions.markDone = [this, &controller, id] {
            runFromClick(
                this, [&] { controller.updateLessonStatus(id, LessonStatus::completed); },
                QStringLiteral("Занятие проведено"));
        };
        actions.archive = [this, &controller, id] {
            runFromClick(
                this, [&] { controller.archiveLesson(id); },
                QStringLiteral("Занятие убрано в архив"));
        };
        lessonColumn->addWidget(
            lessonTile(lesson, findStudent(*workspace, lesson.studentId), actions));
    }
    if (figures.plannedToday.isEmpty())
        lessonColumn->addWidget(emptyLessonsCard());
    column->addWidget(lessons);

    auto *reminders = new QWidget;
    QVBoxLayout *reminderColumn = stack(reminders, tileSpacing);
    const auto addReminder = [this] {
        showingErrors(window(), showAddReminderDialog(window(), m_controller));
    };
    auto *add = textButton(QStringLiteral("Добавить"));
    add->setObjectName(QStringLiteral("dashboard-add-reminder"));
    connect(add, &QPushButton::clicked, this, addReminder);
    reminderColumn->addWidget(sectionHeader(QStringLiteral("Напоминания"), add));
    const auto addTiles = [this, &controller, workspace, reminderColumn](qsizetype from,
                                                                         qsizetype to) {
        for (qsizetype index = from; index < to; ++index) {
            const Reminder &reminder = workspace->reminders()[index];
            const QString id = reminder.id;
            const auto setDone = [this, &controller, id](bool done) {
                try {
                    controller.updateReminderDone(id, done);
                } catch (const Error &error) {
                    SnackBar::show(this, error.message(), snackMs);
                    rebuild(); // the checkbox shows the stored state again
                }
            };
            const auto archive = [this, &controller, id] {
                runFromClick(this, [&] { controller.archiveReminder(id); });
            };
            reminderColumn->addWidget(reminderTile(reminder, setDone, archive));
        }
    };
    // A long list of reminders does not hold up the first frame: the tiles past the first ones
    // follow right after it.
    const qsizetype reminderCount = workspace->reminders().size();
    addTiles(0, std::min(firstReminderTiles, reminderCount));
    m_remainingTiles = nullptr;
    if (reminderCount > firstReminderTiles)
        m_remainingTiles = [addTiles, reminderCount] {
            addTiles(firstReminderTiles, reminderCount);
        };
    if (workspace->reminders().isEmpty()) {
        auto *addFirst = filledButton(QStringLiteral("Добавить"), QStringLiteral("add_alert"));
        addFirst->setObjectName(QStringLiteral("dashboard-add-first-reminder"));
        connect(addFirst, &QPushButton::clicked, this, addReminder);
        reminderColumn->addWidget(emptyRemindersCard(addFirst));
    }
    column->addWidget(reminders);

    replaceContent(m_content, content);
}

} // namespace kalinor

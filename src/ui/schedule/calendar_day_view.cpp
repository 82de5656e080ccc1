/*
 * Shows one day of lessons as a column of cards under the day's title, figures and the first
 * lesson's time, with a placeholder card when the day has none. showDay sorts the lessons, works
 * out each card's look with cardLook, and hands the looks to a KeyedParts that keeps or rebuilds
 * the DayLessonCard widgets. Each card reports an action by lesson id; the id is looked up in a
 * hash refilled on every showDay, and the lesson found is passed to the `act` given to the
 * constructor. The message setting is kept in Parts so that cards made later get it too.
 */
#include "calendar_day_view.h"

#include "calendar_figures.h"
#include "calendar_texts.h"
#include "domain/formatters.h"
#include "domain/schedule_metrics.h"
#include "ui/kit/buttons.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/page_frame.h"
#include "ui/kit/row_button.h"
#include "ui/kit/theme.h"
#include "ui/kit/tonal_button.h"
#include "ui/kit/view_parts.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

// What a card shows of a lesson, to tell whether it changed.
struct CardLook
{
    QString time;
    QString name;
    QString line;
    QList<std::pair<QString, QString>> warnings; // an icon's name and the text
    bool planned = false;

    // The defaulted comparison takes every field, the warnings' order included, so a change in any
    // text or in which warnings appear counts as a different look.
    friend bool operator==(const CardLook &, const CardLook &) = default;
};

// Warnings are appended in a fixed order: debt, then no topic, then no homework. For example, a
// lesson with nothing remaining, a topic of only spaces and a student outside `withHomework` gets
// two warnings, "Нет темы" then "Нет домашнего задания".
CardLook cardLook(const Lesson &lesson, const TutorWorkspace &workspace,
                  const QSet<QString> &withHomework)
{
    CardLook look {lessonTime(lesson.startsAt),
                   lessonStudentName(workspace, lesson),
                   lessonDurationAndPrice(lesson),
                   {},
                   lesson.status == LessonStatus::planned};
    // Only a positive remaining amount gives the debt warning; zero or a negative amount gives
    // none.
    const qint64 remaining = workspace.lessonRemainingAmount(lesson);
    if (remaining > 0)
        look.warnings.append(
            {QStringLiteral("payments"), QStringLiteral("Долг ") + money(remaining)});
    // Trimmed first, so a topic made only of whitespace counts as no topic.
    if (lesson.topic.trimmed().isEmpty())
        look.warnings.append({QStringLiteral("edit_note"), QStringLiteral("Нет темы")});
    // `withHomework` holds only those students of the day who have an assigned homework, so any
    // other student gets this warning.
    if (!withHomework.contains(lesson.studentId))
        look.warnings.append(
            {QStringLiteral("assignment_late"), QStringLiteral("Нет домашнего задания")});
    return look;
}

} // namespace

// One lesson as a card: a click anywhere on it outside its buttons edits the lesson, as does its
// first row, which is the card's control for the keyboard.
class DayLessonCard : public InfoCard
{
public:
    // `act` receives every action the card offers; the card does not know the lesson, only its id,
    // which goes into the object names.
    DayLessonCard(const QString &id, const CardLook &look, std::function<void(LessonAction)> act,
                  QWidget *parent)
        : InfoCard(14, parent)
        , m_act(std::move(act))
    {
        setObjectName(QStringLiteral("day-lesson-") + id);
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);

        m_summary = new RowButton(this);
        // The child names are built from the card's own object name, so that name must be set
        // before them.
        m_summary->setObjectName(objectName() + QStringLiteral("-edit"));
        m_summary->setAccessibleName(look.time + QLatin1Char(' ') + look.name + QStringLiteral(", ")
                                     + look.line);
        auto *row = new QHBoxLayout(m_summary);
        row->setContentsMargins(6, 4, 6, 4);
        row->setSpacing(12);
        row->addWidget(roleLabel(look.time, "strong", m_summary), 0, Qt::AlignTop);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        auto *name = new ElidedLabel(look.name, m_summary);
        name->setProperty("role", QStringLiteral("strong"));
        text->addWidget(name);
        text->addWidget(roleLabel(look.line, "caption", m_summary));
        row->addLayout(text, 1);
        // The summary row is the keyboard's way to edit; a mouse click on the rest of the card
        // goes through mouseReleaseEvent.
        connect(m_summary, &RowButton::clicked, this, [this] { m_act(LessonAction::edit); });
        column->addWidget(m_summary);

        const QColor warningColor = Theme::palette().warning;
        // One row per warning, its label named after the icon; each icon is used by one kind of
        // warning only, so the names do not repeat within a card.
        for (const auto &[icon, warning] : look.warnings) {
            auto *line = new QHBoxLayout;
            line->setContentsMargins(6, 0, 6, 0);
            line->setSpacing(6);
            auto *picture = new QLabel(this);
            picture->setPixmap(materialPixmap(icon, warningColor, 18));
            picture->setFixedSize(18, 18);
            line->addWidget(picture);
            auto *words = new QLabel(warning, this);
            words->setProperty("chip", QStringLiteral("warning"));
            words->setObjectName(objectName() + QStringLiteral("-warning-") + icon);
            line->addWidget(words, 1);
            column->addLayout(line);
        }

        auto *buttons = new FlowRow(8, 8, this);
        // Captures `look` and `buttons` by reference, which is fine only because it runs inside
        // the constructor; every button is kept in `m_buttons` in the order it is added, which is
        // the order tabStops returns.
        const auto add = [&](QPushButton *button, LessonAction action) {
            button->setObjectName(objectName() + QLatin1Char('-') + lessonActionKey(action));
            button->setAccessibleDescription(look.time + QLatin1Char(' ') + look.name);
            connect(button, &QPushButton::clicked, this, [this, action] { m_act(action); });
            buttons->addWidget(button);
            m_buttons.append(button);
            return button;
        };
        // "Провести" exists only for planned lessons; a card made for another status never has it,
        // even if the lesson later becomes planned, unless the look change makes a new card.
        if (look.planned)
            add(tonalButton(QStringLiteral("Провести"), QStringLiteral("check")),
                LessonAction::done);
        add(outlinedButton(QStringLiteral("Перенести"), QStringLiteral("event_repeat")),
            LessonAction::move);
        add(outlinedButton(QStringLiteral("Принять оплату"), QStringLiteral("payments")),
            LessonAction::payment);
        // The message button is the last one and is kept so that setMessageAvailable can hide or
        // show it later.
        m_message = add(textButton(QStringLiteral("Сообщение"), QStringLiteral("chat")),
                        LessonAction::message);
        column->addWidget(buttons);
    }

    void setMessageAvailable(bool available) { m_message->setVisible(available); }
    // The card's controls in reading order.
    QList<QWidget *> tabStops() const
    {
        // The summary row comes first, then the buttons in the order the constructor added them.
        QList<QWidget *> stops {m_summary};
        for (QPushButton *button : m_buttons)
            stops.append(button);
        return stops;
    }

protected:
    // Edits only on a left-button release inside the card, so pressing and then dragging out of
    // the card before releasing does nothing.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_act(LessonAction::edit);
        InfoCard::mouseReleaseEvent(event);
    }
    // Accepting the press makes the card the widget that receives the matching release; without it
    // the press would pass to the parent and mouseReleaseEvent would not be called here.
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }

private:
    std::function<void(LessonAction)> m_act;
    RowButton *m_summary = nullptr;
    QPushButton *m_message = nullptr;
    QList<QPushButton *> m_buttons;
};

struct CalendarDayView::Parts
{
    std::function<void(const Lesson &, LessonAction)> act;
    // Remembered so that cards created by a later showDay start with the same visibility of the
    // message button.
    bool messageAvailable = false;
    QLabel *title = nullptr;
    FigureChips *figures = nullptr;
    QLabel *next = nullptr;
    QVBoxLayout *cardsColumn = nullptr;
    QWidget *empty = nullptr;

    KeyedParts<DayLessonCard, CardLook> cards;
    // Refilled by every showDay before the cards are made, so a card's action always finds the
    // lesson as last shown.
    QHash<QString, Lesson> lessons; // what a card's buttons act on
};

CalendarDayView::CalendarDayView(std::function<void(const Lesson &, LessonAction)> act,
                                 QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    Parts &parts = *m_parts;
    parts.act = std::move(act);
    setObjectName(QStringLiteral("calendar-day"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    parts.title = roleLabel({}, "section", this);
    parts.title->setObjectName(QStringLiteral("day-title"));
    column->addWidget(parts.title);
    // The five keys give the chips' object names, and their order must match the order of the
    // texts set in showDay.
    parts.figures = new FigureChips(
        QStringLiteral("day-figure"),
        {{"lessons", ""}, {"hours", ""}, {"charged", ""}, {"paid", ""}, {"remaining", ""}}, this);
    column->addWidget(parts.figures);
    parts.next = roleLabel({}, "strong", this);
    parts.next->setObjectName(QStringLiteral("day-next-lesson"));
    column->addWidget(parts.next);
    parts.cardsColumn = new QVBoxLayout;
    parts.cardsColumn->setSpacing(InfoCard::spacingFor(12));
    column->addLayout(parts.cardsColumn);

    auto *empty = new InfoCard(18, this);
    empty->setObjectName(QStringLiteral("day-empty"));
    auto *emptyRow = new QHBoxLayout(empty);
    emptyRow->setContentsMargins(0, 0, 0, 0);
    emptyRow->setSpacing(14);
    auto *icon = new QLabel(empty);
    icon->setPixmap(
        materialPixmap(QStringLiteral("event_available"), Theme::palette().primary, 28));
    icon->setFixedSize(28, 28);
    emptyRow->addWidget(icon);
    emptyRow->addWidget(roleLabel(QStringLiteral("На этот день занятий нет"), "strong", empty), 1);
    parts.empty = empty;
    column->addWidget(empty);
    // The stretch keeps the title, figures and cards at the top when the view is taller than its
    // content.
    column->addStretch(1);
}

CalendarDayView::~CalendarDayView() = default;

void CalendarDayView::setMessageAvailable(bool available)
{
    m_parts->messageAvailable = available;
    // Applies to the cards already shown; new ones read `messageAvailable` in `make`.
    for (DayLessonCard *card : m_parts->cards.widgets())
        card->setMessageAvailable(available);
}

void CalendarDayView::showDay(std::shared_ptr<const TutorWorkspace> workspace, QDate day,
                              const QList<Lesson> &lessons)
{
    Parts &parts = *m_parts;
    QList<Lesson> sorted = lessons;
    // Stable, so lessons with the same start keep the order in which they came.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Lesson &a, const Lesson &b) { return a.startsAt < b.startsAt; });

    // Only the day's students matter, so the homework scan below keeps just those with an assigned
    // homework.
    QSet<QString> students;
    for (const Lesson &lesson : std::as_const(sorted))
        students.insert(lesson.studentId);
    QSet<QString> withHomework;
    for (const Homework &homework : workspace->homeworks()) {
        if (homework.status == HomeworkStatus::assigned && students.contains(homework.studentId))
            withHomework.insert(homework.studentId);
    }

    // The figures come from the sorted day's lessons only; an empty day gives whatever the metrics
    // hold for no lessons.
    const ScheduleMetrics metrics = calculateScheduleMetrics(sorted, *workspace);
    parts.title->setText(QStringLiteral("День: ") + dateText(day));
    parts.figures->setTexts({
        QStringLiteral("Занятий: %1").arg(metrics.lessonCount),
        QStringLiteral("Часы: ") + hoursOneDecimal(metrics.totalMinutes),
        QStringLiteral("Начислено: ") + money(metrics.chargedAmount),
        QStringLiteral("Оплачено: ") + money(metrics.paidAmount),
        QStringLiteral("Осталось: ") + money(metrics.remainingAmount),
    });
    // The line shows the earliest lesson of the day by start, whatever its status and whatever the
    // current time.
    parts.next->setVisible(!sorted.isEmpty());
    if (!sorted.isEmpty())
        parts.next->setText(QStringLiteral("Следующее занятие · ")
                            + lessonTime(sorted.front().startsAt));
    parts.empty->setVisible(sorted.isEmpty());

    // Filled before the cards are shown, because `make` and the card actions look lessons up here.
    parts.lessons.clear();
    for (const Lesson &lesson : std::as_const(sorted))
        parts.lessons.insert(lesson.id, lesson);
    const auto lookOf = [&](const Lesson &lesson) {
        return cardLook(lesson, *workspace, withHomework);
    };
    const auto make = [this](const Lesson &lesson, const CardLook &look) {
        // Captures only the id, so a card reused for a later showDay acts on the lesson as it is
        // then; an id no longer in the hash yields a default-constructed Lesson.
        const auto act = [this, id = lesson.id](LessonAction action) {
            // Copied: the action may show another day at once.
            const Lesson chosen = m_parts->lessons.value(id);
            m_parts->act(chosen, action);
        };
        auto *card = new DayLessonCard(lesson.id, look, act, this);
        card->setMessageAvailable(m_parts->messageAvailable);
        return card;
    };
    // Tab stops are chained again only when `show` returns true: each card's summary row and
    // buttons in card order, following the widget that precedes this view.
    if (parts.cards.show(sorted, lookOf, make, parts.cardsColumn)) {
        QList<QWidget *> stops;
        for (DayLessonCard *card : parts.cards.widgets())
            stops.append(card->tabStops());
        chainTabStops(tabPredecessor(this), stops);
    }
}

} // namespace kalinor

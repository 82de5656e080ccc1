/*
 * Builds the schedule's agenda: a day card with reused lesson tiles and an add button, and a
 * collapsible period card whose lessons scroll in a LazyColumn. Parts is both the panel's state
 * and the LazyColumnSource the column uses to create, fill and clear its recycled tiles from
 * periodLessons. showLessons stores the snapshot, conflict check and extras first, then refreshes
 * the day tiles and the period keys, since both read those fields. Every tile forwards its
 * actionChosen to the panel.
 */
#include "agenda_panel.h"

#include "domain/formatters.h"
#include "ui/kit/collapsible_section.h"
#include "ui/kit/info_card.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/tonal_button.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int tileSpacing = 8;

QLabel *emptyText(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1StringView(name));
    label->setProperty("role", QStringLiteral("muted"));
    label->setWordWrap(true);
    return label;
}

// The controls of a tile that Tab stops at, in its order.
QList<QWidget *> tabStops(const QWidget *tile)
{
    QList<QWidget *> stops;
    // findChildren searches all descendants, so controls nested in a tile's inner widgets count
    // too; a policy must include TabFocus, which StrongFocus does and ClickFocus does not.
    for (QWidget *child : tile->findChildren<QWidget *>()) {
        if ((child->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            stops.append(child);
    }
    return stops;
}

} // namespace

struct AgendaPanel::Parts final : LazyColumnSource
{
    explicit Parts(AgendaPanel *panel)
        : panel(panel)
    { }

    QWidget *createRow() override
    {
        auto *tile = new CompactLessonTile;
        // Every tile, in the day card or the period list, reports its chosen action through the
        // panel's own signal.
        QObject::connect(tile, &CompactLessonTile::actionChosen, panel, &AgendaPanel::actionChosen);
        return tile;
    }

    void bindRow(QWidget *row, qsizetype index) override
    {
        // index comes from the column's keys, which showPeriod set from periodLessons in the same
        // order.
        const Lesson &lesson = periodLessons[index];
        static_cast<CompactLessonTile *>(row)->showLesson(lesson, *workspace,
                                                          hasConflict(lesson.id), extras);
    }

    void unbindRow(QWidget *row) override { static_cast<CompactLessonTile *>(row)->forgetLesson(); }

    void showDay(const QList<Lesson> &lessons);
    void showPeriod();

    AgendaPanel *panel;
    std::shared_ptr<const TutorWorkspace> workspace;
    std::function<bool(const QString &)> hasConflict;
    LessonExtras extras;
    QList<Lesson> periodLessons;

    QLabel *dayTitle = nullptr;
    QToolButton *add = nullptr;
    QVBoxLayout *dayList = nullptr;
    QLabel *dayEmpty = nullptr;
    QList<CompactLessonTile *> dayTiles;
    QList<QFrame *> dividers;

    CollapsibleSection *section = nullptr;
    QVBoxLayout *periodList = nullptr;
    QLabel *periodEmpty = nullptr;
    LazyColumn *column = nullptr;
};

void AgendaPanel::Parts::showDay(const QList<Lesson> &lessons)
{
    // Tiles are kept and reused: only the difference in count is created or deleted, each new tile
    // after the first preceded by a divider. Going from one lesson to three adds divider, tile,
    // divider, tile.
    while (dayTiles.size() < lessons.size()) {
        if (!dayTiles.isEmpty()) {
            auto *divider = new QFrame(panel);
            divider->setProperty("role", QStringLiteral("hdivider"));
            dayList->addWidget(divider);
            dividers.append(divider);
        }
        auto *tile = static_cast<CompactLessonTile *>(createRow());
        dayList->addWidget(tile);
        dayTiles.append(tile);
    }
    while (dayTiles.size() > lessons.size()) {
        // Removing a tile removes the last divider too, so there stays one divider fewer than
        // tiles.
        delete dayTiles.takeLast();
        if (!dividers.isEmpty())
            delete dividers.takeLast();
    }
    // Tab goes from the add button through each tile's controls in order and then to the period
    // header.
    QWidget *previous = add;
    for (qsizetype i = 0; i < lessons.size(); ++i) {
        dayTiles[i]->showLesson(lessons[i], *workspace, hasConflict(lessons[i].id), extras);
        for (QWidget *stop : tabStops(dayTiles[i])) {
            QWidget::setTabOrder(previous, stop);
            previous = stop;
        }
    }
    QWidget::setTabOrder(previous, section->header());
    dayEmpty->setVisible(lessons.isEmpty());
}

void AgendaPanel::Parts::showPeriod()
{
    periodEmpty->setVisible(periodLessons.isEmpty());
    QStringList keys;
    keys.reserve(periodLessons.size());
    for (const Lesson &lesson : std::as_const(periodLessons))
        keys.append(lesson.id);
    // The keys are the lesson ids; the column binds rows by their index into periodLessons.
    column->setKeys(keys);
}

AgendaPanel::AgendaPanel(QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>(this))
{
    Parts &p = *m_parts;

    auto *day = new InfoCard(16, this);
    day->setObjectName(QStringLiteral("agenda-day"));
    p.dayTitle = new QLabel(day);
    p.dayTitle->setObjectName(QStringLiteral("agenda-day-title"));
    p.dayTitle->setProperty("role", QStringLiteral("strong"));
    p.add =
        tonalIconButton(QStringLiteral("add"), QStringLiteral("Создать занятие на этот день"), day);
    p.add->setObjectName(QStringLiteral("agenda-add-lesson"));
    connect(p.add, &QToolButton::clicked, this, &AgendaPanel::addLessonRequested);
    auto *dayHeader = new QHBoxLayout;
    dayHeader->setContentsMargins(0, 0, 0, 0);
    dayHeader->addWidget(p.dayTitle, 1);
    dayHeader->addWidget(p.add);
    p.dayEmpty = emptyText(QStringLiteral("На выбранный день ничего не запланировано."),
                           "agenda-day-empty", day);
    p.dayList = new QVBoxLayout;
    p.dayList->setContentsMargins(0, 0, 0, 0);
    p.dayList->setSpacing(tileSpacing);
    auto *dayColumn = new QVBoxLayout(day);
    dayColumn->setContentsMargins(0, 0, 0, 0);
    dayColumn->setSpacing(12);
    dayColumn->addLayout(dayHeader);
    dayColumn->addWidget(p.dayEmpty);
    dayColumn->addLayout(p.dayList);

    auto *period = new InfoCard(8, this);
    auto *periodContent = new QWidget;
    p.periodList = new QVBoxLayout(periodContent);
    p.periodList->setContentsMargins(8, 0, 8, 8);
    p.periodList->setSpacing(0);
    p.periodEmpty =
        emptyText(QStringLiteral("В этом периоде занятий нет."), "agenda-period-empty", period);
    p.periodList->addWidget(p.periodEmpty);
    // The title starts empty; showLessons sets the header text with the date and the lesson count.
    p.section = new CollapsibleSection(QString(), periodContent, period);
    p.section->setObjectName(QStringLiteral("agenda-period"));
    p.section->header()->setObjectName(QStringLiteral("agenda-period-header"));
    // The section's subtitle stands under its title, folded or not.
    auto *subtitle = new QLabel(QStringLiteral("Все занятия периода"), p.section);
    subtitle->setProperty("role", QStringLiteral("caption"));
    subtitle->setContentsMargins(16, 0, 16, 0);
    // Inserted right after the section's first item; the cast relies on the section's layout being
    // a box layout.
    static_cast<QBoxLayout *>(p.section->layout())->insertWidget(1, subtitle);
    p.section->header()->setAccessibleDescription(subtitle->text());
    auto *periodColumn = new QVBoxLayout(period);
    periodColumn->setContentsMargins(0, 0, 0, 0);
    periodColumn->addWidget(p.section);
    // The tiles' height follows the width: the list measures them again when it changes.
    p.column = new LazyColumn(p, tileSpacing);
    p.column->setObjectName(QStringLiteral("agenda-period-list"));
    p.column->setTabPredecessor(p.section->header());
    p.column->setFocusFallback(p.section->header());
    p.periodList->insertWidget(0, p.column);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(InfoCard::spacingFor(16));
    column->addWidget(day);
    column->addWidget(period);
}

AgendaPanel::~AgendaPanel() = default;

void AgendaPanel::showLessons(std::shared_ptr<const TutorWorkspace> workspace, QDate selected,
                              const QList<Lesson> &dayLessons, const QList<Lesson> &periodLessons,
                              std::function<bool(const QString &lessonId)> hasConflict,
                              LessonExtras extras)
{
    Parts &p = *m_parts;
    p.workspace = std::move(workspace);
    p.hasConflict = std::move(hasConflict);
    p.extras = extras;
    p.periodLessons = periodLessons;
    const QString date = dateText(selected);
    p.dayTitle->setText(QStringLiteral("День: ") + date);
    // For example "<date> · 5 занятий"; the word stays the same for any count.
    p.section->header()->setText(date + QStringLiteral(" · ")
                                 + QString::number(periodLessons.size())
                                 + QStringLiteral(" занятий"));
    // The header's size hint changes with its text, so the layout is told to measure it again.
    p.section->header()->updateGeometry();
    p.showDay(dayLessons);
    p.showPeriod();
}

} // namespace kalinor

/*
 * Keeps one tile per lesson id in m_tiles and the tiles in display order in m_order. showLessons
 * computes each lesson's look and reuses a tile whose look key is unchanged, building a new one
 * otherwise. Tiles of lessons no longer listed are discarded, and the layout is rebuilt only when
 * the sequence of tile widgets changed. Before that, it records which tile and button had the
 * focus. If that tile goes, the focus moves to the same button of the tile now in its place.
 * tabStops returns the tiles' tool buttons in display order for the caller's keyboard order.
 */
#include "today_lessons.h"

#include "domain/errors.h"
#include "domain/formatters.h"
#include "ui/kit/buttons.h"
#include "ui/kit/chip.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/icons.h"
#include "ui/kit/info_card.h"
#include "ui/kit/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kalinor {

namespace {

const Student *findStudent(const TutorWorkspace &workspace, const QString &id)
{
    // studentById reports an unknown id with a StateError. That becomes null here, so the tile
    // shows an empty name and no subject.
    try {
        return &workspace.studentById(id);
    } catch (const StateError &) {
        return nullptr;
    }
}

// The student's subject and the lesson's topic, trimmed, the empty ones left out.
QString lessonDetails(const Lesson &lesson, const Student *student)
{
    QStringList parts;
    // Example: subject " Math " with an empty topic gives "Math"; with topic "Fractions" it gives
    // "Math · Fractions".
    for (const QString &part : {student ? student->subject : QString(), lesson.topic}) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    return parts.join(QStringLiteral(" · "));
}

// What a tile shows of a lesson, in the order the tile shows it.
struct LessonLook
{
    QString time;
    QString name;
    QString details;
    QString price;

    // The fields are joined with the U+001F control character, so different splits of the same
    // characters give different keys unless a field itself contains that character.
    QString key() const { return QStringList {time, name, details, price}.join(QChar(0x1F)); }
};

QWidget *lessonTile(const QString &id, const LessonLook &look, const LessonTileActions &actions)
{
    auto *card = new InfoCard(14);
    card->setObjectName(QStringLiteral("lesson-tile-") + id);
    // A fixed vertical policy keeps every tile at its size hint, so the stretch below takes the
    // spare height.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new Chip(look.time, Chip::Tone::primary, card));

    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    // A long name or topic shortens itself: the time, the price and the actions always stay in
    // view, and every tile is as high as the others.
    auto *name = new ElidedLabel(look.name, card);
    name->setProperty("role", QStringLiteral("strong"));
    text->addWidget(name);
    if (!look.details.isEmpty()) {
        auto *details = new ElidedLabel(look.details, card);
        details->setProperty("role", QStringLiteral("caption"));
        text->addWidget(details);
    }
    row->addLayout(text, 1);

    row->addWidget(new Chip(look.price, Chip::Tone::neutral, card));
    auto *done =
        iconButton(QStringLiteral("check_circle"), QStringLiteral("Отметить проведенным"), card);
    done->setObjectName(QStringLiteral("lesson-done-") + id);
    done->setAccessibleDescription(look.time + QLatin1Char(' ') + look.name);
    QObject::connect(done, &QToolButton::clicked, card,
                     [markDone = actions.markDone, id] { markDone(id); });
    row->addWidget(done);
    auto *archive =
        iconButton(QStringLiteral("archive"), QStringLiteral("Архивировать занятие"), card);
    archive->setObjectName(QStringLiteral("lesson-archive-") + id);
    // Both buttons are described by "time name", so a screen reader can tell which lesson each
    // button acts on.
    archive->setAccessibleDescription(done->accessibleDescription());
    QObject::connect(archive, &QToolButton::clicked, card,
                     [archiveLesson = actions.archive, id] { archiveLesson(id); });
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
    auto *icon = new QLabel(card);
    icon->setPixmap(materialPixmap(QStringLiteral("calendar_month"), Theme::palette().primary, 28));
    icon->setFixedSize(28, 28);
    row->addWidget(icon);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("На сегодня запланированных занятий нет"), card);
    title->setProperty("role", QStringLiteral("strong"));
    title->setWordWrap(true);
    text->addWidget(title);
    auto *hint =
        new QLabel(QStringLiteral("Добавьте урок или проверьте расписание на неделю"), card);
    hint->setProperty("role", QStringLiteral("caption"));
    hint->setWordWrap(true);
    text->addWidget(hint);
    row->addLayout(text, 1);
    return card;
}

// Takes a widget off the page at once; it may hold the click that led here, so it goes later.
void discard(QWidget *widget)
{
    // Hiding and unparenting take the widget off the page and out of the layout now; the deletion
    // runs after the current event.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

QList<QWidget *> buttonsOf(const QWidget *tile)
{
    QList<QWidget *> buttons;
    // Collects every QToolButton under the tile, in the order findChildren returns them. The same
    // index is then taken as "the same button" in another tile.
    for (QToolButton *button : tile->findChildren<QToolButton *>())
        buttons.append(button);
    return buttons;
}

} // namespace

TodayLessons::TodayLessons(LessonTileActions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(InfoCard::spacingFor(10));
}

bool TodayLessons::showLessons(const QList<Lesson> &lessons, const TutorWorkspace &workspace)
{
    // Where the focus is, in case its tile goes: the same button of the tile then in its place.
    const QWidget *focused = QApplication::focusWidget();
    // -1 means the focus is in no tile, so no focus is moved.
    qsizetype focusedTile = -1;
    qsizetype focusedButton = 0;
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        if (m_order[i]->isAncestorOf(focused)) {
            focusedTile = i;
            // indexOf gives -1 when the focus is on something other than a button; it is clamped
            // to the first button below.
            focusedButton = buttonsOf(m_order[i]).indexOf(focused);
        }
    }

    QHash<QString, Tile> kept;
    QList<QWidget *> order;
    for (const Lesson &lesson : lessons) {
        const Student *student = findStudent(workspace, lesson.studentId);
        const LessonLook look {lessonTime(lesson.startsAt),
                               student ? student->fullName() : QString(),
                               lessonDetails(lesson, student), money(lesson.price)};
        // take removes the entry from m_tiles, so the entries left after the loop are exactly the
        // tiles of lessons that are gone.
        Tile tile = m_tiles.take(lesson.id);
        const QString key = look.key();
        // A changed look throws the old tile away and builds a new one, since tiles are built once
        // and never edited.
        if (tile.widget && tile.look != key) {
            discard(tile.widget);
            tile.widget = nullptr;
        }
        if (!tile.widget) {
            tile.widget = lessonTile(lesson.id, look, m_actions);
            tile.look = key;
        }
        kept.insert(lesson.id, tile);
        order.append(tile.widget);
    }
    // Compares widget pointers, so a rebuilt tile counts as a change even when the count stays the
    // same.
    const bool changed = order != m_order;
    // Example: the focus was on button 1 of tile 2 of three, and that lesson is gone with two
    // tiles left. The focus then goes to button 1 of order[min(2, 1)], the last tile. It moves
    // only while the focused tile still exists and before it is discarded.
    if (changed && focusedTile >= 0 && !order.isEmpty() && !order.contains(m_order[focusedTile])) {
        const QList<QWidget *> buttons = buttonsOf(order[std::min(focusedTile, order.size() - 1)]);
        if (!buttons.isEmpty())
            buttons[std::clamp<qsizetype>(focusedButton, 0, buttons.size() - 1)]->setFocus(
                Qt::OtherFocusReason);
    }
    // Only entries that were not taken above remain, so no reused tile is discarded.
    for (const Tile &gone : std::as_const(m_tiles))
        discard(gone.widget);
    m_tiles = std::move(kept);
    m_order = std::move(order);

    if (m_order.isEmpty() && !m_empty) {
        // The new card is added to the layout in the rebuild below. Going from some lessons to
        // none always counts as changed.
        m_empty = emptyLessonsCard();
    } else if (!m_order.isEmpty() && m_empty) {
        discard(m_empty);
        m_empty = nullptr;
    }
    // isEmpty covers the first call with no lessons: the order is unchanged, but the card and
    // stretch still need adding. takeAt frees only the layout items; the kept tile widgets stay
    // children of this widget and are added again.
    if (changed || m_layout->isEmpty()) {
        // The tiles in their order, the empty card, and a stretch that takes the room left over
        // while a change settles.
        while (m_layout->count() > 0)
            delete m_layout->takeAt(0);
        for (QWidget *tile : std::as_const(m_order))
            m_layout->addWidget(tile);
        if (m_empty)
            m_layout->addWidget(m_empty);
        m_layout->addStretch(1);
    }
    // True whenever the tiles came, went, were rebuilt or were reordered, telling the caller to
    // redo the keyboard order.
    return changed;
}

QList<QWidget *> TodayLessons::tabStops() const
{
    QList<QWidget *> stops;
    // Appends each tile's buttons in turn, so all of a tile's buttons come before the next tile's.
    for (const QWidget *tile : m_order)
        stops.append(buttonsOf(tile));
    return stops;
}

} // namespace kalinor

#include "calendar_week_view.h"

#include "domain/formatters.h"
#include "domain/lesson_overlap.h"
#include "ui/kit/theme.h"
#include "ui/kit/time_block.h"
#include "ui/kit/time_scale.h"
#include "ui/kit/view_parts.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace kalinor {

namespace {

constexpr int headerHeight = 44;
constexpr int columnWidth = 152;
constexpr int inset = 4; // between a column's border and its blocks

// A minute on the local wall clock, counted from the start of the Julian calendar: cheap to
// compare for lessons of one week.
qint64 wallMinute(const QDateTime &moment)
{
    const QTime time = moment.time();
    return moment.date().toJulianDay() * 1440 + time.hour() * 60 + time.minute();
}

// The ids of the lessons (not canceled) that overlap another lesson of the list; `lessons` are
// sorted by start, so each is checked only against those that start before it ends.
QSet<QString> conflictingLessonIds(const QList<Lesson> &lessons)
{
    QSet<QString> ids;
    for (qsizetype i = 0; i < lessons.size(); ++i) {
        const Lesson &lesson = lessons[i];
        if (lesson.status == LessonStatus::canceled)
            continue;
        const qint64 end = wallMinute(lesson.startsAt) + lesson.durationMinutes;
        for (qsizetype j = i + 1; j < lessons.size() && wallMinute(lessons[j].startsAt) < end;
             ++j) {
            if (lessonsOverlap(lesson, lessons[j])) {
                ids.insert(lesson.id);
                ids.insert(lessons[j].id);
            }
        }
    }
    return ids;
}

// One block of a day column: where its whole shape lies on the scale and what it shows.
struct Placed
{
    QString key; // the block's object name
    TimeBlock::Kind kind = TimeBlock::Kind::filled;
    qreal top = 0; // on the scale, before cutting
    qreal height = 0;
    int lane = 0; // side by side with the blocks it overlaps: its place among them
    int lanes = 1;
    QColor fill;
    QString text;
    QString note;
};

// Lessons whose blocks overlap on the column share its width: each group of blocks that overlap
// one another, directly or through others, gets as many lanes as it needs, and each block the
// first lane free at its top. `blocks` are in the order of their tops.
void shareWidth(QList<Placed> &blocks)
{
    qsizetype groupStart = 0;
    qreal groupBottom = 0;
    QList<qreal> laneBottoms;
    const auto closeGroup = [&](qsizetype end) {
        for (qsizetype k = groupStart; k < end; ++k)
            blocks[k].lanes = int(laneBottoms.size());
    };
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        Placed &block = blocks[i];
        if (i > groupStart && block.top >= groupBottom) {
            closeGroup(i);
            groupStart = i;
            laneBottoms.clear();
        }
        const auto free = std::find_if(laneBottoms.begin(), laneBottoms.end(),
                                       [&](qreal bottom) { return bottom <= block.top; });
        block.lane = int(free - laneBottoms.begin());
        if (free == laneBottoms.end())
            laneBottoms.append(block.top + block.height);
        else
            *free = block.top + block.height;
        groupBottom = i == groupStart ? block.top + block.height
                                      : std::max(groupBottom, block.top + block.height);
    }
    closeGroup(blocks.size());
}

} // namespace

// One day: its header, the bordered scale with a line at every full hour, and its blocks.
class WeekDayColumn : public QWidget
{
public:
    WeekDayColumn(std::function<void(const QString &key)> press, QWidget *parent)
        : QWidget(parent)
        , m_press(std::move(press))
        , m_header(new QLabel(this))
    {
        setFixedSize(columnWidth, headerHeight + timescale::height + 1);
        m_header->setProperty("role", QStringLiteral("strong"));
        m_header->setAlignment(Qt::AlignCenter);
        m_header->setGeometry(0, 0, columnWidth, headerHeight);
    }

    void setHeader(const QString &text)
    {
        if (m_header->text() != text)
            m_header->setText(text);
    }

    // Shows the blocks, keeping the widget of every key that stays; returns them in reading
    // order (top to bottom, then left to right).
    QList<TimeBlock *> showBlocks(const QList<Placed> &placed)
    {
        QHash<QString, TimeBlock *> kept;
        QList<std::pair<QPoint, TimeBlock *>> order;
        const qreal inner = columnWidth - 2 * inset;
        for (const Placed &item : placed) {
            const qreal top = std::max<qreal>(item.top, 0);
            const qreal bottom = std::min<qreal>(item.top + item.height, timescale::height);
            if (bottom <= top)
                continue; // wholly outside the working day
            TimeBlock *block = m_blocks.take(item.key);
            if (block && block->kind() != item.kind) {
                discardLater(block);
                block = nullptr;
            }
            if (!block) {
                block = new TimeBlock(item.kind, this);
                block->setObjectName(item.key);
                connect(block, &TimeBlock::clicked, this, [this, key = item.key] { m_press(key); });
                block->show();
            }
            block->setFill(item.fill);
            block->setContent(item.text, item.note);
            const qreal width = inner / item.lanes;
            const int x = inset + int(std::lround(item.lane * width));
            const int right = inset + int(std::lround((item.lane + 1) * width));
            const int y = headerHeight + int(std::lround(top));
            const int yEnd = headerHeight + int(std::lround(bottom));
            block->setGeometry(x, y, right - x, yEnd - y);
            block->setCut(int(std::lround(top - item.top)),
                          int(std::lround(item.top + item.height - bottom)));
            block->raise();
            kept.insert(item.key, block);
            order.append({QPoint(x, y), block});
        }
        for (TimeBlock *gone : std::as_const(m_blocks))
            discardLater(gone);
        m_blocks = std::move(kept);
        std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
            return std::pair(a.first.y(), a.first.x()) < std::pair(b.first.y(), b.first.x());
        });
        QList<TimeBlock *> blocks;
        for (const auto &entry : order)
            blocks.append(entry.second);
        return blocks;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ThemePalette &theme = Theme::palette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area(0.5, headerHeight + 0.5, columnWidth - 1, timescale::height);
        painter.setPen(QPen(withAlpha(theme.onSurface, 0.12), 1));
        painter.setBrush(theme.card);
        painter.drawRoundedRect(area, 8, 8);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(withAlpha(theme.onSurface, 0.07), 1));
        for (int hour = timescale::firstHour + 1; hour < timescale::lastHour; ++hour) {
            const int y = headerHeight + int(std::lround(timescale::offsetOf(hour * 60)));
            painter.drawLine(1, y, columnWidth - 2, y);
        }
    }

private:
    std::function<void(const QString &)> m_press;
    QLabel *m_header;
    QHash<QString, TimeBlock *> m_blocks;
};

namespace {

QString freeKey(const QDateTime &start)
{
    const QDate date = start.date();
    const QTime time = start.time();
    return QStringLiteral("free-%1-%2-%3-%4-%5")
        .arg(date.year())
        .arg(date.month())
        .arg(date.day())
        .arg(time.hour())
        .arg(time.minute());
}

qreal offsetOf(const QDateTime &moment)
{
    const QTime time = moment.time();
    return timescale::offsetOf(time.hour() * 60 + time.minute());
}

} // namespace

struct CalendarWeekView::Parts
{
    CalendarWeekActions actions;
    QScrollArea *scroll = nullptr;
    QWidget *row = nullptr;
    std::array<WeekDayColumn *, 7> columns {};
    QHash<QString, std::function<void()>> presses; // by block name, for the shown week
};

CalendarWeekView::CalendarWeekView(CalendarWeekActions actions, QWidget *parent)
    : QWidget(parent)
    , m_parts(std::make_unique<Parts>())
{
    Parts &parts = *m_parts;
    parts.actions = std::move(actions);
    setObjectName(QStringLiteral("calendar-week"));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(new TimeRuler(headerHeight, this), 0, Qt::AlignTop);
    parts.scroll = new QScrollArea(this);
    parts.scroll->setFocusPolicy(Qt::NoFocus);
    parts.scroll->setFrameShape(QFrame::NoFrame);
    parts.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    parts.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    parts.row = new QWidget;
    for (std::size_t i = 0; i < parts.columns.size(); ++i) {
        parts.columns[i] = new WeekDayColumn(
            [this](const QString &key) {
                // Copied: the call may show another week and replace the table.
                const std::function<void()> press = m_parts->presses.value(key);
                if (press)
                    press();
            },
            parts.row);
        parts.columns[i]->move(int(i) * columnWidth, 0);
    }
    parts.row->setFixedSize(int(parts.columns.size()) * columnWidth,
                            parts.columns[0]->height() + TimeRuler::labelHeight / 2);
    parts.scroll->setWidget(parts.row);
    line->addWidget(parts.scroll, 1, Qt::AlignTop);
    parts.scroll->setFixedHeight(parts.row->height());
}

CalendarWeekView::~CalendarWeekView() = default;

void CalendarWeekView::showWeek(QDate monday, const QList<Lesson> &lessons,
                                const QList<ScheduleFreeWindow> &windows,
                                const std::function<QString(const QString &)> &studentName)
{
    Parts &parts = *m_parts;
    const ThemePalette &theme = Theme::palette();
    const QSet<QString> conflicts = conflictingLessonIds(lessons);
    QHash<QString, std::function<void()>> presses;
    std::array<QList<Placed>, 7> windowBlocks;
    std::array<QList<Placed>, 7> lessonBlocks;

    for (const ScheduleFreeWindow &window : windows) {
        const qint64 day = monday.daysTo(window.start.date());
        if (day < 0 || day > 6)
            continue;
        Placed block;
        block.key = freeKey(window.start);
        block.kind = TimeBlock::Kind::outlined;
        block.top = offsetOf(window.start);
        block.height = window.durationMinutes() * timescale::pixelsPerMinute;
        block.text = QStringLiteral("Свободно\n") + lessonTime(window.start);
        windowBlocks[std::size_t(day)].append(block);
        presses.insert(block.key,
                       [add = parts.actions.addLesson, start = window.start] { add(start); });
    }
    for (const Lesson &lesson : lessons) {
        const qint64 day = monday.daysTo(lesson.startsAt.date());
        if (day < 0 || day > 6)
            continue;
        const bool conflict = conflicts.contains(lesson.id);
        Placed block;
        block.key = QStringLiteral("week-lesson-") + lesson.id;
        block.top = offsetOf(lesson.startsAt);
        block.height =
            std::clamp<qreal>(lesson.durationMinutes * timescale::pixelsPerMinute, 34, 160);
        block.fill = conflict ? theme.errorContainer : withAlpha(theme.primary, 0.16);
        block.text = lessonTime(lesson.startsAt) + QLatin1Char(' ') + studentName(lesson.studentId);
        if (conflict)
            block.note = QStringLiteral("Накладка");
        lessonBlocks[std::size_t(day)].append(block);
        presses.insert(block.key, [edit = parts.actions.editLesson, lesson] { edit(lesson); });
    }
    parts.presses = std::move(presses);

    QList<QWidget *> stops;
    for (std::size_t i = 0; i < parts.columns.size(); ++i) {
        const QDate day = monday.addDays(qint64(i));
        parts.columns[i]->setHeader(shortWeekdayName(i + 1) + QLatin1Char(' ')
                                    + QString::number(day.day()));
        shareWidth(lessonBlocks[i]);
        // Windows first, lessons over them (a canceled lesson may lie in a window).
        const QList<TimeBlock *> blocks =
            parts.columns[i]->showBlocks(windowBlocks[i] + lessonBlocks[i]);
        for (TimeBlock *block : blocks)
            stops.append(block);
    }
    chainTabStops(tabPredecessor(this), stops);
}

void CalendarWeekView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Room for the sideways scroll bar only while the columns are wider than the view.
    Parts &parts = *m_parts;
    const bool narrow = event->size().width() - TimeRuler::rulerWidth < parts.row->width();
    parts.scroll->setFixedHeight(
        parts.row->height()
        + (narrow ? parts.scroll->horizontalScrollBar()->sizeHint().height() + 4 : 0));
}

} // namespace kalinor

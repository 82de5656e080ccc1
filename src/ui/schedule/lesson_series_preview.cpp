/*
 * Builds the live preview of a lesson series, along with helpers that word hours and overlap
 * counts and find overlaps with the workspace. The dialog gives LessonSeriesPreview the generated
 * lessons, their overlap flags from seriesConflicts and the left-out starts. The preview stores
 * them in its Rows source and gives the LazyColumn one row key per lesson. The column asks Rows to
 * create, bind and unbind row widgets as they scroll into view. A click on a row's check box comes
 * back out as toggled with that lesson's start, and the caller answers with setExcluded, which
 * rebinds the built rows and recounts the totals.
 */
#include "lesson_series_preview.h"

#include "domain/formatters.h"
#include "domain/lesson_series_service.h"
#include "ui/kit/check_box.h"
#include "ui/kit/icons.h"
#include "ui/kit/lazy_column.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

// Minutes in a day, used to turn a lesson's duration into the number of calendar days it may
// touch.
constexpr qint64 minutesPerDay = 24 * 60;
// Fixed height that every preview row reports, whatever its texts need.
constexpr int rowHeight = 56;

QString startText(const QDateTime &start)
{
    return dateText(start.date()) + QStringLiteral(" · ") + lessonTime(start);
}

// Shared by the visible note and the check box's accessible name, so a screen reader hears the
// same words that are shown.
const QString conflictNote = QStringLiteral("Пересечение с другим занятием");

// One lesson of the list: a check box, the date and time with the overlap note under them, and
// the price at the end. A click anywhere on the row ticks or clears the box.
class PreviewRow : public QWidget
{
public:
    // The labels take their look from roleLabel roles; the note is built once and bindRow only
    // shows or hides it.
    explicit PreviewRow(QWidget *parent = nullptr)
        : QWidget(parent)
        , check(new CheckBox({}, this))
        , title(roleLabel({}, nullptr, this))
        , note(roleLabel(conflictNote, "error", this))
        , price(roleLabel({}, "strong", this))
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 4, 0);
        row->setSpacing(8);
        row->addWidget(check, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addStretch(1);
        texts->addWidget(title);
        texts->addWidget(note);
        texts->addStretch(1);
        row->addLayout(texts, 1);
        row->addWidget(price, 0, Qt::AlignVCenter);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override { return {QWidget::sizeHint().width(), rowHeight}; }

    CheckBox *check;
    QLabel *title;
    QLabel *note;
    QLabel *price;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Only a left-button release inside the row counts, so pressing and dragging out of the
        // row ticks nothing; click() goes through the check box, so the same clicked connection
        // reports the toggle.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            check->click();
    }
};

} // namespace

// Whole hours print as an integer, otherwise with one decimal after a comma: 120 gives "2 ч", 90
// gives 1.5 and "1,5 ч", and 100 gives 1.666… rounded to "1,7 ч".
QString seriesHoursText(qint64 minutes)
{
    const QString number = minutes % 60 == 0 ? QString::number(minutes / 60)
                                             : QString::number(double(minutes) / 60.0, 'f', 1)
                                                   .replace(QLatin1Char('.'), QLatin1Char(','));
    return number + QStringLiteral(" ч");
}

// Only a count of exactly 1 takes the first form, and only 2 to 4 take the second; 0 and every
// count from 5 up take the third, so 0 gives "0 пересечений".
QString seriesConflictsText(qsizetype count)
{
    const QString word = count == 1 ? QStringLiteral("пересечение")
        : count >= 2 && count <= 4  ? QStringLiteral("пересечения")
                                    : QStringLiteral("пересечений");
    return QString::number(count) + QLatin1Char(' ') + word;
}

QList<bool> seriesConflicts(const QList<LessonOccurrenceDraft> &lessons,
                            const TutorWorkspace &workspace)
{
    // Starts all false, so an empty series, or a workspace with nothing nearby, reports no
    // overlaps.
    QList<bool> result(lessons.size(), false);
    if (lessons.isEmpty())
        return result;

    // The days a generated lesson may reach into past its own; the lessons come in date order.
    const auto reachOf = [](qint64 minutes) {
        // A negative duration counts as zero; 90 minutes gives 0 + 1 = 1 day and 1440 minutes
        // gives 2, so a lesson starting late in the day is also checked against the next day.
        return std::max<qint64>(0, minutes) / minutesPerDay + 1;
    };
    // The longest reach among the generated lessons widens the window past the last lesson's day.
    qint64 reachForward = 0;
    for (const LessonOccurrenceDraft &lesson : lessons)
        reachForward = std::max(reachForward, reachOf(lesson.durationMinutes));
    const QDate first = lessons.front().startsAt.date();
    const QDate last = lessons.back().startsAt.date().addDays(reachForward);

    // One walk over the practice: the lessons of the period by their day.
    QHash<QDate, QList<Lesson>> byDay;
    qint64 reachBack = 0;
    for (const Lesson &lesson : workspace.lessons()) {
        if (lesson.status == LessonStatus::canceled)
            continue;
        const QDate day = lesson.startsAt.date();
        const qint64 reach = reachOf(lesson.durationMinutes);
        // Keeps a lesson only if its day lies in the window or it reaches into the window from
        // earlier days: with first on day 10 and last on day 20, a lesson on day 9 with reach 1 is
        // kept, but one on day 8 is not.
        if (day > last || day.addDays(reach) < first)
            continue;
        byDay[day].append(lesson);
        // The longest reach among the kept lessons decides how many days back each generated
        // lesson must look.
        reachBack = std::max(reachBack, reach);
    }
    if (byDay.isEmpty())
        return result;

    for (qsizetype i = 0; i < lessons.size(); ++i) {
        const LessonOccurrenceDraft &lesson = lessons[i];
        const QDate day = lesson.startsAt.date();
        QList<Lesson> nearby;
        // Gathers the kept lessons from reachBack days before the lesson's day up to its own reach
        // after it, so each lesson looks up only these few days; findLessonConflicts then decides
        // from the times whether they really overlap.
        for (QDate other = day.addDays(-reachBack);
             other <= day.addDays(reachOf(lesson.durationMinutes)); other = other.addDays(1)) {
            const auto found = byDay.constFind(other);
            if (found != byDay.cend())
                nearby.append(*found);
        }
        // Skips the call when no existing lesson is near.
        result[i] = !nearby.isEmpty()
            && !findLessonConflicts(lesson.durationMinutes, nearby, lesson.startsAt).isEmpty();
    }
    return result;
}

// What the lazy list shows: the lessons, their overlaps and the left-out starts.
class LessonSeriesPreview::Rows : public LazyColumnSource
{
public:
    // Holds the preview only to emit its toggled signal; the preview owns this source through
    // m_rows.
    explicit Rows(LessonSeriesPreview *preview)
        : m_preview(preview)
    { }

    QWidget *createRow() override
    {
        auto *row = new PreviewRow;
        // Connected once per row widget, with the preview as context; the lesson is read at click
        // time through the row's index property, because the column reuses the widget for other
        // lessons.
        QObject::connect(row->check, &CheckBox::clicked, m_preview, [this, row] {
            const qsizetype index = row->property("index").value<qsizetype>();
            // An unbound row holds index -1, and an index past the list is ignored, so neither
            // emits toggled.
            if (index >= 0 && index < lessons.size())
                Q_EMIT m_preview->toggled(lessons[index].startsAt);
        });
        return row;
    }

    void bindRow(QWidget *widget, qsizetype index) override
    {
        auto *row = static_cast<PreviewRow *>(widget);
        const LessonOccurrenceDraft &lesson = lessons[index];
        // value() gives false when the conflict list is shorter than the lessons.
        const bool conflicting = conflicts.value(index);
        const QString title = startText(lesson.startsAt);
        const QString price = money(lesson.price.finalPrice);
        row->setProperty("index", QVariant::fromValue(index));
        row->check->setObjectName(QStringLiteral("series-preview-") + rowKey(lesson.startsAt));
        // A start is ticked unless it is in the left-out set.
        row->check->setChecked(!excluded.contains(lesson.startsAt));
        row->check->setAccessibleName(conflicting ? title + QStringLiteral(", ") + conflictNote
                                                  : title);
        row->check->setAccessibleDescription(price);
        row->title->setText(title);
        row->note->setVisible(conflicting);
        row->price->setText(price);
    }

    void unbindRow(QWidget *widget) override
    {
        auto *row = static_cast<PreviewRow *>(widget);
        // Marks the widget as unbound, so a click before its next bind emits nothing.
        row->setProperty("index", QVariant::fromValue(qsizetype(-1)));
        row->check->setObjectName({});
        row->check->setAccessibleName({});
    }

    // Set together by setLessons: lessons and conflicts match by index, and excluded matches by
    // start time.
    QList<LessonOccurrenceDraft> lessons;
    QList<bool> conflicts;
    QSet<QDateTime> excluded;

private:
    LessonSeriesPreview *m_preview;
};

// The empty card shows first; m_content stays hidden until setLessons gets at least one lesson,
// and m_column is placed inside the scroll area's holder below.
LessonSeriesPreview::LessonSeriesPreview(QWidget *parent)
    : QWidget(parent)
    , m_rows(std::make_unique<Rows>(this))
    , m_empty(new QWidget(this))
    , m_content(new QWidget(this))
    , m_count(roleLabel({}, "strong", m_content))
    , m_summary(roleLabel({}, "subtitle", m_content))
    , m_scroll(new QScrollArea(m_content))
    , m_column(new LazyColumn(*m_rows, 0))
{
    setObjectName(QStringLiteral("series-preview"));
    const ThemePalette &theme = Theme::palette();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addWidget(m_empty, 1);
    outer->addWidget(m_content, 1);

    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->setContentsMargins(0, 24, 0, 24);
    emptyColumn->setSpacing(8);
    emptyColumn->addStretch(1);
    auto *icon = new QLabel(m_empty);
    icon->setPixmap(materialPixmap(QStringLiteral("event_repeat"), theme.primary, 40));
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    emptyColumn->addWidget(roleLabel(QStringLiteral("Предпросмотр серии"), "section", m_empty), 0,
                           Qt::AlignHCenter);
    emptyColumn->addWidget(roleLabel(QStringLiteral("Выберите дни и время"), "subtitle", m_empty),
                           0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);

    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(roleLabel(QStringLiteral("Предпросмотр серии"), "section", m_content));
    m_count->setObjectName(QStringLiteral("series-preview-count"));
    column->addWidget(m_count);
    m_summary->setObjectName(QStringLiteral("series-preview-summary"));
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    auto *divider = new QFrame(m_content);
    divider->setProperty("role", QStringLiteral("hdivider"));
    column->addWidget(divider);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *holder = new QWidget;
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(m_column);
    holderColumn->addStretch(1);
    m_scroll->setWidget(holder);
    column->addWidget(m_scroll, 1);
    m_content->hide();
}

LessonSeriesPreview::~LessonSeriesPreview()
{
    // The rows go with the column before the source they call back.
    delete m_column;
}

// Seconds are dropped, so two starts within the same minute give the same key.
QString LessonSeriesPreview::rowKey(const QDateTime &start)
{
    return start.toString(QStringLiteral("yyyy-MM-dd-HH-mm"));
}

void LessonSeriesPreview::setLessons(QList<LessonOccurrenceDraft> lessons, QList<bool> conflicts,
                                     QSet<QDateTime> excluded)
{
    // The data are in place before setKeys, which may bind rows at once and read them.
    m_rows->lessons = std::move(lessons);
    m_rows->conflicts = std::move(conflicts);
    m_rows->excluded = std::move(excluded);
    QStringList keys;
    keys.reserve(m_rows->lessons.size());
    for (const LessonOccurrenceDraft &lesson : std::as_const(m_rows->lessons))
        keys.append(rowKey(lesson.startsAt));
    // A hidden m_content means the empty card was showing; updateGeometry runs only when switching
    // between the card and the list, since only then does the size hint change.
    const bool wasEmpty = m_content->isHidden();
    m_empty->setVisible(keys.isEmpty());
    m_content->setVisible(!keys.isEmpty());
    m_column->setKeys(keys);
    if (wasEmpty != keys.isEmpty())
        updateGeometry();
    refresh();
}

void LessonSeriesPreview::setExcluded(QSet<QDateTime> excluded)
{
    m_rows->excluded = std::move(excluded);
    // Re-applying the same keys makes the column bind its built rows again, so their boxes show
    // the new set.
    m_column->setKeys(m_column->keys());
    refresh();
}

void LessonSeriesPreview::setTabPredecessor(QWidget *widget)
{
    m_column->setTabPredecessor(widget);
}

bool LessonSeriesPreview::isEmpty() const
{
    return m_rows->lessons.isEmpty();
}

qsizetype LessonSeriesPreview::selectedCount() const
{
    // Counts by start, so a left-out start that matches no lesson adds nothing.
    return std::count_if(m_rows->lessons.cbegin(), m_rows->lessons.cend(),
                         [this](const LessonOccurrenceDraft &lesson) {
                             return !m_rows->excluded.contains(lesson.startsAt);
                         });
}

qsizetype LessonSeriesPreview::conflictCount() const
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < m_rows->lessons.size(); ++i) {
        // A lesson counts only when it overlaps and is also not left out.
        if (m_rows->conflicts.value(i) && !m_rows->excluded.contains(m_rows->lessons[i].startsAt))
            ++count;
    }
    return count;
}

void LessonSeriesPreview::refresh()
{
    // Totals cover only the lessons not left out: two kept lessons of 60 and 90 minutes give 150
    // minutes, shown as "2,5 ч".
    qsizetype selected = 0;
    qint64 minutes = 0;
    qint64 total = 0;
    for (const LessonOccurrenceDraft &lesson : std::as_const(m_rows->lessons)) {
        if (m_rows->excluded.contains(lesson.startsAt))
            continue;
        ++selected;
        minutes += lesson.durationMinutes;
        total += lesson.price.finalPrice;
    }
    m_count->setText(QStringLiteral("Будет создано ") + QString::number(selected)
                     + QStringLiteral(" занятия"));
    m_summary->setText(seriesHoursText(minutes) + QStringLiteral(" · ") + money(total)
                       + QStringLiteral(" · ") + seriesConflictsText(conflictCount()));
}

void LessonSeriesPreview::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.cardBorder, 1));
    painter.setBrush(theme.card);
    // The half-pixel inset keeps the 1-pixel border inside the widget and on pixel centers.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
}

} // namespace kalinor

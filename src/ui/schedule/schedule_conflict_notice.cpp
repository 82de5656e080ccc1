/*
 * Shows the time-overlap warning for a lesson being edited. checkLesson turns an optional start
 * and duration into the list from lessonConflicts, or an empty list, and hands it to setConflicts,
 * which renders at most three lines plus a count of the rest, shows or hides the widget, and
 * announces the text to screen readers only when it goes from hidden to shown. paintEvent draws
 * the tinted rounded frame behind the labels.
 */
#include "schedule_conflict_notice.h"

#include "domain/formatters.h"
#include "ui/kit/announcements.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kalinor {

namespace {

constexpr int shownConflicts = 3;

// "13.03.2025 10:00 - 10:30 Анна": the checked start, the other lesson's time and student.
QString conflictLine(const LessonConflict &conflict)
{
    return dateText(conflict.checkedStart.date()) + QLatin1Char(' ')
        + lessonTime(conflict.checkedStart) + QStringLiteral(" - ")
        + lessonTime(conflict.other.startsAt) + QLatin1Char(' ') + conflict.studentName;
}

} // namespace

ScheduleConflictNotice::ScheduleConflictNotice(QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(QStringLiteral("Есть пересечение по времени"), this))
    , m_lines(new QLabel(this))
{
    const ThemePalette &theme = Theme::palette();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    auto *icon = new QLabel(this);
    icon->setPixmap(materialPixmap(QStringLiteral("warning"), theme.error, 22));
    icon->setFixedSize(22, 22);
    row->addWidget(icon, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    m_title->setProperty("role", QStringLiteral("strong"));
    m_title->setStyleSheet(QStringLiteral("color: %1;").arg(theme.error.name()));
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_lines->setWordWrap(true);
    column->addWidget(m_lines);
    row->addLayout(column, 1);
    hide();
}

void ScheduleConflictNotice::setConflicts(const QList<LessonConflict> &conflicts)
{
    QStringList lines;
    // Example: five conflicts give lines for the first three, then "И еще: 2"; three or fewer give
    // no count line.
    for (qsizetype i = 0; i < std::min<qsizetype>(shownConflicts, conflicts.size()); ++i)
        lines.append(conflictLine(conflicts[i]));
    if (conflicts.size() > shownConflicts)
        lines.append(QStringLiteral("И еще: ")
                     + QString::number(conflicts.size() - shownConflicts));
    const QString text = lines.join(QLatin1Char('\n'));
    // When both the text and the visibility already match, nothing is touched, so repeated edits
    // with the same result neither relayout nor announce again.
    if (text == m_lines->text() && isHidden() == conflicts.isEmpty())
        return;
    // Taken before setVisible, since afterwards isHidden no longer tells whether the notice was
    // hidden.
    const bool appears = isHidden() && !conflicts.isEmpty();
    m_lines->setText(text);
    setVisible(!conflicts.isEmpty());
    // Screen readers hear the warning when it appears, not on every keystroke after.
    if (appears)
        announce(this, this->text());
}

void ScheduleConflictNotice::checkLesson(const TutorWorkspace &workspace, const QString &lessonId,
                                         const std::optional<QDateTime> &start,
                                         const std::optional<qint64> &durationMinutes)
{
    // A missing start, a missing duration or a duration below 1 minute clears the list, which
    // hides the notice.
    if (!start || !durationMinutes || *durationMinutes < 1) {
        setConflicts({});
        return;
    }
    setConflicts(lessonConflicts(*durationMinutes, lessonId, *start, workspace));
}

QString ScheduleConflictNotice::text() const
{
    return m_title->text() + QLatin1Char('\n') + m_lines->text();
}

void ScheduleConflictNotice::paintEvent(QPaintEvent *)
{
    const ThemePalette &theme = Theme::palette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withAlpha(theme.error, 0.35), 1));
    painter.setBrush(withAlpha(theme.error, theme.dark ? 0.16 : 0.08));
    // The half-pixel inset keeps the 1 px border inside the widget's rectangle so its edges are
    // not cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace kalinor

#pragma once

#include "domain/lesson_series.h"
#include "domain/tutor_workspace.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;

namespace kalinor {

class LazyColumn;

// Hours of `minutes`: a whole number plainly, otherwise with one decimal after a comma, then
// " ч" ("2 ч", "1,5 ч", "1,7 ч").
QString seriesHoursText(qint64 minutes);

// The number of overlaps with its word: "1 пересечение", "3 пересечения", "5 пересечений".
QString seriesConflictsText(qsizetype count);

// For every generated lesson, whether it overlaps a lesson of the workspace (a canceled lesson
// never does). Only the existing lessons around the generated period are looked at, each of them
// once, so a long practice costs no more than the days of the series do.
QList<bool> seriesConflicts(const QList<LessonOccurrenceDraft> &lessons,
                            const TutorWorkspace &workspace);

// The live preview beside the series form: with no lessons a card asking for days and times;
// otherwise how many lessons will be created, their hours, price and overlaps, and one row per
// generated lesson (left-out ones too) with a check box, its date and time, a note when it
// overlaps another lesson, and its price. The rows are built as they scroll into view.
// Object names: "series-preview" (the widget), "series-preview-count", "series-preview-summary",
// and every row's check box "series-preview-<YYYY-MM-DD>-<HH>-<MM>".
class LessonSeriesPreview : public QWidget
{
    Q_OBJECT

public:
    explicit LessonSeriesPreview(QWidget *parent = nullptr);
    ~LessonSeriesPreview() override;

    // The lessons in date order, whether each overlaps an existing lesson, and the left-out
    // starts.
    void setLessons(QList<LessonOccurrenceDraft> lessons, QList<bool> conflicts,
                    QSet<QDateTime> excluded);
    // Only the left-out starts changed.
    void setExcluded(QSet<QDateTime> excluded);

    // The control before the rows in the keyboard's order.
    void setTabPredecessor(QWidget *widget);

    bool isEmpty() const;
    // The lessons that are not left out, and how many of them overlap another lesson.
    qsizetype selectedCount() const;
    qsizetype conflictCount() const;

    // The row key of a start: "YYYY-MM-DD-HH-MM".
    static QString rowKey(const QDateTime &start);

Q_SIGNALS:
    // The user ticked or cleared the row of this start.
    void toggled(const QDateTime &start);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    class Rows;

    void refresh();

    std::unique_ptr<Rows> m_rows;
    QWidget *m_empty;
    QWidget *m_content;
    QLabel *m_count;
    QLabel *m_summary;
    QScrollArea *m_scroll;
    LazyColumn *m_column;
};

} // namespace kalinor

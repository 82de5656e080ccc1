#pragma once

#include "schedule_lessons.h"

#include <QWidget>

#include <memory>

namespace kalinor {

// The schedule's filters: the student search field ("schedule-student-search"), the status
// choice "Статус" ("Все статусы" and the four statuses), the chip "Накладки", the count
// "Найдено: N", "Все ученики" (while a student is chosen or typed) and "Сброс" (enabled while a
// filter is set; the typed text stays). One row from a width of 900, stacked below.
// The typed text belongs to the card: emptying it clears the student; a text other than the
// chosen student's full name clears the student too.
// Object names: "schedule-student-search", "schedule-status", "schedule-conflicts-only",
// "schedule-found", "schedule-all-students", "schedule-reset".
class ScheduleFiltersCard : public QWidget
{
    Q_OBJECT

public:
    explicit ScheduleFiltersCard(QWidget *parent = nullptr);
    ~ScheduleFiltersCard() override;

    // All students of the workspace, and the extra words that find each of them.
    void setStudents(const QList<Student> &students, const QHash<QString, QStringList> &extraTerms);
    // Shows the filter and the count of the lessons that pass it.
    void showFilter(const ScheduleFilter &filter, qsizetype found);

Q_SIGNALS:
    void filterChanged(const ScheduleFilter &filter);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Makes the search field anew, keeping its text (its extra words are given when it is made).
    void makeSearch();
    // Takes a filter set here and shows it; tells the owner when it differs.
    void change(const ScheduleFilter &filter);
    // The status, the chip and the two buttons as the filter and the text are now.
    void showControls();

    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace kalinor

#pragma once

#include "domain/tutor_models.h"
#include "ui/kit/lazy_column.h"

#include <QList>
#include <QWidget>

#include <optional>

class QScrollArea;

namespace kalinor {

class StudentRosterRow;

// The roster's list of compact rows beside the selected card: one StudentRosterRow per student,
// 8 apart, in a scrolling area of its own, built as they scroll in (a LazyColumn keyed by the
// student's id: a new list keeps the rows whose student stays, the scroll position and the
// focus). Object names: the rows are "student-row-<id>".
class StudentRosterList : public QWidget, private LazyColumnSource
{
    Q_OBJECT

public:
    explicit StudentRosterList(QWidget *parent = nullptr);

    void showStudents(const QList<Student> &students, const std::optional<QString> &selected);
    // Scrolls so that the row of the student shows whole.
    void scrollTo(const QString &studentId);
    // The row of the student when it is built.
    StudentRosterRow *rowOf(const QString &studentId) const;
    // The control the keyboard reaches just before the first row; it takes the focus when the
    // focused row's student goes and no row is left.
    void setTabPredecessor(QWidget *before);
    LazyColumn *column() const { return m_column; }

Q_SIGNALS:
    void rowClicked(const QString &studentId);
    void rowActivated(const QString &studentId);
    void stepRequested(int step);

private:
    QWidget *createRow() override;
    void bindRow(QWidget *row, qsizetype index) override;
    void unbindRow(QWidget *row) override;

    QList<Student> m_students;
    std::optional<QString> m_selected;
    QScrollArea *m_area;
    LazyColumn *m_column;
};

} // namespace kalinor

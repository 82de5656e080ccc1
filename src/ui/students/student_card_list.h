#pragma once

#include "domain/tutor_workspace.h"
#include "ui/kit/lazy_column.h"

#include <QWidget>

#include <memory>

namespace kalinor {

// The roster's cards one under another, 12 apart (the narrow layout), built as they scroll into
// the page's view: a LazyColumn keyed by the student's id, so that a new list keeps the cards
// whose student stays, the scroll position and the focus. The cards' height follows the width.
// Object names: the cards are "student-card-<id>".
class StudentCardList : public QWidget, private LazyColumnSource
{
    Q_OBJECT

public:
    explicit StudentCardList(QWidget *parent = nullptr);

    void showStudents(const QList<Student> &students,
                      std::shared_ptr<const TutorWorkspace> workspace);
    // The control the keyboard reaches just before the first card.
    void setTabPredecessor(QWidget *before);
    LazyColumn *column() const { return m_column; }

Q_SIGNALS:
    void openClicked(const QString &studentId);
    void payClicked(const QString &studentId);

private:
    QWidget *createRow() override;
    void bindRow(QWidget *row, qsizetype index) override;
    void unbindRow(QWidget *row) override;

    QList<Student> m_students;
    std::shared_ptr<const TutorWorkspace> m_workspace;
    LazyColumn *m_column;
};

} // namespace kalinor

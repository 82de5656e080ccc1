#pragma once

#include "domain/tutor_workspace.h"
#include "ui/kit/lazy_column.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace kalinor {

// The roster's cards one under another, 12 apart (the narrow layout), built as they scroll into
// the page's view: a LazyColumn keyed by the student's id, so that a new list keeps the cards
// whose student stays, the scroll position and the focus. The cards' height follows the width;
// when it changes the list measures anew. Object names: the cards are "student-card-<id>".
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createRow() override;
    void bindRow(QWidget *row, qsizetype index) override;
    void unbindRow(QWidget *row) override;
    void makeColumn();
    void measureAnew();

    QList<Student> m_students;
    std::shared_ptr<const TutorWorkspace> m_workspace;
    QPointer<QWidget> m_tabPredecessor;
    QVBoxLayout *m_layout;
    LazyColumn *m_column = nullptr;
    int m_cardHeight = 0; // the cards' height when the column measured them, 0 before
};

} // namespace kalinor

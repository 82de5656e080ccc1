/*
 * Feeds a LazyColumn with student cards. showStudents keeps the students and the workspace, then
 * hands their ids to the column as keys. The column calls createRow for a new card, bindRow to
 * fill a card with the student at an index, and unbindRow when it takes a card back. Each card's
 * two signals are forwarded as the list's own.
 */
#include "student_card_list.h"

#include "domain/student_roster.h"
#include "student_card.h"

#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int cardGap = 12;

} // namespace

StudentCardList::StudentCardList(QWidget *parent)
    : QWidget(parent)
    , m_column(new LazyColumn(*this, InfoCard::spacingFor(cardGap), this))
{
    m_column->setObjectName(QStringLiteral("students-cards-column"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_column);
    // The stretch keeps the column at the top when the list is taller than it.
    layout->addStretch(1);
}

void StudentCardList::showStudents(const QList<Student> &students,
                                   std::shared_ptr<const TutorWorkspace> workspace)
{
    m_students = students;
    // Kept for bindRow, which looks up service names in it; the shared pointer keeps it alive for
    // later binds.
    m_workspace = std::move(workspace);
    QStringList keys;
    keys.reserve(students.size());
    for (const Student &student : students)
        keys.append(student.id);
    m_column->setKeys(keys);
}

void StudentCardList::setTabPredecessor(QWidget *before)
{
    m_column->setTabPredecessor(before);
    m_column->setFocusFallback(before);
}

QWidget *StudentCardList::createRow()
{
    auto *card = new StudentCard;
    connect(card, &StudentCard::openClicked, this, &StudentCardList::openClicked);
    connect(card, &StudentCard::payClicked, this, &StudentCardList::payClicked);
    return card;
}

void StudentCardList::bindRow(QWidget *row, qsizetype index)
{
    auto *card = static_cast<StudentCard *>(row);
    const Student &student = m_students[index];
    if (card->studentId() != student.id)
        card->setObjectName(QStringLiteral("student-card-") + student.id);
    card->showStudent(student, studentServiceNames(*m_workspace, student));
}

void StudentCardList::unbindRow(QWidget *row)
{
    auto *card = static_cast<StudentCard *>(row);
    card->forgetStudent();
    // A returned card has no id and no object name, so it emits nothing and cannot be found under
    // its last student's name.
    card->setObjectName(QString());
}

} // namespace kalinor

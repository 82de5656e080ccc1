#include "student_card_list.h"

#include "domain/student_roster.h"
#include "student_card.h"

#include <QEvent>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int cardGap = 12;

} // namespace

StudentCardList::StudentCardList(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    makeColumn();
    m_layout->addStretch(1);
}

void StudentCardList::makeColumn()
{
    delete m_column;
    m_column = new LazyColumn(*this, InfoCard::spacingFor(cardGap));
    m_column->setObjectName(QStringLiteral("students-cards-column"));
    m_column->installEventFilter(this);
    m_column->setTabPredecessor(m_tabPredecessor);
    m_column->setFocusFallback(m_tabPredecessor);
    m_layout->insertWidget(0, m_column);
    m_cardHeight = 0;
}

void StudentCardList::showStudents(const QList<Student> &students,
                                   std::shared_ptr<const TutorWorkspace> workspace)
{
    m_students = students;
    m_workspace = std::move(workspace);
    QStringList keys;
    keys.reserve(students.size());
    for (const Student &student : students)
        keys.append(student.id);
    if (m_cardHeight == 0 && !keys.isEmpty())
        m_cardHeight = StudentCard::heightFor(m_column->width());
    m_column->setKeys(keys);
}

void StudentCardList::setTabPredecessor(QWidget *before)
{
    m_tabPredecessor = before;
    m_column->setTabPredecessor(before);
    m_column->setFocusFallback(before);
}

bool StudentCardList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_column && event->type() == QEvent::Resize && m_cardHeight != 0
        && StudentCard::heightFor(m_column->width()) != m_cardHeight) {
        // Built on the next turn of the loop: the column is in the middle of its own resize.
        QMetaObject::invokeMethod(this, &StudentCardList::measureAnew, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void StudentCardList::measureAnew()
{
    if (m_cardHeight == 0 || StudentCard::heightFor(m_column->width()) == m_cardHeight)
        return;
    const int width = m_column->width();
    makeColumn();
    m_column->resize(width, m_column->height());
    showStudents(m_students, m_workspace);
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
    card->setObjectName(QString());
}

} // namespace kalinor

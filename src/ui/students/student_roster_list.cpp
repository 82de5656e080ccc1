/*
 * Shows the roster's students as reusable rows in a scrolling area of its own. showStudents keeps
 * a copy of the students and the selected id, then hands the ids to the LazyColumn as keys. The
 * column calls back through createRow, bindRow and unbindRow to build a holder per row, fill it
 * from `m_students` by index, and clear it again. Each row's signals are forwarded as the list's
 * own. scrollTo works out a row's position from the fixed row height rather than from a built
 * widget.
 */
#include "student_roster_list.h"

#include "student_roster_row.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kalinor {

namespace {

constexpr int rowSpacing = 8;

// The row button inside the holder that the column places: the column looks for the controls
// that Tab stops at among a row's children.
StudentRosterRow *rosterRow(const QWidget *holder)
{
    return holder ? holder->findChild<StudentRosterRow *>() : nullptr;
}

} // namespace

StudentRosterList::StudentRosterList(QWidget *parent)
    : QWidget(parent)
    , m_area(new QScrollArea(this))
    , m_column(new LazyColumn(*this, rowSpacing))
{
    // The content holds the column and then a stretch, so a short list stays at the top of the
    // area.
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_column);
    column->addStretch(1);
    m_area->setWidget(content);
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The rows take the keyboard, not the area.
    m_area->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
}

void StudentRosterList::showStudents(const QList<Student> &students,
                                     const std::optional<QString> &selected)
{
    // bindRow reads `m_students` by the key's index, so the copy must match the keys before
    // setKeys receives them.
    m_students = students;
    m_selected = selected;
    QStringList keys;
    keys.reserve(students.size());
    for (const Student &student : students)
        keys.append(student.id);
    m_column->setKeys(keys);
}

void StudentRosterList::scrollTo(const QString &studentId)
{
    const qsizetype index = m_column->keys().indexOf(studentId);
    if (index < 0)
        return;
    // The content takes the list's new height first, so that the scroll bar reaches the row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Example: pitch is 64 + 8 = 72, so index 3 gives middle 3*72 + 32 = 248. The margin of 40
    // then asks for 208..288, which covers the row's 216..280 and its spacing.
    const int pitch = StudentRosterRow::rowHeight + rowSpacing;
    const int middle = int(index) * pitch + StudentRosterRow::rowHeight / 2;
    m_area->ensureVisible(0, middle, 0, StudentRosterRow::rowHeight / 2 + rowSpacing);
}

StudentRosterRow *StudentRosterList::rowOf(const QString &studentId) const
{
    // Null when the student's row is not built at the moment.
    return rosterRow(m_column->rowOf(studentId));
}

void StudentRosterList::setTabPredecessor(QWidget *before)
{
    // One widget serves both as the Tab predecessor and as the focus fallback.
    m_column->setTabPredecessor(before);
    m_column->setFocusFallback(before);
}

QWidget *StudentRosterList::createRow()
{
    // The holder is what the column places; rosterRow finds the row button inside it again with
    // findChild.
    auto *holder = new QWidget;
    auto *row = new StudentRosterRow(holder);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row);
    connect(row, &StudentRosterRow::clicked, this, [this, row] {
        // A row whose student was forgotten has an empty id, so a click on it reports nothing.
        if (!row->studentId().isEmpty())
            Q_EMIT rowClicked(row->studentId());
    });
    connect(row, &StudentRosterRow::activated, this, &StudentRosterList::rowActivated);
    connect(row, &StudentRosterRow::stepRequested, this, &StudentRosterList::stepRequested);
    return holder;
}

void StudentRosterList::bindRow(QWidget *row, qsizetype index)
{
    StudentRosterRow *shown = rosterRow(row);
    const Student &student = m_students[index];
    // The object name is set only when the row now shows a different student.
    if (shown->studentId() != student.id)
        shown->setObjectName(QStringLiteral("student-row-") + student.id);
    shown->showStudent(student);
    // True only when a selection is set and it equals this student's id.
    shown->setSelected(m_selected == student.id);
}

void StudentRosterList::unbindRow(QWidget *row)
{
    StudentRosterRow *shown = rosterRow(row);
    // Only the id is cleared; the painted texts stay, but Enter and clicks then emit nothing.
    shown->forgetStudent();
    shown->setObjectName(QString());
}

} // namespace kalinor

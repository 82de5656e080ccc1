/*
 * Holds one data snapshot with lookup tables built from it: student and lesson positions by id,
 * paid sums per lesson, and package positions per student. The one-argument constructor builds
 * every table. The other copies each table whose list still shares its buffer with the previous
 * workspace, and rebuilds the rest. Lookups return references or pointers into the snapshot's
 * lists, and the amount helpers set a lesson's price against its summed payments.
 */
#include "tutor_workspace.h"

#include "errors.h"

#include <utility>

namespace kalinor {

namespace {

// Whether two lists hold the very same elements, without looking at them.
template<typename T> bool shared(const QList<T> &a, const QList<T> &b)
{
    // Compares buffers, not elements: a list copied without change still points at the same data,
    // and two empty lists count as shared.
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

// Whether every lesson kept its place (edits that move nothing keep the index valid).
bool samePlaces(const QList<Lesson> &a, const QList<Lesson> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].id != b[i].id)
            return false;
    }
    return true;
}

} // namespace

TutorWorkspace::TutorWorkspace(Data data)
    : m_data(std::move(data))
{
    indexStudents();
    indexLessons();
    sumLessonPayments();
    indexPackages();
}

TutorWorkspace::TutorWorkspace(Data data, const TutorWorkspace &previous)
    : m_data(std::move(data))
{
    if (shared(m_data.students, previous.m_data.students))
        m_studentIndex = previous.m_studentIndex;
    else
        indexStudents();
    // The lesson index maps ids to positions. It stays right when lessons were edited, as long as
    // every position holds the same id as before.
    if (shared(m_data.lessons, previous.m_data.lessons)
        || samePlaces(m_data.lessons, previous.m_data.lessons))
        m_lessonIndex = previous.m_lessonIndex;
    else
        indexLessons();
    if (shared(m_data.payments, previous.m_data.payments))
        m_lessonPaidAmounts = previous.m_lessonPaidAmounts;
    else
        sumLessonPayments();
    if (shared(m_data.lessonPackages, previous.m_data.lessonPackages))
        m_packageIndexes = previous.m_packageIndexes;
    else
        indexPackages();
}

void TutorWorkspace::indexStudents()
{
    m_studentIndex.reserve(m_data.students.size());
    for (qsizetype i = 0; i < m_data.students.size(); ++i) {
        if (!m_studentIndex.contains(m_data.students[i].id)) // the first one wins
            m_studentIndex.insert(m_data.students[i].id, i);
    }
}

void TutorWorkspace::indexLessons()
{
    m_lessonIndex.reserve(m_data.lessons.size());
    // insert overwrites, so with duplicate lesson ids the last position wins, unlike students.
    for (qsizetype i = 0; i < m_data.lessons.size(); ++i)
        m_lessonIndex.insert(m_data.lessons[i].id, i);
}

void TutorWorkspace::sumLessonPayments()
{
    for (const Payment &payment : std::as_const(m_data.payments)) {
        // Counts only paid lesson-purpose payments tied to a lesson and to no package. Two such
        // payments of 1000 and 500 for one lesson sum to 1500.
        if (payment.lessonId && !payment.packageId && payment.purpose == PaymentPurpose::lesson
            && payment.status == PaymentState::paid)
            m_lessonPaidAmounts[*payment.lessonId] += payment.amount;
    }
}

void TutorWorkspace::indexPackages()
{
    // Positions are appended in list order, so packagesForStudent returns a student's packages in
    // stored order.
    for (qsizetype i = 0; i < m_data.lessonPackages.size(); ++i)
        m_packageIndexes[m_data.lessonPackages[i].studentId].append(i);
}

const Student &TutorWorkspace::studentById(const QString &id) const
{
    const Student *student = findStudent(id);
    if (!student)
        throw StateError(QStringLiteral("Ученик не найден"));
    return *student;
}

const Student *TutorWorkspace::findStudent(const QString &id) const
{
    const auto it = m_studentIndex.constFind(id);
    return it == m_studentIndex.constEnd() ? nullptr : &m_data.students[*it];
}

const Lesson &TutorWorkspace::lessonById(const QString &id) const
{
    const Lesson *lesson = findLesson(id);
    if (!lesson)
        throw StateError(QStringLiteral("Занятие не найдено"));
    return *lesson;
}

const Lesson *TutorWorkspace::findLesson(const QString &id) const
{
    const auto it = m_lessonIndex.constFind(id);
    return it == m_lessonIndex.constEnd() ? nullptr : &m_data.lessons[*it];
}

qint64 TutorWorkspace::lessonPaidAmount(const QString &lessonId) const
{
    return m_lessonPaidAmounts.value(lessonId, 0);
}

qint64 TutorWorkspace::lessonRemainingAmount(const Lesson &lesson) const
{
    // Example: a price of 2000 with 1500 paid leaves 500. With 2500 paid it leaves 0, and
    // lessonOverpaymentAmount reports 500. Lessons in a package always owe 0.
    if (lesson.paymentStatus == PaymentStatus::inPackage)
        return 0;
    const qint64 remaining = lesson.price - lessonPaidAmount(lesson.id);
    return remaining < 1 ? 0 : remaining;
}

qint64 TutorWorkspace::lessonOverpaymentAmount(const Lesson &lesson) const
{
    // Unlike the remaining amount, this ignores the payment status, so package lessons are
    // computed the same way.
    const qint64 overpaid = lessonPaidAmount(lesson.id) - lesson.price;
    return overpaid > 0 ? overpaid : 0;
}

QList<LessonPackage> TutorWorkspace::packagesForStudent(const QString &studentId) const
{
    QList<LessonPackage> packages;
    const auto it = m_packageIndexes.constFind(studentId);
    if (it == m_packageIndexes.constEnd())
        return packages;
    packages.reserve(it->size());
    for (qsizetype index : *it)
        packages.append(m_data.lessonPackages[index]);
    return packages;
}

} // namespace kalinor

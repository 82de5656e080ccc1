#include "tutor_workspace.h"

#include "errors.h"

#include <utility>

namespace kalinor {

TutorWorkspace::TutorWorkspace(Data data)
    : m_data(std::move(data))
{
    m_studentIndex.reserve(m_data.students.size());
    for (qsizetype i = 0; i < m_data.students.size(); ++i) {
        if (!m_studentIndex.contains(m_data.students[i].id)) // the first one wins
            m_studentIndex.insert(m_data.students[i].id, i);
    }

    m_lessonIndex.reserve(m_data.lessons.size());
    for (qsizetype i = 0; i < m_data.lessons.size(); ++i)
        m_lessonIndex.insert(m_data.lessons[i].id, i);

    for (const Payment &payment : std::as_const(m_data.payments)) {
        if (payment.lessonId && !payment.packageId && payment.purpose == PaymentPurpose::lesson
            && payment.status == PaymentState::paid)
            m_lessonPaidAmounts[*payment.lessonId] += payment.amount;
    }

    for (qsizetype i = 0; i < m_data.lessonPackages.size(); ++i)
        m_packageIndexes[m_data.lessonPackages[i].studentId].append(i);
}

const Student &TutorWorkspace::studentById(const QString &id) const
{
    const auto it = m_studentIndex.constFind(id);
    if (it == m_studentIndex.constEnd())
        throw StateError(QStringLiteral("Ученик не найден"));
    return m_data.students[*it];
}

const Lesson &TutorWorkspace::lessonById(const QString &id) const
{
    const auto it = m_lessonIndex.constFind(id);
    if (it == m_lessonIndex.constEnd())
        throw StateError(QStringLiteral("Занятие не найдено"));
    return m_data.lessons[*it];
}

qint64 TutorWorkspace::lessonPaidAmount(const QString &lessonId) const
{
    return m_lessonPaidAmounts.value(lessonId, 0);
}

qint64 TutorWorkspace::lessonRemainingAmount(const Lesson &lesson) const
{
    if (lesson.paymentStatus == PaymentStatus::inPackage)
        return 0;
    const qint64 remaining = lesson.price - lessonPaidAmount(lesson.id);
    return remaining < 1 ? 0 : remaining;
}

qint64 TutorWorkspace::lessonOverpaymentAmount(const Lesson &lesson) const
{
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

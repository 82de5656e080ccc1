/*
 * Serves the student roster: the filter chips in order with their labels, the rules by which a
 * filter and a search text keep a student, and two display strings. filterStudents checks
 * studentPassesFilter and then studentMatchesQuery for each student, and keeps the input order.
 */
#include "student_roster.h"

#include "tutor_workspace.h"

#include <QSet>

#include <array>

namespace kalinor {

namespace {

// Holds the six filters in chip order; studentFilters returns a copy of this sequence.
constexpr std::array<StudentFilter, 6> allFilters {StudentFilter::current,  StudentFilter::active,
                                                   StudentFilter::debt,     StudentFilter::paused,
                                                   StudentFilter::archived, StudentFilter::all};

} // namespace

QList<StudentFilter> studentFilters()
{
    return {allFilters.begin(), allFilters.end()};
}

QString studentFilterLabel(StudentFilter filter)
{
    switch (filter) {
    case StudentFilter::current:
        return QStringLiteral("Текущие");
    case StudentFilter::active:
        return QStringLiteral("Активные");
    case StudentFilter::debt:
        return QStringLiteral("Долг");
    case StudentFilter::paused:
        return QStringLiteral("Пауза");
    case StudentFilter::archived:
        return QStringLiteral("Архив");
    case StudentFilter::all:
        break;
    }
    return QStringLiteral("Все");
}

bool studentPassesFilter(const Student &student, StudentFilter filter)
{
    // Active and paused look at the status only, so a student with the archived flag set and
    // status active passes active but fails current and debt. Debt needs a balance strictly below
    // 0, so a balance of exactly 0 is not debt.
    switch (filter) {
    case StudentFilter::current:
        return !student.isArchived();
    case StudentFilter::active:
        return student.status == StudentStatus::active;
    case StudentFilter::debt:
        return !student.isArchived() && student.balance < 0;
    case StudentFilter::paused:
        return student.status == StudentStatus::paused;
    case StudentFilter::archived:
        return student.isArchived();
    case StudentFilter::all:
        break;
    }
    return true;
}

bool studentMatchesQuery(const Student &student, const QString &query)
{
    // Only trims and lower-cases, unlike normalizeSearchText: inner runs of spaces stay, and "ё"
    // does not match "е".
    const QString needle = query.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    // One text holding the needle as a substring is enough, so "ан" matches the full name "Иван
    // Петров".
    for (const QString &text : {student.fullName(), student.subject, student.contact,
                                student.guardianFullName(), student.contactPersonPhone}) {
        if (text.toLower().contains(needle))
            return true;
    }
    return false;
}

QList<Student> filterStudents(const QList<Student> &students, const QString &query,
                              StudentFilter filter)
{
    QList<Student> kept;
    for (const Student &student : students) {
        if (studentPassesFilter(student, filter) && studentMatchesQuery(student, query))
            kept.append(student);
    }
    return kept;
}

QString studentServiceNames(const TutorWorkspace &workspace, const Student &student)
{
    // The ids go into a set first and the catalogue is walked after. Each service is then listed
    // once, in catalogue order, even when it is linked twice, and links to ids absent from the
    // catalogue add nothing.
    QSet<QString> taken;
    for (const StudentService &link : workspace.studentServices()) {
        if (link.studentId == student.id)
            taken.insert(link.serviceId);
    }
    if (taken.isEmpty())
        return {};
    QStringList names;
    for (const TeachingService &service : workspace.services()) {
        if (taken.contains(service.id))
            names.append(service.name);
    }
    return names.join(QStringLiteral(", "));
}

QString studentSubtitle(const Student &student)
{
    QStringList parts;
    for (const QString &text : {student.subject.trimmed(), student.contact.trimmed()}) {
        if (!text.isEmpty())
            parts.append(text);
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace kalinor

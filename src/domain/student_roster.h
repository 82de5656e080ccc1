#pragma once

#include "tutor_models.h"

#include <QList>
#include <QString>

namespace kalinor {

class TutorWorkspace;

// The roster's filters, in the order of their chips.
enum class StudentFilter { current, active, debt, paused, archived, all };

// Every filter, in chip order.
QList<StudentFilter> studentFilters();
// "Текущие", "Активные", "Долг", "Пауза", "Архив", "Все".
QString studentFilterLabel(StudentFilter filter);

// Whether the filter keeps the student: current — not archived; active/paused — by the status
// only; debt — not archived with a balance below 0; archived — the flag or the status; all.
bool studentPassesFilter(const Student &student, StudentFilter filter);

// Whether the student matches the roster's search text: the text trimmed and in lower case must
// occur in the full name, the subject, the contact, the contact person's full name or phone
// (lower case; "ё" and "е" are different letters here). An empty text matches everyone.
bool studentMatchesQuery(const Student &student, const QString &query);

// The students (in their given order) that match the text and pass the filter.
QList<Student> filterStudents(const QList<Student> &students, const QString &query,
                              StudentFilter filter);

// The names of the catalogue services the student takes (catalogue order, archived ones
// included), joined with ", ".
QString studentServiceNames(const TutorWorkspace &workspace, const Student &student);

// Subject and contact, trimmed, the empty ones dropped, joined with " · ".
QString studentSubtitle(const Student &student);

} // namespace kalinor

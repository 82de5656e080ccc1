#pragma once

#include "drafts.h"
#include "tutor_models.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kalinor {

// Text as the student search compares it: trimmed, lower case, "ё" read as "е", runs of white
// space as one space.
QString normalizeSearchText(const QString &text);

// The students matching `query` (archived ones never), best first, at most 20: an exact full
// name, then full names starting with the query, then any word starting with it, then the rest;
// within a rank by full name. `extraTerms` adds texts to search per student id (service names).
QList<Student> searchStudents(const QString &query, const QHash<QString, QStringList> &extraTerms,
                              const QList<Student> &students);

// Last, first and middle name from a typed name: one word is the first name, two are first and
// last name, three or more are last name, first name and the rest as the middle name.
struct SplitName
{
    QString lastName;
    QString firstName;
    QString middleName;
};
SplitName splitName(const QString &text);

// A student entered from a lesson dialog; every text trimmed.
struct QuickStudentDraft
{
    QString lastName;
    QString firstName;
    QString middleName;
    QString contact;
    QString contactPersonName;
    QString contactPersonLastName;
    QString contactPersonFirstName;
    QString contactPersonMiddleName;
    QString contactPersonRole;
    QString contactPersonPhone;
    ContractParty contractParty = ContractParty::student;

    static QuickStudentDraft fromQuery(const QString &query);
    QString displayName() const;
    // The new student to store: named by `displayName`, no price, subject or note.
    StudentDraft studentDraft() const;
    // The stored student as a dialog shows it until the next snapshot: active, with `id`.
    Student student(const QString &id) const;

    friend bool operator==(const QuickStudentDraft &, const QuickStudentDraft &) = default;
};

} // namespace kalinor

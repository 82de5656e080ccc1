/*
 * Finds and ranks students for a typed query, and turns a typed name into the name parts of a new
 * student. The query and every searched text pass through normalizeSearchText before they are
 * compared. searchStudents ranks the matches, sorts them and keeps the first resultLimit.
 * splitName feeds QuickStudentDraft::fromQuery, and the draft's displayName names both the Student
 * shown at once and the StudentDraft to store.
 */
#include "student_search.h"

#include <algorithm>

namespace kalinor {

namespace {

constexpr qsizetype resultLimit = 20;

} // namespace

QString normalizeSearchText(const QString &text)
{
    QString normalized = text.simplified().toLower();
    normalized.replace(QChar(0x0451), QChar(0x0435)); // ё -> е
    return normalized;
}

QList<Student> searchStudents(const QString &query, const QHash<QString, QStringList> &extraTerms,
                              const QList<Student> &students)
{
    const QString q = normalizeSearchText(query);
    // A query that is blank after normalizing returns no students, not all of them.
    if (q.isEmpty())
        return {};
    struct Ranked
    {
        int rank;
        QString fullName;
        const Student *student;
    };
    QList<Ranked> matches;
    for (const Student &student : students) {
        if (student.isArchived())
            continue;
        QStringList texts {
            student.fullName(),         student.name,   student.contact, student.guardianFullName(),
            student.contactPersonPhone, student.subject};
        // Extra texts for the student's id go after the student's own fields, so texts.front() is
        // still the normalized full name.
        texts += extraTerms.value(student.id);
        for (QString &text : texts)
            text = normalizeSearchText(text);
        // The texts are joined with spaces, so a query can also match across the end of one text
        // and the start of the next.
        if (!texts.join(QLatin1Char(' ')).contains(q))
            continue;
        const QString fullName = texts.front();
        // Rank example for the query "ив": the full name "иванов иван" gets 1, and "петров иван"
        // gets 2 through the word "иван". For "ан", the name "иван петров" gets 3, because the
        // query is a substring that starts no word.
        int rank = 3;
        if (fullName == q) {
            rank = 0;
        } else if (fullName.startsWith(q)) {
            rank = 1;
        } else {
            for (const QString &text : std::as_const(texts)) {
                const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (std::any_of(words.cbegin(), words.cend(),
                                [&](const QString &word) { return word.startsWith(q); })) {
                    rank = 2;
                    break;
                }
            }
        }
        matches.append({rank, fullName, &student});
    }
    // Within a rank, ties break on the normalized full name compared as a QString. stable_sort
    // keeps the input order of equal names, and the limit is applied only after sorting.
    std::stable_sort(matches.begin(), matches.end(), [](const Ranked &a, const Ranked &b) {
        return a.rank != b.rank ? a.rank < b.rank : a.fullName < b.fullName;
    });
    QList<Student> result;
    for (qsizetype i = 0; i < matches.size() && i < resultLimit; ++i)
        result.append(*matches[i].student);
    return result;
}

SplitName splitName(const QString &text)
{
    const QStringList pieces = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Example: "Иван Петров" gives first name Иван and last name Петров. "Иванов Иван Иванович
    // Мл." gives last name Иванов, first name Иван and middle name "Иванович Мл.".
    switch (pieces.size()) {
    case 0:
        return {};
    case 1:
        return {{}, pieces[0], {}};
    case 2:
        return {pieces[1], pieces[0], {}};
    default:
        return {pieces[0], pieces[1], pieces.mid(2).join(QLatin1Char(' '))};
    }
}

QuickStudentDraft QuickStudentDraft::fromQuery(const QString &query)
{
    const SplitName parts = splitName(query);
    QuickStudentDraft draft;
    draft.lastName = parts.lastName;
    draft.firstName = parts.firstName;
    draft.middleName = parts.middleName;
    return draft;
}

QString QuickStudentDraft::displayName() const
{
    // The fallback is empty, so a draft whose three name parts are blank has an empty display
    // name.
    return fullNameOrFallback(lastName, firstName, middleName, QString());
}

Student QuickStudentDraft::student(const QString &id) const
{
    Student student;
    student.id = id;
    student.name = displayName();
    student.contact = contact;
    student.lastName = lastName;
    student.firstName = firstName;
    student.middleName = middleName;
    student.contactPersonName = contactPersonName;
    student.contactPersonLastName = contactPersonLastName;
    student.contactPersonFirstName = contactPersonFirstName;
    student.contactPersonMiddleName = contactPersonMiddleName;
    student.contactPersonRole = contactPersonRole;
    student.contactPersonPhone = contactPersonPhone;
    student.contractParty = contractParty;
    // Only the fields the draft holds are set; subject, note, price and balance keep the Student
    // defaults.
    student.status = StudentStatus::active;
    return student;
}

StudentDraft QuickStudentDraft::studentDraft() const
{
    StudentDraft student;
    student.name = displayName();
    student.lastName = lastName;
    student.firstName = firstName;
    student.middleName = middleName;
    student.contact = contact;
    student.defaultPrice = 0;
    student.contactPersonName = contactPersonName;
    student.contactPersonLastName = contactPersonLastName;
    student.contactPersonFirstName = contactPersonFirstName;
    student.contactPersonMiddleName = contactPersonMiddleName;
    student.contactPersonRole = contactPersonRole;
    student.contactPersonPhone = contactPersonPhone;
    student.contractParty = contractParty;
    return student;
}

} // namespace kalinor

/*
 * Builds display names from the name parts of students and contact persons, and normalizes service
 * names for comparison.
 */
#include "tutor_models.h"

namespace kalinor {

QString fullNameOrFallback(const QString &lastName, const QString &firstName,
                           const QString &middleName, const QString &fallback)
{
    QString joined;
    // Example: " Иванов ", "" and "Иван" give "Иванов Иван". The trimmed fallback comes back only
    // when all three parts are blank.
    for (const QString *part : {&lastName, &firstName, &middleName}) {
        const QString trimmed = part->trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += QLatin1Char(' ');
        joined += trimmed;
    }
    return joined.isEmpty() ? fallback.trimmed() : joined;
}

QString Student::fullName() const
{
    return fullNameOrFallback(lastName, firstName, middleName, name);
}

QString Student::guardianFullName() const
{
    return fullNameOrFallback(contactPersonLastName, contactPersonFirstName,
                              contactPersonMiddleName, contactPersonName);
}

QString Student::contractPartyFullName() const
{
    // Picks the contact person's name only when contractParty is contactPerson; any other party
    // gets the student's name.
    return contractParty == ContractParty::contactPerson ? guardianFullName() : fullName();
}

QString normalizeServiceName(const QString &name)
{
    return name.simplified().toLower();
}

} // namespace kalinor

#include "tutor_models.h"

#include <initializer_list>

namespace kalinor {

namespace {

QString joinedNameParts(std::initializer_list<const QString *> parts, const QString &fallback)
{
    QString joined;
    for (const QString *part : parts) {
        const QString trimmed = part->trimmed();
        if (trimmed.isEmpty())
            continue;
        if (!joined.isEmpty())
            joined += QLatin1Char(' ');
        joined += trimmed;
    }
    return joined.isEmpty() ? fallback.trimmed() : joined;
}

} // namespace

QString Student::fullName() const
{
    return joinedNameParts({&lastName, &firstName, &middleName}, name);
}

QString Student::guardianFullName() const
{
    return joinedNameParts(
        {&contactPersonLastName, &contactPersonFirstName, &contactPersonMiddleName},
        contactPersonName);
}

QString Student::contractPartyFullName() const
{
    return contractParty == ContractParty::contactPerson ? guardianFullName() : fullName();
}

QString normalizeServiceName(const QString &name)
{
    return name.simplified().toLower();
}

} // namespace kalinor

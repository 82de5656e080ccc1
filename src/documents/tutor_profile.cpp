/*
 * Maps the seven tutor details to settings keys through one table of member pointers, so listing
 * the keys, reading, writing and the emptiness test all walk the same fields in the same order.
 * Reading keeps stored values as they are, while writing trims them, so a value saved with
 * surrounding spaces comes back without them.
 */
#include "tutor_profile.h"

#include <array>

namespace kalinor {

namespace {

using Field = QString TutorProfile::*;

// Each field with its key, in the editor's order.
constexpr std::array<std::pair<const char *, Field>, 7> fields {{
    {"tutor_full_name", &TutorProfile::tutorFullName},
    {"tutor_status", &TutorProfile::tutorStatus},
    {"tutor_inn", &TutorProfile::tutorInn},
    {"tutor_phone", &TutorProfile::tutorPhone},
    {"tutor_email", &TutorProfile::tutorEmail},
    {"tutor_address", &TutorProfile::tutorAddress},
    {"tutor_payment_details", &TutorProfile::tutorPaymentDetails},
}};

} // namespace

const QList<QString> &TutorProfile::settingsKeys()
{
    // Built once on the first call from the table; every later call returns the same list.
    static const QList<QString> keys = [] {
        QList<QString> list;
        for (const auto &[key, field] : fields)
            list.append(QString::fromLatin1(key));
        return list;
    }();
    return keys;
}

TutorProfile TutorProfile::fromSettings(const QHash<QString, std::optional<QString>> &settings)
{
    return read(
        [&settings](const QString &key) { return settings.value(key, std::optional<QString>()); });
}

TutorProfile
TutorProfile::read(const std::function<std::optional<QString>(const QString &)> &setting)
{
    TutorProfile profile;
    for (const auto &[key, field] : fields)
        profile.*field = setting(QString::fromLatin1(key)).value_or(QString());
    return profile;
}

QList<std::pair<QString, QString>> TutorProfile::toSettings() const
{
    QList<std::pair<QString, QString>> settings;
    for (const auto &[key, field] : fields)
        settings.append({QString::fromLatin1(key), (this->*field).trimmed()});
    return settings;
}

bool TutorProfile::isEmpty() const
{
    for (const auto &entry : fields) {
        // A field holding only white space counts as empty, matching what toSettings would store
        // for it.
        if (!(this->*entry.second).trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace kalinor

#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace kalinor {

// The tutor's own details used in documents and messages. Each field is one row of the settings
// table; none is absent (an empty text when not given).
struct TutorProfile
{
    QString tutorFullName;
    QString tutorStatus;
    QString tutorInn;
    QString tutorPhone;
    QString tutorEmail;
    QString tutorAddress;
    QString tutorPaymentDetails;

    // The seven settings keys in the editor's order: tutor_full_name, tutor_status, tutor_inn,
    // tutor_phone, tutor_email, tutor_address, tutor_payment_details.
    static const QList<QString> &settingsKeys();

    // Reads the fields from settings values as stored (no trimming); a key that is missing or
    // absent gives an empty text.
    static TutorProfile fromSettings(const QHash<QString, std::optional<QString>> &settings);
    // Reads the seven keys afresh through `setting` (for example the controller's getAppSetting).
    static TutorProfile read(const std::function<std::optional<QString>(const QString &)> &setting);

    // The seven keys with the trimmed field values, in the order of settingsKeys().
    QList<std::pair<QString, QString>> toSettings() const;

    // True when every field is empty after trimming.
    bool isEmpty() const;

    friend bool operator==(const TutorProfile &, const TutorProfile &) = default;
};

} // namespace kalinor

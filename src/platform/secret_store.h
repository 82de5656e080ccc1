#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kalinor {

// The operating system's store of secrets (passwords), reached asynchronously. Every operation
// raises kalinor::Error with a Russian message when the store cannot be reached or refuses.
class SecretStore
{
public:
    virtual ~SecretStore() = default;

    // The secret stored under `key`, or none when there is no such entry.
    virtual QCoro::Task<std::optional<QString>> readSecret(QString key) = 0;
    // Stores `value` under `key`, replacing an earlier one.
    virtual QCoro::Task<> writeSecret(QString key, QString value) = 0;
    // Removes the entry; a missing entry is no error.
    virtual QCoro::Task<> deleteSecret(QString key) = 0;
};

} // namespace kalinor

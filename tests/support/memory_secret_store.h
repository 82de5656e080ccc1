#pragma once

// A credential store kept in memory, for tests whose subject is not the real store. It records
// how often it was written and can be told to refuse every operation.

#include "domain/errors.h"
#include "platform/secret_store.h"

#include <QMap>
#include <QString>

namespace kalinor::test {

class MemorySecretStore final : public SecretStore
{
public:
    QMap<QString, QString> entries;
    int writeCount = 0;
    int deleteCount = 0;
    // When set, every operation raises the error a locked or missing store would.
    bool refusing = false;

    QCoro::Task<std::optional<QString>> readSecret(QString key) override
    {
        failIfRefusing();
        const auto found = entries.constFind(key);
        if (found == entries.cend())
            co_return std::nullopt;
        co_return *found;
    }

    QCoro::Task<> writeSecret(QString key, QString value) override
    {
        failIfRefusing();
        ++writeCount;
        entries.insert(key, value);
        co_return;
    }

    QCoro::Task<> deleteSecret(QString key) override
    {
        failIfRefusing();
        ++deleteCount;
        entries.remove(key);
        co_return;
    }

private:
    void failIfRefusing() const
    {
        if (refusing)
            throw Error(QStringLiteral("Хранилище паролей недоступно"));
    }
};

} // namespace kalinor::test

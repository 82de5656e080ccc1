#pragma once

#include "platform/secret_store.h"

#include <QString>

#include <chrono>

namespace kalinor {

// Secrets kept in the operating system's credential store through QtKeychain: the Credential
// Manager on Windows, the Secret Service (gnome-keyring, KWallet) on Linux, the Keychain on
// macOS. Entries are filed under the service name given here and the caller's key. There is no
// plain-text fallback: without a credential store every operation fails. A store that waits for
// an unlock prompt nobody answers would hang forever, so each operation gives up after `timeout`.
class KeychainSecretStore final : public SecretStore
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout = std::chrono::seconds(10);

    explicit KeychainSecretStore(QString serviceName = QStringLiteral("Kalinor"),
                                 std::chrono::milliseconds timeout = defaultTimeout);

    const QString &serviceName() const { return m_serviceName; }

    QCoro::Task<std::optional<QString>> readSecret(QString key) override;
    QCoro::Task<> writeSecret(QString key, QString value) override;
    QCoro::Task<> deleteSecret(QString key) override;

private:
    QString m_serviceName;
    std::chrono::milliseconds m_timeout;
};

} // namespace kalinor

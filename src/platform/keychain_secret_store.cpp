#include "keychain_secret_store.h"

#include "domain/errors.h"

#include <QCoro/QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace kalinor {

namespace {

// Deletes a job that has finished. Its signal has been delivered, so nothing refers to it any
// more; deleteLater keeps it alive until control is back in the event loop.
struct LaterDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

using JobOwner = std::unique_ptr<QKeychain::Job, LaterDeleter>;

// Starts the job and waits for it to finish. Returns false when it did not finish in time; the
// backend may still hold such a job, so it is left to delete itself once it does finish.
QCoro::Task<bool> finishesInTime(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    // Listening starts here, before the job runs, so a job that fails at once is not missed.
    QCoro::Task<std::optional<QKeychain::Job *>> finished =
        qCoro(job, &QKeychain::Job::finished, timeout);
    job->start();
    const std::optional<QKeychain::Job *> result = co_await finished;
    if (!result) {
        job->setAutoDelete(true);
        co_return false;
    }
    co_return true;
}

QString reasonText(QKeychain::Error code)
{
    switch (code) {
    case QKeychain::AccessDeniedByUser:
        return QStringLiteral("доступ отклонён пользователем");
    case QKeychain::AccessDenied:
        return QStringLiteral("доступ запрещён");
    case QKeychain::NoBackendAvailable:
        return QStringLiteral("хранилище паролей недоступно");
    case QKeychain::NotImplemented:
        return QStringLiteral("хранилище паролей не поддерживается в этой системе");
    case QKeychain::CouldNotDeleteEntry:
        return QStringLiteral("запись не удалось удалить");
    case QKeychain::EntryNotFound:
        return QStringLiteral("запись не найдена");
    case QKeychain::NoError:
    case QKeychain::OtherError:
        break;
    }
    return QStringLiteral("хранилище паролей недоступно или вернуло ошибку");
}

// The error of a failed job: what was attempted, why, and the backend's own words. The secret
// is cut out of the backend's text should it ever appear there.
Error jobError(const QString &action, const QKeychain::Job &job, const QString &secret = {})
{
    QString message = action + QStringLiteral(": ") + reasonText(job.error());
    QString detail = job.errorString().trimmed();
    if (!secret.isEmpty())
        detail.replace(secret, QStringLiteral("***"));
    if (!detail.isEmpty())
        message += QStringLiteral(" (") + detail + QLatin1Char(')');
    return Error(message);
}

Error timeoutError(const QString &action)
{
    return Error(action
                 + QStringLiteral(": хранилище паролей не ответило вовремя. Возможно, оно "
                                  "заблокировано — разблокируйте его и повторите попытку."));
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString serviceName, std::chrono::milliseconds timeout)
    : m_serviceName(std::move(serviceName))
    , m_timeout(timeout)
{ }

QCoro::Task<std::optional<QString>> KeychainSecretStore::readSecret(QString key)
{
    const QString action = QStringLiteral("Не удалось прочитать пароль из хранилища паролей");
    auto *job = new QKeychain::ReadPasswordJob(m_serviceName);
    job->setKey(key);
    if (!co_await finishesInTime(job, m_timeout))
        throw timeoutError(action);
    const JobOwner owner(job);
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        throw jobError(action, *job);
    }
}

QCoro::Task<> KeychainSecretStore::writeSecret(QString key, QString value)
{
    const QString action = QStringLiteral("Не удалось сохранить пароль в хранилище паролей");
    auto *job = new QKeychain::WritePasswordJob(m_serviceName);
    job->setKey(key);
    job->setTextData(value);
    if (!co_await finishesInTime(job, m_timeout))
        throw timeoutError(action);
    const JobOwner owner(job);
    if (job->error() != QKeychain::NoError)
        throw jobError(action, *job, value);
}

QCoro::Task<> KeychainSecretStore::deleteSecret(QString key)
{
    const QString action = QStringLiteral("Не удалось удалить пароль из хранилища паролей");
    auto *job = new QKeychain::DeletePasswordJob(m_serviceName);
    job->setKey(key);
    if (!co_await finishesInTime(job, m_timeout))
        throw timeoutError(action);
    const JobOwner owner(job);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw jobError(action, *job);
}

} // namespace kalinor

#include "background_work.h"

#include "domain/errors.h"

#include <QMetaObject>
#include <QThread>

#include <QCoro/QCoroSignal>

#include <exception>
#include <memory>

namespace kalinor {

namespace {

// What the worker hands back: written only by the worker, read only after it finished.
struct Outcome
{
    QString result;
    std::exception_ptr error;
};

Error unexpectedFailure(const QString &detail)
{
    QString message = QStringLiteral("Не удалось подготовить файл из-за внутренней ошибки. "
                                     "Попробуйте ещё раз.");
    if (!detail.isEmpty())
        message += QStringLiteral(" Подробности: ") + detail;
    return Error(message);
}

} // namespace

QCoro::Task<QString> runInBackground(std::function<QString()> work)
{
    auto outcome = std::make_shared<Outcome>();
    QThread *thread = QThread::create([work = std::move(work), outcome] {
        try {
            outcome->result = work();
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    thread->setObjectName(QStringLiteral("kalinor-background-work"));
    // Started from the event loop, once the wait below listens: a quick worker cannot end unheard.
    QMetaObject::invokeMethod(
        thread, [thread] { thread->start(); }, Qt::QueuedConnection);
    co_await qCoro(thread, &QThread::finished);
    // The thread object lives on this thread; its run is over, so it can go now.
    thread->deleteLater();
    if (outcome->error) {
        try {
            std::rethrow_exception(outcome->error);
        } catch (const Error &) {
            throw;
        } catch (const std::exception &other) {
            throw unexpectedFailure(QString::fromLocal8Bit(other.what()));
        } catch (...) {
            throw unexpectedFailure({});
        }
    }
    co_return outcome->result;
}

} // namespace kalinor

#include "background_work.h"

#include "domain/errors.h"

#include <QMetaObject>
#include <QThread>

#include <QCoro/QCoroSignal>

#include <exception>
#include <memory>

namespace kalinor {

namespace {

Error unexpectedFailure(const QString &detail)
{
    QString message = QStringLiteral("Не удалось подготовить файл из-за внутренней ошибки. "
                                     "Попробуйте ещё раз.");
    if (!detail.isEmpty())
        message += QStringLiteral(" Подробности: ") + detail;
    return Error(message);
}

} // namespace

QCoro::Task<> doInBackground(std::function<void()> work)
{
    // Written only by the worker, read only after it finished.
    auto error = std::make_shared<std::exception_ptr>();
    QThread *thread = QThread::create([work = std::move(work), error] {
        try {
            work();
        } catch (...) {
            *error = std::current_exception();
        }
    });
    thread->setObjectName(QStringLiteral("kalinor-background-work"));
    // Started from the event loop, once the wait below listens: a quick worker cannot end unheard.
    QMetaObject::invokeMethod(
        thread, [thread] { thread->start(); }, Qt::QueuedConnection);
    co_await qCoro(thread, &QThread::finished);
    // The thread object lives on this thread; its run is over, so it can go now.
    thread->deleteLater();
    if (*error) {
        try {
            std::rethrow_exception(*error);
        } catch (const Error &) {
            throw;
        } catch (const std::exception &other) {
            throw unexpectedFailure(QString::fromLocal8Bit(other.what()));
        } catch (...) {
            throw unexpectedFailure({});
        }
    }
}

QCoro::Task<QString> runInBackground(std::function<QString()> work)
{
    QCoro::Task<QString> running = computeInBackground(std::move(work));
    co_return co_await std::move(running);
}

} // namespace kalinor

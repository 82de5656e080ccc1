#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kalinor {

// Runs `work` on a worker thread while the UI thread goes on; completes when it is done, or
// rethrows the kalinor::Error it raised (anything else becomes an Error with a Russian message).
// `work` must read only what no other thread changes meanwhile (an immutable snapshot, copies).
QCoro::Task<> doInBackground(std::function<void()> work);

// The same for work that yields a value, which the task completes with.
template<typename T> QCoro::Task<T> computeInBackground(std::function<T()> work)
{
    // Written only by the worker, read only after it finished. (Named locals: g++ 12 destroys a
    // temporary inside a co_await expression twice.)
    auto result = std::make_shared<std::optional<T>>();
    std::function<void()> job = [result, work = std::move(work)] {
        result->emplace(work());
    };
    QCoro::Task<> running = doInBackground(std::move(job));
    co_await std::move(running);
    co_return std::move(**result);
}

// A file built in the background: yields its path.
QCoro::Task<QString> runInBackground(std::function<QString()> work);

// What pages are given to produce a report or document file: the shell passes runInBackground.
using ReportRunner = std::function<QCoro::Task<QString>(std::function<QString()>)>;

} // namespace kalinor

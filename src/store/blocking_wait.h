#pragma once

#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace kalinor {

namespace detail {

template<typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, QEventLoop &loop, bool &finished,
                       std::exception_ptr &error, std::optional<T> &result)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    finished = true;
    loop.quit();
}

inline QCoro::Task<> runToEnd(QCoro::Task<> task, QEventLoop &loop, bool &finished,
                              std::exception_ptr &error)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    finished = true;
    loop.quit();
}

} // namespace detail

// Runs a coroutine to its end in a local event loop and hands back its result or rethrows its
// error. For programs without an event loop of their own (the command line) and for tests; the
// application awaits its coroutines instead.
template<typename T> T waitForTask(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool finished = false;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        detail::runToEnd(std::move(task), loop, finished, error);
        if (!finished)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        detail::runToEnd(std::move(task), loop, finished, error, result);
        if (!finished)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace kalinor

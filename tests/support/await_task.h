#pragma once

// Expectations on the errors that coroutines raise, for tests. The coroutine runs to its end in
// a local event loop through waitForTask (QCoro::waitFor would never return when the task
// raises).

#include "store/blocking_wait.h"

#include <QString>

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <utility>

namespace kalinor::test {

// Runs the task and returns the message of the error E it raises. Records a test failure and
// returns none when it raises nothing or another error.
template<typename E, typename T> std::optional<QString> messageOfRaised(QCoro::Task<T> task)
{
    try {
        waitForTask(std::move(task));
    } catch (const E &error) {
        return error.message();
    } catch (const std::exception &error) {
        ADD_FAILURE() << "another error was raised: " << error.what();
        return std::nullopt;
    }
    ADD_FAILURE() << "no error was raised";
    return std::nullopt;
}

} // namespace kalinor::test

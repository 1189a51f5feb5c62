#pragma once

#include "Foundation/LumoError.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// The outcome of a task that a test awaited: its value, or the exception it threw. QCoro::waitFor alone hangs
// when the task throws, so tests await through awaitOutcome().
template <typename T> struct Outcome {
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    std::optional<Value> value;
    std::exception_ptr error;

    bool succeeded() const { return value.has_value(); }
    QString errorText() const { return describeError(error); }

    // The thrown error as E, or null when it is not an E.
    template <typename E> std::optional<E> errorAs() const
    {
        if (!error) {
            return std::nullopt;
        }
        try {
            std::rethrow_exception(error);
        } catch (const E& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }
};

namespace detail {
template <typename T> QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.value = std::monostate{};
        } else {
            outcome.value = co_await std::move(task);
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}
} // namespace detail

template <typename T> Outcome<T> awaitOutcome(QCoro::Task<T> task)
{
    return QCoro::waitFor(detail::capture(std::move(task)));
}

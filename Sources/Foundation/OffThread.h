#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// The one off-thread runner: runs blocking work (file I/O, decoding, inference, connecting to the sound
// server) on Qt's thread pool, or on `pool` for work that must run in the order it was handed over, and lets
// a main-thread coroutine await it. The work's exception reaches the awaiting coroutine as it was thrown,
// whatever its type.
template <typename F>
[[nodiscard]] auto runOffThread(F work, QThreadPool* pool = QThreadPool::globalInstance())
    -> QCoro::Task<std::invoke_result_t<F&>>
{
    using T = std::invoke_result_t<F&>;
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
    struct Outcome {
        std::optional<Value> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> future = QtConcurrent::run(pool, [work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<T>) {
                work();
                outcome.value.emplace();
            } else {
                outcome.value.emplace(work());
            }
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    co_await future;
    Outcome outcome = future.result();
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    if constexpr (!std::is_void_v<T>) {
        co_return std::move(*outcome.value);
    }
}

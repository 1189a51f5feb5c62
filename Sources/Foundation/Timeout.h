#pragma once

#include "Foundation/CancellationToken.h"
#include "Foundation/Completion.h"
#include "Foundation/Detached.h"

#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

// Waits for `duration`; a cancelled token ends the wait early with CancellationError.
[[nodiscard]] QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, CancellationToken token = {});

// Races `operation` against a timer. Returns the operation's value when it finishes first, or none when the
// time-out won; the loser is cancelled through the token the operation receives. The operation's own failure
// is rethrown. A cancelled `outer` token cancels the operation and throws CancellationError at once.
// A timed-out operation is not awaited: it keeps running until it notices its token, and its result is
// dropped.
template <typename T>
[[nodiscard]] QCoro::Task<std::optional<T>>
raceWithTimeout(std::chrono::milliseconds limit, std::function<QCoro::Task<T>(CancellationToken)> operation,
                CancellationToken outer = {})
{
    static_assert(!std::is_void_v<T>, "wrap void operations so they return a value");
    const CancellationToken operationToken = outer.child();
    const Completion<std::optional<T>> latch;

    startDetached(
        [](std::function<QCoro::Task<T>(CancellationToken)> run, CancellationToken token,
           Completion<std::optional<T>> result) -> QCoro::Task<void> {
            try {
                result.resolve(std::optional<T>(co_await run(token)));
            } catch (...) {
                result.reject(std::current_exception());
            }
        }(std::move(operation), operationToken, latch),
        QStringLiteral("timed operation"));

    // Precise: Qt's default may fire up to 5 % early, and a limit must never end an operation before its
    // time.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [latch] { latch.resolve(std::nullopt); });
    timer.start(limit);

    std::optional<T> result;
    try {
        result = co_await latch.wait(outer);
    } catch (...) {
        operationToken.cancel();
        throw;
    }
    if (!result) {
        operationToken.cancel();
    }
    co_return result;
}

#pragma once

#include "Foundation/LumoError.h"
#include "Foundation/Timeout.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cmath>
#include <functional>

// An operation of a dictation that outlasted its limit. The text reaches only the diagnostics log.
class AppStateTimeoutError : public LumoError {
public:
    explicit AppStateTimeoutError(double seconds)
        : m_seconds(seconds)
    {
    }

    double seconds() const { return m_seconds; }
    // "Operation timed out after 60 seconds": the limit without decimals, rounded.
    QString description() const override;

private:
    double m_seconds;
};

// Runs `operation` against a limit of `seconds`: its value or its own error when it finishes first, otherwise
// AppStateTimeoutError. The loser is cancelled through the token the operation receives (a request is
// aborted, a child process killed), and whatever it finally produces is dropped. A limit of zero or less
// times out at once. A cancelled `token` cancels the operation too and throws CancellationError at once, even
// when the operation takes its time to notice.
template <typename T>
[[nodiscard]] QCoro::Task<T> withTimeout(double seconds,
                                         std::function<QCoro::Task<T>(CancellationToken)> operation,
                                         CancellationToken token = {})
{
    const auto limit = std::chrono::milliseconds(std::max<qint64>(0, std::llround(seconds * 1000)));
    std::optional<T> result = co_await raceWithTimeout<T>(limit, std::move(operation), std::move(token));
    if (!result) {
        throw AppStateTimeoutError(seconds);
    }
    co_return std::move(*result);
}

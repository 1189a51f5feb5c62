#pragma once

#include "Foundation/CancellationToken.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

// A once-only result that one main-thread coroutine awaits. resolve() and reject() may be called from any
// thread; the first call wins and later ones are ignored, which makes it the latch of every race here.
// The waiter is always resumed through the main event loop, never inside the caller of resolve().
template <typename T> class Completion {
public:
    Completion()
        : m_state(std::make_shared<State>())
    {
    }

    bool resolve(T value) const { return settle(std::move(value), nullptr); }
    bool reject(std::exception_ptr error) const { return settle(std::nullopt, std::move(error)); }

    bool isSettled() const
    {
        std::lock_guard lock(m_state->mutex);
        return m_state->settled;
    }

    // Awaits the result; a cancelled token rejects the completion with CancellationError.
    [[nodiscard]] QCoro::Task<T> wait(CancellationToken token = {}) const
    {
        return waitImpl(*this, std::move(token));
    }

private:
    struct State {
        std::mutex mutex;
        bool settled = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const
        {
            std::lock_guard lock(state->mutex);
            return state->settled;
        }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            std::lock_guard lock(state->mutex);
            if (state->settled) {
                return false;
            }
            state->waiter = handle;
            return true;
        }
        T await_resume()
        {
            std::lock_guard lock(state->mutex);
            if (state->error) {
                std::rethrow_exception(state->error);
            }
            return std::move(*state->value);
        }
    };

    static QCoro::Task<T> waitImpl(Completion self, CancellationToken token)
    {
        auto subscription = token.onCancel(QCoreApplication::instance(), [self] {
            self.reject(std::make_exception_ptr(CancellationError()));
        });
        Awaiter awaiter{self.m_state};
        co_return co_await awaiter;
    }

    bool settle(std::optional<T> value, std::exception_ptr error) const
    {
        std::coroutine_handle<> waiter;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->settled) {
                return false;
            }
            m_state->settled = true;
            m_state->value = std::move(value);
            m_state->error = std::move(error);
            waiter = std::exchange(m_state->waiter, {});
        }
        if (waiter) {
            // `keep` holds the result until the waiter has resumed and read it, whatever happens to the
            // completion's other copies meanwhile.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiter, keep = m_state] { waiter.resume(); },
                Qt::QueuedConnection);
        }
        return true;
    }

    std::shared_ptr<State> m_state;
};

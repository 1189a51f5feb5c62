#include "Foundation/AsyncMutex.h"

struct AsyncMutex::Lock::State {
    bool held = false;
    std::deque<Completion<bool>> waiters;
};

AsyncMutex::Lock::Lock(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

AsyncMutex::Lock& AsyncMutex::Lock::operator=(Lock&& other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
    }
    return *this;
}

AsyncMutex::Lock::~Lock()
{
    release();
}

void AsyncMutex::Lock::release()
{
    const std::shared_ptr<State> state = std::exchange(m_state, nullptr);
    if (!state) {
        return;
    }
    if (state->waiters.empty()) {
        state->held = false;
        return;
    }
    // The lock passes straight to the next waiter, so nobody arriving meanwhile can overtake it.
    const Completion<bool> next = state->waiters.front();
    state->waiters.pop_front();
    next.resolve(true);
}

AsyncMutex::AsyncMutex()
    : m_state(std::make_shared<Lock::State>())
{
}

QCoro::Task<AsyncMutex::Lock> AsyncMutex::lock()
{
    const std::shared_ptr<Lock::State> state = m_state;
    if (!state->held) {
        state->held = true;
        co_return Lock(state);
    }
    const Completion<bool> turn;
    state->waiters.push_back(turn);
    co_await turn.wait();
    co_return Lock(state);
}

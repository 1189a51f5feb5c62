#pragma once

#include "Foundation/Completion.h"

#include <QCoro/QCoroTask>

#include <deque>
#include <memory>

// Lets main-thread coroutines take turns at something that spans several awaits (a read-modify-write of a
// file, an inference on the one loaded model): one holds the lock at a time, the others wait in arrival
// order. Waiting ignores cancellation on purpose: a cancelled waiter keeps its place and passes the lock on
// as soon as its turn comes, so the order of the others never changes. Main thread only.
class AsyncMutex {
public:
    class Lock {
    public:
        Lock(Lock&& other) noexcept = default;
        Lock& operator=(Lock&& other) noexcept;
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        ~Lock();

    private:
        friend class AsyncMutex;
        struct State;
        explicit Lock(std::shared_ptr<State> state);
        void release();
        std::shared_ptr<State> m_state;
    };

    AsyncMutex();

    // Waits for the turn; the returned Lock hands it to the next waiter when it is destroyed.
    [[nodiscard]] QCoro::Task<Lock> lock();

private:
    std::shared_ptr<Lock::State> m_state;
};

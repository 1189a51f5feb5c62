#include "Backends/OnDevice/TranscribeGate.h"

QCoro::Task<void> TranscribeGate::acquire()
{
    if (m_available) {
        m_available = false;
        co_return;
    }
    const Completion<bool> turn;
    m_waiters.push_back(turn);
    co_await turn.wait();
}

void TranscribeGate::release()
{
    if (m_waiters.empty()) {
        m_available = true;
        return;
    }
    const Completion<bool> next = m_waiters.front();
    m_waiters.pop_front();
    next.resolve(true);
}

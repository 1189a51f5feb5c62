#pragma once

#include "Foundation/Completion.h"

#include <QCoro/QCoroTask>

#include <deque>

// A first-come-first-served gate on the main thread: one holder at a time, the others wait in arrival order.
// Waiting ignores cancellation on purpose: a cancelled caller keeps its place and gives the gate on as soon as
// its turn comes, so the order of the others never changes.
class TranscribeGate {
public:
    [[nodiscard]] QCoro::Task<void> acquire();
    // Hands the gate straight to the longest waiter, or frees it.
    void release();

private:
    bool m_available = true;
    std::deque<Completion<bool>> m_waiters;
};

// Holds the gate for one scope.
class TranscribeGateHold {
public:
    explicit TranscribeGateHold(TranscribeGate& gate)
        : m_gate(gate)
    {
    }
    ~TranscribeGateHold() { m_gate.release(); }
    TranscribeGateHold(const TranscribeGateHold&) = delete;
    TranscribeGateHold& operator=(const TranscribeGateHold&) = delete;

private:
    TranscribeGate& m_gate;
};

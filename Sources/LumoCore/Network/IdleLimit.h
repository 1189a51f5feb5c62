#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>

// A limit on silence: it runs from the last time bytes moved, and calls `expired` once it has run out.
// Noting that bytes moved only takes the time, so it costs nothing per piece of a transfer; the timer, when
// it fires for a transfer that was busy meanwhile, waits for the rest.
class IdleLimit {
public:
    IdleLimit(std::chrono::milliseconds limit, std::function<void()> expired);
    IdleLimit(const IdleLimit&) = delete;
    IdleLimit& operator=(const IdleLimit&) = delete;

    void noteActivity() { m_sinceActivity.start(); }
    void stop() { m_timer.stop(); }

private:
    void check();

    std::chrono::milliseconds m_limit;
    std::function<void()> m_expired;
    QElapsedTimer m_sinceActivity;
    QTimer m_timer;
};

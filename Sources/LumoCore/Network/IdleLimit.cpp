#include "Network/IdleLimit.h"

IdleLimit::IdleLimit(std::chrono::milliseconds limit, std::function<void()> expired)
    : m_limit(limit)
    , m_expired(std::move(expired))
{
    // Precise: Qt's default may fire a limit up to 5 % early.
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { check(); });
    m_sinceActivity.start();
    m_timer.start(m_limit);
}

void IdleLimit::check()
{
    const std::chrono::milliseconds quiet(m_sinceActivity.elapsed());
    if (quiet >= m_limit) {
        m_expired();
        return;
    }
    m_timer.start(m_limit - quiet);
}

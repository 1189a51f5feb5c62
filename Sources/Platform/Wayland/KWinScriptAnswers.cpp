#include "Platform/Wayland/KWinScriptAnswers.h"

#include <QDBusMessage>

#include <chrono>

void KWinScriptAnswers::expect(const QString& token, const QString& sender)
{
    const std::lock_guard lock(m_mutex);
    m_token = token;
    m_sender = sender;
    m_answer.reset();
}

std::optional<QString> KWinScriptAnswers::wait(int limitMs)
{
    std::unique_lock lock(m_mutex);
    m_arrived.wait_for(lock, std::chrono::milliseconds(limitMs), [this] { return m_answer.has_value(); });
    std::optional<QString> answer = std::move(m_answer);
    m_answer.reset();
    m_token.clear();
    return answer;
}

void KWinScriptAnswers::watch(const QString& token, const QString& sender)
{
    const std::lock_guard lock(m_mutex);
    m_watchToken = token;
    m_watchSender = sender;
    m_report.reset();
}

std::optional<QString> KWinScriptAnswers::latestReport() const
{
    const std::lock_guard lock(m_mutex);
    return m_report;
}

bool KWinScriptAnswers::waitForReport(int limitMs)
{
    std::unique_lock lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(limitMs),
                              [this] { return m_report.has_value(); });
}

void KWinScriptAnswers::answer(const QString& token, const QString& text)
{
    const QString sender = message().service();
    {
        const std::lock_guard lock(m_mutex);
        // Messages from one sender arrive in the order it sent them: the last report is the focus now.
        if (!m_watchSender.isEmpty() && token == m_watchToken && sender == m_watchSender) {
            m_report = text;
            m_arrived.notify_all();
            return;
        }
        if (m_token.isEmpty() || token != m_token || sender != m_sender || m_answer) {
            return;
        }
        m_answer = text;
    }
    m_arrived.notify_all();
}

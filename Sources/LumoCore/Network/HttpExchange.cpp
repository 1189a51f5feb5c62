#include "Network/HttpExchange.h"

#include "Network/HttpSession.h"

#include <QCoreApplication>

#include <algorithm>

HttpExchange::HttpExchange(HttpSession& session, const HttpRequest& request, QDeadlineTimer deadline,
                           const CancellationToken& token)
    : m_transfer(request, session)
{
    m_transfer.onIdle = [this] { abortFor(AbortReason::timedOut); };
    if (!deadline.isForever()) {
        m_whole.emplace();
        m_whole->setTimerType(Qt::PreciseTimer);
        m_whole->setSingleShot(true);
        QObject::connect(&*m_whole, &QTimer::timeout, [this] { abortFor(AbortReason::timedOut); });
        m_whole->start(std::max<qint64>(0, deadline.remainingTime()));
    }
    m_cancelled = token.onCancel(QCoreApplication::instance(), [this] { abortFor(AbortReason::cancelled); });
    session.start(m_transfer);
}

void HttpExchange::abortFor(AbortReason why)
{
    if (m_reason == AbortReason::none && m_transfer.isRunning()) {
        m_reason = why;
        m_transfer.stop();
    }
}

HttpResponse HttpExchange::takeResponse()
{
    switch (m_reason) {
    case AbortReason::cancelled:
        throw CancellationError();
    case AbortReason::timedOut:
        throw TransportError(TransportError::Kind::timedOut);
    case AbortReason::none:
        break;
    }
    return m_transfer.takeResponse();
}

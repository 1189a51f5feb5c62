#include "Intelligence/ChatClient.h"

ChatClientError ChatClientError::httpError(int status, QString body)
{
    return ChatClientError(Kind::httpError, status, std::move(body));
}

QString ChatClientError::description() const
{
    switch (m_kind) {
    case Kind::httpError:
        return QStringLiteral("Chat completion HTTP %1: ").arg(m_status) + m_body;
    case Kind::invalidResponse:
        return QStringLiteral("Chat completion: non-HTTP response");
    case Kind::emptyCompletion:
        return QStringLiteral("Chat completion returned no text");
    case Kind::truncated:
        return QStringLiteral("Chat completion truncated at max output tokens");
    }
    Q_UNREACHABLE();
    return {};
}

QString ChatClientError::redactedDescription() const
{
    if (m_kind != Kind::httpError) {
        return description();
    }
    return QStringLiteral("Chat completion HTTP %1: <%2 bytes redacted>")
        .arg(m_status)
        .arg(m_body.toUtf8().size());
}

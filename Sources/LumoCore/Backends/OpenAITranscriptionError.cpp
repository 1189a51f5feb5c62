#include "Backends/OpenAITranscriptionError.h"

OpenAITranscriptionError::OpenAITranscriptionError(Kind kind, std::optional<int> status, QString text,
                                                   std::optional<QString> detail)
    : m_kind(kind)
    , m_status(status)
    , m_text(std::move(text))
    , m_detail(std::move(detail))
{
}

OpenAITranscriptionError OpenAITranscriptionError::httpError(int status, QString body)
{
    return OpenAITranscriptionError(Kind::httpError, status, std::move(body), std::nullopt);
}

OpenAITranscriptionError OpenAITranscriptionError::unsupportedAudio(QString reason)
{
    return OpenAITranscriptionError(Kind::unsupportedAudio, std::nullopt, std::move(reason), std::nullopt);
}

OpenAITranscriptionError OpenAITranscriptionError::realtimeServerError(QString type, QString message)
{
    return OpenAITranscriptionError(Kind::realtimeServerError, std::nullopt, std::move(type),
                                    std::move(message));
}

OpenAITranscriptionError
OpenAITranscriptionError::realtimeConnectionRejected(QString modelID, std::optional<int> status,
                                                     std::optional<QString> closeReason)
{
    return OpenAITranscriptionError(Kind::realtimeConnectionRejected, status, std::move(modelID),
                                    std::move(closeReason));
}

OpenAITranscriptionError OpenAITranscriptionError::invalidResponse()
{
    return OpenAITranscriptionError(Kind::invalidResponse, std::nullopt, {}, std::nullopt);
}

OpenAITranscriptionError OpenAITranscriptionError::encodingFailed()
{
    return OpenAITranscriptionError(Kind::encodingFailed, std::nullopt, {}, std::nullopt);
}

QString OpenAITranscriptionError::description() const
{
    switch (m_kind) {
    case Kind::httpError:
        return QStringLiteral("OpenAI transcription HTTP %1: ").arg(m_status.value_or(0)) + m_text;
    case Kind::unsupportedAudio:
        return QStringLiteral("OpenAI transcription cannot process this audio: ") + m_text;
    case Kind::realtimeServerError:
        return QStringLiteral("OpenAI realtime transcription [") + m_text + QStringLiteral("]: ") +
               m_detail.value_or(QString());
    case Kind::realtimeConnectionRejected: {
        const QString statusText =
            m_status ? QStringLiteral("HTTP %1").arg(*m_status)
                     : QStringLiteral("socket closed during upgrade (no HTTP status surfaced)");
        const QString reasonText = m_detail ? QStringLiteral(" \u2014 ") + *m_detail : QString();
        return QStringLiteral("OpenAI rejected the realtime WebSocket for model '") + m_text +
               QStringLiteral("' (") + statusText + QLatin1Char(')') + reasonText +
               QStringLiteral(
                   ". The batch OpenAI transcription backends are unaffected; a rejected upgrade usually "
                   "means this realtime model isn't enabled for your account/project.");
    }
    case Kind::invalidResponse:
        return QStringLiteral("OpenAI transcription: non-HTTP response");
    case Kind::encodingFailed:
        return QStringLiteral("OpenAI realtime transcription failed to encode an outgoing event");
    }
    return {};
}

#include "Backends/GroqWhisperError.h"

GroqWhisperError::GroqWhisperError(Kind kind, int status, QString text)
    : m_kind(kind)
    , m_status(status)
    , m_text(std::move(text))
{
}

GroqWhisperError GroqWhisperError::httpError(int status, QString body)
{
    return GroqWhisperError(Kind::httpError, status, std::move(body));
}

GroqWhisperError GroqWhisperError::unsupportedAudio(QString reason)
{
    return GroqWhisperError(Kind::unsupportedAudio, 0, std::move(reason));
}

GroqWhisperError GroqWhisperError::invalidResponse()
{
    return GroqWhisperError(Kind::invalidResponse, 0, {});
}

QString GroqWhisperError::description() const
{
    switch (m_kind) {
    case Kind::httpError:
        return QStringLiteral("Groq Whisper HTTP %1: ").arg(m_status) + m_text;
    case Kind::unsupportedAudio:
        return QStringLiteral("Groq Whisper cannot transcribe this audio: ") + m_text;
    case Kind::invalidResponse:
        return QStringLiteral("Groq Whisper: non-HTTP response");
    }
    return {};
}

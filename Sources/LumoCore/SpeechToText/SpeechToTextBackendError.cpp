#include "SpeechToText/SpeechToTextBackendError.h"

SpeechToTextBackendError::SpeechToTextBackendError(QString backendID, QString reason)
    : m_backendID(std::move(backendID))
    , m_reason(std::move(reason))
{
}

SpeechToTextBackendError SpeechToTextBackendError::unsupportedAudio(QString backendID, QString reason)
{
    return SpeechToTextBackendError(std::move(backendID), std::move(reason));
}

QString SpeechToTextBackendError::description() const
{
    return QStringLiteral("Speech-to-text backend '") + m_backendID +
           QStringLiteral("' does not support this audio request: ") + m_reason;
}

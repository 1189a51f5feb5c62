#include "Flow/DictationTranscriptionFailure.h"

#include "AnswerTooLargeError.h"
#include "Network/TransportError.h"

namespace {
bool isAnswerTooLarge(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AnswerTooLargeError&) {
        return true;
    } catch (...) {
        return false;
    }
}

std::optional<TransportError> transportError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TransportError& transport) {
        return transport;
    } catch (...) {
        return std::nullopt;
    }
}

bool isTransportError(const std::exception_ptr& error, TransportError::Kind kind)
{
    const std::optional<TransportError> transport = transportError(error);
    return transport && transport->kind() == kind;
}
} // namespace

DictationTranscriptionFailure::DictationTranscriptionFailure(std::exception_ptr underlying,
                                                             std::optional<QString> recoveredAudioPath)
    : m_underlying(std::move(underlying))
    , m_recoveredAudioPath(std::move(recoveredAudioPath))
{
}

QString DictationTranscriptionFailure::description() const
{
    QString text = genericMessage();
    if (m_underlying && isAnswerTooLarge(m_underlying)) {
        text = tooLargeMessage();
    } else if (m_underlying && isTransportError(m_underlying, TransportError::Kind::badServerResponse)) {
        text = malformedAnswerMessage();
    } else if (m_underlying && isTransportError(m_underlying, TransportError::Kind::secureConnectionFailed)) {
        // A refused certificate or a broken TLS handshake, said with its reason: trying again does not help,
        // and the reason (an unknown authority, another host's name) is what the user or an administrator
        // acts on.
        text = transportError(m_underlying)->description();
    } else if (const std::optional<APIFailureReason> reason = APIFailureReason::reason(m_underlying)) {
        text = specificMessage(*reason).value_or(text);
    }
    if (m_recoveredAudioPath) {
        text += QLatin1Char(' ') + keptRecordingMessage();
    }
    return text;
}

std::optional<QString> DictationTranscriptionFailure::specificMessage(const APIFailureReason& reason)
{
    switch (reason.kind) {
    case APIFailureReason::Kind::invalidKey:
        //: Dictation error: provider returned 401, the key is wrong/revoked
        return tr("Your API key was rejected. Check it under Settings › Engine.");
    case APIFailureReason::Kind::insufficientQuota:
        //: Dictation error: provider returned 429 insufficient_quota — no money on the account
        return tr("Your account is out of credit. Add billing with your provider, then try again.");
    case APIFailureReason::Kind::rateLimited:
        //: Dictation error: provider rate limit
        return tr("Too many requests right now. Wait a moment and try again.");
    case APIFailureReason::Kind::noAccess:
        //: Dictation error: 403/404, account lacks access to the model
        return tr("Your account can't use this engine's model. Pick another engine under Settings › Engine.");
    case APIFailureReason::Kind::network:
        //: Dictation error: offline/network failure
        return tr("No connection to the transcription service. Check your internet and try again.");
    case APIFailureReason::Kind::server:
        //: Dictation error: provider 5xx outage
        return tr("The transcription service had a problem. Try again in a moment.");
    case APIFailureReason::Kind::other:
        return std::nullopt;
    }
    return std::nullopt;
}

QString DictationTranscriptionFailure::tooLargeMessage()
{
    //: Error shown when the transcription service sent far more text than any dictation holds
    return tr("The transcription was too large to use, so nothing was pasted.");
}

QString DictationTranscriptionFailure::malformedAnswerMessage()
{
    //: Error shown when the transcription service answered with something that is not a readable answer
    return tr("The transcription service's answer was malformed or too large. Try again in a moment.");
}

QString DictationTranscriptionFailure::genericMessage()
{
    //: Error shown when transcription fails for a reason the user cannot act on
    return tr("Transcription failed. Please try again.");
}

QString DictationTranscriptionFailure::keptRecordingMessage()
{
    //: Added to a transcription error when the recording was saved; the Diagnostics window logs its path
    return tr("Your recording was kept: the Diagnostics window shows where.");
}

#include "Flow/DictationTranscriptionFailure.h"

#include "AnswerTooLargeError.h"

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
} // namespace

DictationTranscriptionFailure::DictationTranscriptionFailure(std::exception_ptr underlying,
                                                             std::optional<QString> recoveredAudioPath)
    : m_underlying(std::move(underlying))
    , m_recoveredAudioPath(std::move(recoveredAudioPath))
{
}

QString DictationTranscriptionFailure::description() const
{
    if (m_underlying && isAnswerTooLarge(m_underlying)) {
        return tooLargeMessage(m_recoveredAudioPath.has_value());
    }
    if (const std::optional<APIFailureReason> reason = APIFailureReason::reason(m_underlying)) {
        if (const std::optional<QString> text = specificMessage(*reason)) {
            return *text;
        }
    }
    return genericMessage(m_recoveredAudioPath.has_value());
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

QString DictationTranscriptionFailure::tooLargeMessage(bool recoverable)
{
    if (recoverable) {
        //: Error shown when the transcription service sent far more text than any dictation holds
        return tr(
            "The transcription was too large to use, so nothing was pasted. Your audio was kept and can "
            "be recovered.");
    }
    //: Error shown when the transcription service sent far more text than any dictation holds
    return tr("The transcription was too large to use, so nothing was pasted.");
}

QString DictationTranscriptionFailure::genericMessage(bool recoverable)
{
    if (recoverable) {
        //: Error shown when transcription fails but the recording was saved
        return tr("Transcription failed, but your audio was kept and can be recovered. Please try again.");
    }
    //: Error shown when transcription fails and no audio could be recovered
    return tr("Transcription failed. Please try again.");
}

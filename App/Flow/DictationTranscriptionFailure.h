#pragma once

#include "Foundation/LumoError.h"
#include "SpeechToText/APIFailureReason.h"

#include <QCoreApplication>
#include <QString>

#include <exception>
#include <optional>

// A dictation whose transcription failed (the engine's error or the time-out). The description is what the
// user reads: the cause when the provider's failure is one the user can act on, that the answer was too large
// to use or could not be read, otherwise a general text; and when the recording was kept, that it was and
// where to look for it (the Diagnostics window, which logs its path; the path itself stays out of the text).
class DictationTranscriptionFailure : public LumoError {
    Q_DECLARE_TR_FUNCTIONS(DictationTranscriptionFailure)
public:
    DictationTranscriptionFailure(std::exception_ptr underlying, std::optional<QString> recoveredAudioPath);

    const std::exception_ptr& underlying() const { return m_underlying; }
    const std::optional<QString>& recoveredAudioPath() const { return m_recoveredAudioPath; }
    QString description() const override;

    // The text for a classified failure; none for `other`.
    static std::optional<QString> specificMessage(const APIFailureReason& reason);
    static QString genericMessage();
    static QString keptRecordingMessage();
    // The text for an answer over AnswerLimits: a fault or a hostile service, never a real dictation.
    static QString tooLargeMessage();
    // The text for an answer that is not readable HTTP (TransportError::badServerResponse).
    static QString malformedAnswerMessage();

private:
    std::exception_ptr m_underlying;
    std::optional<QString> m_recoveredAudioPath;
};

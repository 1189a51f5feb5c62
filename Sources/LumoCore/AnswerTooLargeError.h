#pragma once

#include "Foundation/LumoError.h"

// Something read from a provider or a model was larger than Lumo accepts (AnswerLimits). Reading stopped
// there: the request was aborted, the socket closed or the child process killed, and nothing of it was used.
class AnswerTooLargeError : public LumoError {
public:
    enum class Kind {
        httpBody,         // the body of an HTTP answer
        webSocketMessage, // one message on a WebSocket
        processOutput,    // standard output or standard error of a child process
        transcript,       // the text of a transcription, in UTF-16 code units
        completion,       // a language model's answer, in UTF-16 code units
    };

    // `limit` is in bytes, or in code units for the two texts.
    AnswerTooLargeError(Kind kind, qint64 limit);

    // Throws transcript when `text` is longer than AnswerLimits::textLength.
    static void checkTranscript(const QString& text);

    Kind kind() const { return m_kind; }
    qint64 limit() const { return m_limit; }
    QString description() const override;

private:
    Kind m_kind;
    qint64 m_limit;
};

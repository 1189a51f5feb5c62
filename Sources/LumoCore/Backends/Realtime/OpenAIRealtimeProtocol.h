#pragma once

#include "SpeechToText/MicrophoneProfile.h"
#include "SpeechToText/TranscriptionLatency.h"

#include <QByteArray>
#include <QUrl>

#include <optional>

// The client side of one realtime transcription socket: its address, the three messages the client sends and
// the server events it reads.
namespace OpenAIRealtimeProtocol {
QUrl requestURL(const QUrl& baseURL);

// The session configuration: 24 kHz PCM input, the model, optional language and delay, noise reduction,
// and turn detection explicitly off (null).
QByteArray sessionUpdateData(const QString& modelID, const std::optional<QString>& language,
                             MicrophoneProfile microphoneProfile, TranscriptionLatency latency);
// An append of 24 kHz 16-bit PCM, Base64-encoded.
QByteArray audioAppendData(const QByteArray& pcm24k);
QByteArray commitData();

struct IncomingEvent {
    QString type;
    std::optional<QString> delta;
    std::optional<QString> transcript;
    bool hasError = false;
    std::optional<QString> errorType;
    std::optional<QString> errorMessage;

    // Throws JsonError for a frame that is not an object with a string "type", or has a key of another type.
    static IncomingEvent decode(const QByteArray& frame);
};
} // namespace OpenAIRealtimeProtocol

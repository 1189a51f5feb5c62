#pragma once

#include "Foundation/PcmChunkChannel.h"

#include <QUrl>

#include <memory>
#include <variant>

// The audio of one request: an existing file, or a finite read-once stream of 16-bit signed little-endian
// mono PCM chunks at `sampleRate` Hz. A component that needs the audio twice splits the stream before handing
// it on.
class SpeechToTextAudio {
public:
    struct File {
        QUrl url;
    };
    struct Pcm16Stream {
        std::shared_ptr<PcmChunkChannel> stream;
        qint64 sampleRate = 16000;
    };

    static SpeechToTextAudio file(QUrl url) { return SpeechToTextAudio(File{std::move(url)}); }
    static SpeechToTextAudio pcm16Stream(std::shared_ptr<PcmChunkChannel> stream, qint64 sampleRate)
    {
        return SpeechToTextAudio(Pcm16Stream{std::move(stream), sampleRate});
    }

    const File* asFile() const { return std::get_if<File>(&m_value); }
    const Pcm16Stream* asPcm16Stream() const { return std::get_if<Pcm16Stream>(&m_value); }

private:
    explicit SpeechToTextAudio(std::variant<File, Pcm16Stream> value)
        : m_value(std::move(value))
    {
    }
    std::variant<File, Pcm16Stream> m_value;
};

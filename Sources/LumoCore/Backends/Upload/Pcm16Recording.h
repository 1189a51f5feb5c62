#pragma once

#include "Foundation/CancellationToken.h"
#include "Foundation/PcmChunkChannel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>

// A finished microphone stream held as the chunks it arrived in (never joined into one block): an upload
// writes them straight into its body behind a WAV header, so the samples are copied once and the recording
// never touches the disk.
struct Pcm16Recording {
    QList<QByteArray> chunks;
    qint64 bytes = 0;
    qint64 sampleRate = 0;

    // Reads the stream to its end, taking every chunk it has at once.
    [[nodiscard]] static QCoro::Task<Pcm16Recording> drain(std::shared_ptr<PcmChunkChannel> stream,
                                                           qint64 sampleRate, CancellationToken token = {});

    bool isEmpty() const { return bytes == 0; }
    double durationSeconds() const;
    // The size of the recording as a WAV file (PCM16WAV's layout).
    qint64 wavSize() const;
    // Writes the WAV file's bytes (header, then the samples) to `destination`, which holds wavSize() bytes,
    // letting go of each chunk once it is written. Throws FileError (named after `name`) when the audio
    // does not fit the layout.
    void moveWavTo(char* destination, const QString& name);
};

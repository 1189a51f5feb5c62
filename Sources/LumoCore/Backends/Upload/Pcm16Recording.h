#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A finished microphone stream held as the chunks it arrived in (never joined into one block): an upload
// writes them straight into its body behind a WAV header, so the samples are copied once and the recording
// never touches the disk.
struct Pcm16Recording {
    QList<QByteArray> chunks;
    qint64 bytes = 0;
    qint64 sampleRate = 0;

    // The recording made of a stream's chunks, as read to its end.
    static Pcm16Recording of(QList<QByteArray> chunks, qint64 sampleRate);

    bool isEmpty() const { return bytes == 0; }
    double durationSeconds() const;
    // The size of the recording as a WAV file (PCM16WAV's layout).
    qint64 wavSize() const;
    // Writes the WAV file's bytes (header, then the samples) to `destination`, which holds wavSize() bytes,
    // letting go of each chunk once it is written. Throws FileError (named after `name`) when the audio
    // does not fit the layout.
    void moveWavTo(char* destination, const QString& name);
};

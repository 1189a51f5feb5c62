#pragma once

#include "Foundation/CancellationToken.h"
#include "Foundation/PcmChunkChannel.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

// A WAV file that exists for one call: named prefix + upper-case UUID + ".wav" in the private temporary
// folder, and removed when the object goes, whichever way the call ends (a failed removal is ignored).
class TemporaryAudioFile {
public:
    // Writes `samples` as a 16-bit mono WAV file; throws FileError when that fails (nothing is left behind).
    static TemporaryAudioFile write(const QString& prefix, const QByteArray& samples, qint64 sampleRate);

    TemporaryAudioFile(TemporaryAudioFile&& other) noexcept;
    TemporaryAudioFile& operator=(TemporaryAudioFile&& other) noexcept;
    TemporaryAudioFile(const TemporaryAudioFile&) = delete;
    TemporaryAudioFile& operator=(const TemporaryAudioFile&) = delete;
    ~TemporaryAudioFile();

    const QString& path() const { return m_path; }
    QUrl url() const { return QUrl::fromLocalFile(m_path); }

private:
    explicit TemporaryAudioFile(QString path);
    QString m_path;
};

// A drained stream, ready to upload or hand to a model.
struct MaterializedAudio {
    TemporaryAudioFile file;
    double durationSeconds = 0;
};

// Reads `stream` to its end and writes the bytes as a temporary WAV file at `sampleRate`. Returns none when
// the stream delivered no bytes (no file is made); each engine reports that with its own error.
[[nodiscard]] QCoro::Task<std::optional<MaterializedAudio>>
materializePCM16WAV(std::shared_ptr<PcmChunkChannel> stream, qint64 sampleRate, QString prefix,
                    CancellationToken token = {});

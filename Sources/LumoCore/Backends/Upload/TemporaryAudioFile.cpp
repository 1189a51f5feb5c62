#include "Backends/Upload/TemporaryAudioFile.h"

#include "Backends/Upload/PCM16WAV.h"
#include "Foundation/UuidText.h"
#include "Platform/PrivateTempFolder.h"

#include <QFile>

TemporaryAudioFile TemporaryAudioFile::write(const QString& prefix, const QByteArray& samples,
                                             qint64 sampleRate)
{
    const QString name = prefix + UuidText::write(QUuid::createUuid()) + QStringLiteral(".wav");
    const QString path = PrivateTempFolder::filePath(name);
    PCM16WAV::write(samples, sampleRate, path);
    return TemporaryAudioFile(path);
}

TemporaryAudioFile::TemporaryAudioFile(QString path)
    : m_path(std::move(path))
{
}

TemporaryAudioFile::TemporaryAudioFile(TemporaryAudioFile&& other) noexcept
    : m_path(std::exchange(other.m_path, {}))
{
}

TemporaryAudioFile& TemporaryAudioFile::operator=(TemporaryAudioFile&& other) noexcept
{
    if (this != &other) {
        if (!m_path.isEmpty()) {
            QFile::remove(m_path);
        }
        m_path = std::exchange(other.m_path, {});
    }
    return *this;
}

TemporaryAudioFile::~TemporaryAudioFile()
{
    if (!m_path.isEmpty()) {
        QFile::remove(m_path);
    }
}

QCoro::Task<std::optional<MaterializedAudio>> materializePCM16WAV(std::shared_ptr<PcmChunkChannel> stream,
                                                                  qint64 sampleRate, QString prefix,
                                                                  CancellationToken token)
{
    QByteArray samples = co_await stream->readAll(token);
    if (samples.isEmpty()) {
        co_return std::nullopt;
    }
    const double durationSeconds = static_cast<double>(samples.size() / 2) / static_cast<double>(sampleRate);
    TemporaryAudioFile file = TemporaryAudioFile::write(prefix, samples, sampleRate);
    co_return MaterializedAudio{std::move(file), durationSeconds};
}

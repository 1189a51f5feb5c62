#include "AudioRecorder.h"

#include "Foundation/LinuxWording.h"
#include "Platform/MicrophoneCapture.h"

#include <QtEndian>

#include <cmath>

AudioRecorderError::AudioRecorderError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
}

QString AudioRecorderError::description() const
{
    switch (m_kind) {
    case Kind::engineStartFailed:
        return LinuxWording::audioCaptureStartFailed() + m_detail;
    }
    return {};
}

static_assert(AudioRecorder::sampleRate == MicrophoneCapture::sampleRate);

AudioRecorder::AudioRecorder() = default;

AudioRecorder::~AudioRecorder()
{
    // The capture's callbacks point at this object: they must be over before it goes.
    stop();
}

std::shared_ptr<PcmChunkChannel> AudioRecorder::start(std::function<void(double)> onLevel)
{
    auto channel = PcmChunkChannel::create(chunkBytes);
    {
        std::lock_guard lock(m_stateLock);
        m_continuation = channel;
        m_onLevel = std::move(onLevel);
        m_droppedBufferCount = 0;
    }
    m_levelSquares = 0;
    m_levelBytes = 0;
    m_levelReported = false;
    MicrophoneCapture::Handlers handlers;
    handlers.onBuffer = [this](const char* data, std::size_t bytes) { handleBuffer(data, bytes); };
    handlers.onSourceEvent = [this](MicrophoneCapture::SourceEvent event, const QString& source) {
        switch (event) {
        case MicrophoneCapture::SourceEvent::moved:
            diagnosticLog(
                QStringLiteral("AudioRecorder input moved to source %1; capture continues.").arg(source));
            break;
        case MicrophoneCapture::SourceEvent::suspended:
            diagnosticLog(
                QStringLiteral("AudioRecorder input source %1 suspended; audio pauses until it resumes.")
                    .arg(source));
            break;
        case MicrophoneCapture::SourceEvent::resumed:
            diagnosticLog(QStringLiteral("AudioRecorder input source %1 resumed.").arg(source));
            break;
        }
    };
    handlers.onFailure = [this](const QString& reason) { handleCaptureFailure(reason); };
    try {
        m_capture = std::make_unique<MicrophoneCapture>(std::move(handlers));
    } catch (const MicrophoneCaptureError& error) {
        finishContinuation();
        throw AudioRecorderError(AudioRecorderError::Kind::engineStartFailed, error.description());
    }
    return channel;
}

void AudioRecorder::stop()
{
    if (m_capture) {
        m_capture->stop();
    }
    finishContinuation();
}

// Capture is over: the reader gets the chunks pushed so far, then the end. The channel is finished outside
// the lock.
void AudioRecorder::finishContinuation()
{
    std::shared_ptr<PcmChunkChannel> continuation;
    {
        std::lock_guard lock(m_stateLock);
        continuation = std::exchange(m_continuation, nullptr);
        m_onLevel = nullptr;
    }
    if (continuation) {
        continuation->finish();
    }
}

void AudioRecorder::handleBuffer(const char* data, std::size_t bytes)
{
    std::shared_ptr<PcmChunkChannel> continuation;
    std::function<void(double)> onLevel;
    {
        std::lock_guard lock(m_stateLock);
        continuation = m_continuation;
        onLevel = m_onLevel;
    }
    if (!continuation) {
        return;
    }
    // The server marks audio it lost (an overrun) as a buffer without data.
    if (!data) {
        dropBuffer(QStringLiteral("no int16 channel data"));
        return;
    }
    const std::optional<double> level = measureLevel(data, bytes);
    if (onLevel && level) {
        onLevel(*level);
    }
    continuation->push(QByteArray(data, static_cast<qsizetype>(bytes)));
}

std::optional<double> AudioRecorder::measureLevel(const char* data, std::size_t bytes)
{
    for (std::size_t offset = 0; offset + 1 < bytes; offset += 2) {
        const double sample = qFromLittleEndian<qint16>(data + offset) / 32767.0;
        m_levelSquares += sample * sample;
    }
    m_levelBytes += qint64(bytes / 2 * 2);
    if (m_levelBytes == 0 || (m_levelReported && m_levelBytes < chunkBytes)) {
        return std::nullopt;
    }
    const double level = std::sqrt(m_levelSquares / double(m_levelBytes / 2));
    m_levelSquares = 0;
    m_levelBytes = 0;
    m_levelReported = true;
    return level;
}

void AudioRecorder::dropBuffer(const QString& reason)
{
    qint64 count = 0;
    {
        std::lock_guard lock(m_stateLock);
        count = ++m_droppedBufferCount;
    }
    diagnosticLog(QStringLiteral("AudioRecorder dropped input buffer (%1); total dropped this session=%2.")
                      .arg(reason)
                      .arg(count));
    if (onBufferDropped) {
        onBufferDropped(count);
    }
}

// The source went away with nothing to move to, or the server ended the stream. The channel is finished at
// once so that nobody waits for audio that will never come; what was recorded stays readable.
void AudioRecorder::handleCaptureFailure(const QString& reason)
{
    finishContinuation();
    diagnosticLog(
        QStringLiteral("AudioRecorder capture ended by the sound server (%1); the recording keeps the audio "
                       "gathered so far.")
            .arg(reason));
}

double AudioRecorder::pcm16RMSLevel(const QByteArray& data)
{
    const qsizetype count = data.size() / 2;
    if (count == 0) {
        return 0;
    }
    double sum = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double sample = qFromLittleEndian<qint16>(data.constData() + 2 * i) / 32767.0;
        sum += sample * sample;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

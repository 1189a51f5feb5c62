#include "Backends/WhisperKitBackend.h"

#include "AudioReader.h"
#include "Backends/OnDevice/WhisperKitEngine.h"
#include "Backends/OnDevice/WhisperModelStore.h"
#include "Foundation/Graphemes.h"
#include "Foundation/LinuxWording.h"
#include "SpeechToText/SpeechToTextBackendError.h"

#include <QElapsedTimer>

namespace {
const QString whisperKitID = QStringLiteral("local-whisperkit");
constexpr qint64 whisperKitBackendSampleRate = 16000;

struct WhisperKitAudio {
    std::vector<float> samples;
    double durationSeconds = 0;
};

std::vector<float> samplesFromPcm16(const QByteArray& pcm)
{
    std::vector<float> samples(size_t(pcm.size() / 2));
    const auto* bytes = reinterpret_cast<const uchar*>(pcm.constData());
    for (size_t i = 0; i < samples.size(); ++i) {
        const auto value = qint16(quint16(bytes[2 * i]) | quint16(bytes[2 * i + 1]) << 8);
        samples[i] = float(value) / 32768.0f;
    }
    return samples;
}

QCoro::Task<WhisperKitAudio> whisperKitBackendPrepareAudio(SpeechToTextAudio audio, CancellationToken token)
{
    if (const auto* file = audio.asFile()) {
        // A file the caller holds is decoded and resampled as it is; its length is not reported.
        const QByteArray pcm =
            co_await AudioReader::readPCM16(file->url, double(whisperKitBackendSampleRate));
        co_return WhisperKitAudio{samplesFromPcm16(pcm), 0};
    }
    const auto* stream = audio.asPcm16Stream();
    if (stream->sampleRate != whisperKitBackendSampleRate) {
        throw SpeechToTextBackendError::unsupportedAudio(
            whisperKitID, QStringLiteral("WhisperKit expects PCM s16le mono at 16000 Hz; received %1 Hz.")
                              .arg(stream->sampleRate));
    }
    const QByteArray pcm = co_await stream->stream->readAll(token);
    if (pcm.isEmpty()) {
        throw SpeechToTextBackendError::unsupportedAudio(whisperKitID,
                                                         QStringLiteral("recorded audio is empty"));
    }
    WhisperKitAudio prepared;
    prepared.samples = samplesFromPcm16(pcm);
    prepared.durationSeconds = double(pcm.size() / 2) / double(whisperKitBackendSampleRate);
    co_return prepared;
}

std::optional<QString> languageHint(const std::optional<QString>& code)
{
    if (!code || code->isEmpty()) {
        return std::nullopt;
    }
    return code->left(2).toLower();
}

QCoro::Task<TranscriptionResult> transcribeWith(std::shared_ptr<WhisperKitEngine> engine, QString model,
                                                QString displayName, DiagnosticSink log,
                                                SpeechToTextRequest request, CancellationToken token)
{
    QElapsedTimer clock;
    clock.start();
    WhisperKitAudio audio = co_await whisperKitBackendPrepareAudio(request.audio, token);
    const std::optional<QString> hint = languageHint(request.languageCode);
    const QString starting = QStringLiteral("WhisperKit starting. model=%1, language=%2, downloadBase=%3")
                                 .arg(model, hint.value_or(QStringLiteral("auto")), engine->downloadBase());
    log(starting);
    const WhisperKitTranscription transcription =
        co_await engine->transcribe(std::move(audio.samples), hint, log, token);
    const QString completed = QStringLiteral("WhisperKit completed. textLength=%1, elapsed=%2s")
                                  .arg(Graphemes::count(transcription.text))
                                  .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 2);
    log(completed);

    TranscriptionResult result;
    result.text = transcription.text;
    result.detectedLanguage = transcription.detectedLanguage;
    result.audioDurationSeconds = audio.durationSeconds;
    result.elapsedSeconds = double(clock.nsecsElapsed()) / 1e9;
    result.backend = displayName;
    co_return result;
}
} // namespace

WhisperKitBackend::WhisperKitBackend(QString model, DiagnosticSink diagnosticLog)
    : m_model(std::move(model))
    , m_engine(std::make_shared<WhisperKitEngine>(m_model, WhisperModelCatalog::file(m_model),
                                                  WhisperModelStore::downloadBasePath(), 0))
    , m_diagnosticLog(std::move(diagnosticLog))
{
}

WhisperKitBackend::WhisperKitBackend(WhisperModelFile file, QString downloadBase,
                                     DiagnosticSink diagnosticLog, int threads)
    : m_model(file.modelID)
    , m_engine(std::make_shared<WhisperKitEngine>(m_model, std::move(file), std::move(downloadBase), threads))
    , m_diagnosticLog(std::move(diagnosticLog))
{
}

QString WhisperKitBackend::id() const
{
    return whisperKitID;
}

QString WhisperKitBackend::displayName() const
{
    return QStringLiteral("Local ") + LinuxWording::whisperEngineName() +
           QStringLiteral(" (%1)").arg(m_model);
}

QString WhisperKitBackend::shortName() const
{
    return LinuxWording::whisperEngineName();
}

SpeechToTextBackendCapabilities WhisperKitBackend::capabilities() const
{
    return {.supportsFileTranscription = true,
            .supportsStreamingTranscription = false,
            .supportsLanguageHints = true,
            .supportsTimestamps = true,
            .runsLocally = true,
            .requiresNetwork = false,
            .requiredCredentialKeys = {},
            .supportedSampleRates = {whisperKitBackendSampleRate}};
}

QCoro::Task<TranscriptionResult> WhisperKitBackend::transcribe(SpeechToTextRequest request,
                                                               CancellationToken token) const
{
    return transcribeWith(m_engine, m_model, displayName(), m_diagnosticLog, std::move(request),
                          std::move(token));
}

QCoro::Task<void> WhisperKitBackend::prewarm(CancellationToken token) const
{
    return m_engine->prewarm(m_diagnosticLog, std::move(token));
}

QString WhisperKitBackend::defaultModel()
{
    return WhisperModelCatalog::defaultModel();
}

QStringList WhisperKitBackend::availableModelIDs()
{
    return WhisperModelCatalog::availableModelIDs();
}

QUrl WhisperKitBackend::downloadBaseURL()
{
    return QUrl::fromLocalFile(WhisperModelStore::downloadBasePath());
}

bool WhisperKitBackend::isModelDownloaded(const QString& model)
{
    const auto file = WhisperModelCatalog::file(model);
    return file && WhisperModelStore::isInstalled(WhisperModelStore::downloadBasePath(), *file);
}

std::shared_ptr<ModelDownloadProgress> WhisperKitBackend::downloadModel(const QString& model)
{
    const auto file = WhisperModelCatalog::file(model);
    if (!file) {
        return WhisperModelDownloads::failed(
            std::make_exception_ptr(WhisperModelDownloadError::unknownModel(model)));
    }
    return WhisperModelDownloads::start(*file, WhisperModelStore::downloadBasePath(),
                                        WhisperModelCatalog::hubBaseUrl());
}

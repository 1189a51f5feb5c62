#include "Backends/LocalZiziveBackend.h"

#include "AnswerTooLargeError.h"
#include "Backends/Upload/TemporaryAudioFile.h"
#include "Backends/Zizive/ZiziveRunnerScript.h"
#include "Foundation/Graphemes.h"
#include "Foundation/Json.h"
#include "Process/Subprocess.h"

#include <QElapsedTimer>

namespace {
constexpr qint64 localZiziveBackendSampleRate = 16000;

struct RunnerResponse {
    QString text;
    double elapsedSeconds = 0;
    QString device;
    QString dtype;
    QByteArray rawJSON;
};

struct ZiziveAudio {
    QString path;
    double durationSeconds = 0;
    std::optional<TemporaryAudioFile> temporary; // removed when the call ends
};

QCoro::Task<ZiziveAudio> localZiziveBackendPrepareAudio(SpeechToTextAudio audio, CancellationToken token)
{
    if (const auto* file = audio.asFile()) {
        co_return ZiziveAudio{file->url.toLocalFile(), 0, std::nullopt};
    }
    const auto* stream = audio.asPcm16Stream();
    if (stream->sampleRate != localZiziveBackendSampleRate) {
        throw LocalZiziveBackendError::unsupportedAudio(
            QStringLiteral("expected PCM16 mono at 16000 Hz, got %1 Hz").arg(stream->sampleRate));
    }
    std::optional<MaterializedAudio> materialized = co_await materializePCM16WAV(
        stream->stream, localZiziveBackendSampleRate, QStringLiteral("lumo-hviske-"), token);
    if (!materialized) {
        throw LocalZiziveBackendError::unsupportedAudio(QStringLiteral("recorded audio is empty"));
    }
    const QString path = materialized->file.path();
    co_return ZiziveAudio{path, materialized->durationSeconds, std::move(materialized->file)};
}

RunnerResponse decodeReply(const QString& standardOutput)
{
    const QStringList lines = standardOutput.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty()) {
        throw LocalZiziveBackendError::invalidRunnerOutput(standardOutput);
    }
    RunnerResponse reply;
    reply.rawJSON = lines.constLast().toUtf8();
    try {
        const QJsonObject object = Json::parseObject(reply.rawJSON);
        reply.text = Json::string(object, QStringLiteral("text"));
        reply.elapsedSeconds = Json::number(object, QStringLiteral("elapsed_seconds"));
        reply.device = Json::string(object, QStringLiteral("device"));
        reply.dtype = Json::string(object, QStringLiteral("dtype"));
    } catch (const JsonError&) {
        throw LocalZiziveBackendError::invalidRunnerOutput(standardOutput);
    }
    AnswerTooLargeError::checkTranscript(reply.text);
    return reply;
}

QCoro::Task<RunnerResponse> runPythonJSON(QUrl pythonURL, QUrl hfHomeURL, QStringList arguments,
                                          QString stdinText, CancellationToken token)
{
    // UTF-8 on the pipe whatever the user's locale, or a Danish transcript dies in the runner's print().
    const QMap<QString, QString> environment{
        {QStringLiteral("HF_HOME"), hfHomeURL.toLocalFile()},
        {QStringLiteral("PYTORCH_ENABLE_MPS_FALLBACK"), QStringLiteral("1")},
        {QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8")},
    };
    const RunResult run = co_await runSubprocess(pythonURL.toLocalFile(), std::move(arguments), environment,
                                                 std::nullopt, std::move(stdinText), std::move(token));
    if (run.exitCode != 0) {
        throw LocalZiziveBackendError::processFailed(run.exitCode,
                                                     run.stderr.isEmpty() ? run.stdout : run.stderr);
    }
    co_return decodeReply(run.stdout);
}

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

QCoro::Task<TranscriptionResult> transcribeWith(std::optional<QUrl> preferredPython,
                                                std::optional<QUrl> preferredHome, DiagnosticSink log,
                                                QString displayName, SpeechToTextRequest request,
                                                CancellationToken token)
{
    QElapsedTimer clock;
    clock.start();
    ZiziveAudio audio = co_await localZiziveBackendPrepareAudio(request.audio, token);
    const QUrl python = LocalZiziveRuntime::resolvePythonURL(preferredPython);
    const QUrl hfHome = LocalZiziveRuntime::resolveHFHomeURL(preferredHome, python);
    const QString language =
        request.languageCode == QStringLiteral("en") ? QStringLiteral("en") : QStringLiteral("da");
    const QString starting =
        QStringLiteral("Local Zizive starting. python=%1, hfHome=%2, language=%3, "
                       "audioDuration=%4s")
            .arg(python.toLocalFile(), hfHome.toLocalFile(), language, twoDecimals(audio.durationSeconds));
    log(starting);

    const QStringList arguments{QStringLiteral("-"), audio.path, language};
    const RunnerResponse reply =
        co_await runPythonJSON(python, hfHome, arguments, ziziveRunnerScript(), token);
    const QString completed = QStringLiteral("Local Zizive completed. textLength=%1, device=%2, dtype=%3, "
                                             "elapsed=%4s")
                                  .arg(QString::number(Graphemes::count(reply.text)), reply.device,
                                       reply.dtype, twoDecimals(reply.elapsedSeconds));
    log(completed);

    TranscriptionResult result;
    result.text = reply.text;
    result.detectedLanguage = language;
    result.audioDurationSeconds = audio.durationSeconds;
    result.elapsedSeconds = double(clock.nsecsElapsed()) / 1e9;
    result.backend = displayName;
    result.rawJSON = reply.rawJSON;
    co_return result;
}
} // namespace

LocalZiziveBackend::LocalZiziveBackend(std::optional<QUrl> pythonURL, std::optional<QUrl> hfHomeURL,
                                       DiagnosticSink diagnosticLog)
    : m_pythonURL(std::move(pythonURL))
    , m_hfHomeURL(std::move(hfHomeURL))
    , m_diagnosticLog(std::move(diagnosticLog))
{
}

QString LocalZiziveBackend::id() const
{
    return QStringLiteral("local-hviske-v5.3");
}

QString LocalZiziveBackend::displayName() const
{
    return QStringLiteral("Local Zizive v5.3");
}

QString LocalZiziveBackend::shortName() const
{
    return QStringLiteral("Zizive");
}

SpeechToTextBackendCapabilities LocalZiziveBackend::capabilities() const
{
    return {.supportsFileTranscription = true,
            .supportsStreamingTranscription = false,
            .supportsLanguageHints = true,
            .supportsTimestamps = false,
            .runsLocally = true,
            .requiresNetwork = false,
            .requiredCredentialKeys = {},
            .supportedSampleRates = {localZiziveBackendSampleRate}};
}

QCoro::Task<TranscriptionResult> LocalZiziveBackend::transcribe(SpeechToTextRequest request,
                                                                CancellationToken token) const
{
    return transcribeWith(m_pythonURL, m_hfHomeURL, m_diagnosticLog, displayName(), std::move(request),
                          std::move(token));
}

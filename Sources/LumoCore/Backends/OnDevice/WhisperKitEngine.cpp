#include "Backends/OnDevice/WhisperKitEngine.h"

#include "Backends/OnDevice/WhisperContext.h"
#include "Backends/OnDevice/WhisperModelDownloader.h"
#include "Backends/OnDevice/WhisperModelStore.h"
#include "Foundation/Detached.h"
#include "Foundation/LinuxWording.h"
#include "Foundation/OffThread.h"

#include <QCoreApplication>
#include <QDir>

namespace {
// 0.3 s at 16 kHz.
constexpr size_t prewarmSamples = 4800;
} // namespace

WhisperKitEngine::WhisperKitEngine(QString model, std::optional<WhisperModelFile> file, QString downloadBase,
                                   int threads)
    : m_model(std::move(model))
    , m_file(std::move(file))
    , m_downloadBase(std::move(downloadBase))
    , m_threads(threads)
{
}

QCoro::Task<std::shared_ptr<const WhisperContext>> WhisperKitEngine::loadedPipe(DiagnosticSink log,
                                                                                CancellationToken token)
{
    if (m_pipe) {
        const std::shared_ptr<const WhisperContext> pipe = m_pipe;
        co_return pipe;
    }
    const Completion<std::shared_ptr<const WhisperContext>> loaded;
    m_loadWaiters.push_back(loaded);
    if (!m_loading) {
        m_loading = true;
        startDetached(load(std::move(log)), QStringLiteral("on-device model load"));
    }
    co_return co_await loaded.wait(std::move(token));
}

// The one load in flight: every caller that finds no model waits for it, so a warm-up and a dictation that
// start together read the model once. A failure reaches every waiter and caches nothing, so the next call
// tries again.
QCoro::Task<void> WhisperKitEngine::load(DiagnosticSink log)
{
    // Keeps the engine alive until every waiter has heard how the load ended, even if all backends went.
    const auto self = shared_from_this();
    std::shared_ptr<const WhisperContext> pipe;
    std::exception_ptr failure;
    try {
        QDir().mkpath(m_downloadBase);
        const QString loading = LinuxWording::whisperLoadingModel(m_model);
        log(loading);
        pipe = co_await loadFromDisk();
        m_pipe = pipe;
        const QString ready = QStringLiteral("WhisperKit model ready.");
        log(ready);
    } catch (...) {
        failure = std::current_exception();
    }
    m_loading = false;
    const auto waiters = std::exchange(m_loadWaiters, {});
    for (const auto& waiter : waiters) {
        if (failure) {
            waiter.reject(failure);
        } else {
            waiter.resolve(pipe);
        }
    }
}

QCoro::Task<std::shared_ptr<const WhisperContext>> WhisperKitEngine::loadFromDisk()
{
    if (!m_file) {
        throw WhisperModelDownloadError::unknownModel(m_model);
    }
    const WhisperModelFile file = *m_file;
    // The download is the user's to start (about a gigabyte and a half); a dictation never starts it.
    if (!WhisperModelStore::isInstalled(m_downloadBase, file)) {
        throw WhisperModelDownloadError::notDownloaded(m_model);
    }
    const QString path = WhisperModelStore::modelFilePath(m_downloadBase, file);
    auto work = [path]() -> std::shared_ptr<const WhisperContext> { return WhisperContext::load(path); };
    co_return co_await runOffThread(std::move(work));
}

QCoro::Task<WhisperKitTranscription> WhisperKitEngine::transcribe(std::vector<float> samples,
                                                                  std::optional<QString> hint,
                                                                  DiagnosticSink log, CancellationToken token)
{
    // Keeps the engine, its model and its lock alive until this transcription ends.
    const auto self = shared_from_this();
    const std::shared_ptr<const WhisperContext> pipe = co_await loadedPipe(std::move(log), token);
    const AsyncMutex::Lock turn = co_await m_gate.lock();
    token.throwIfCancelled();

    // A hint the library does not know would be decoded as a wrong language token; detect instead.
    WhisperDecodingOptions options;
    options.threads = m_threads;
    if (hint && WhisperContext::isKnownLanguage(*hint)) {
        options.language = hint;
    }
    const auto abort = std::make_shared<std::atomic_bool>(false);
    const auto subscription = token.onCancel(QCoreApplication::instance(), [abort] { abort->store(true); });
    auto work = [pipe, samples = std::move(samples), options, abort] {
        return pipe->transcribe(samples, options, *abort);
    };
    const WhisperTranscript transcript = co_await runOffThread(std::move(work));
    m_didPredict = true;

    WhisperKitTranscription result;
    // Each segment's text already begins with the blank that parts it from the one before (and has none in
    // languages written without blanks), so the segments are put together as they are.
    result.text = transcript.segments.join(QString()).trimmed();
    result.detectedLanguage = transcript.segments.isEmpty() ? hint : transcript.language;
    co_return result;
}

QCoro::Task<void> WhisperKitEngine::prewarm(DiagnosticSink log, CancellationToken token)
{
    // Keeps the engine alive until the warm-up ends.
    const auto self = shared_from_this();
    if (m_pipe && m_didPredict) {
        co_return;
    }
    token.throwIfCancelled();
    const QString starting = LinuxWording::whisperPrewarmStarting();
    log(starting);
    std::vector<float> silence(prewarmSamples, 0.0f);
    const std::optional<QString> noHint;
    co_await transcribe(std::move(silence), noHint, log, token);
    const QString complete = QStringLiteral("WhisperKit prewarm complete.");
    log(complete);
}

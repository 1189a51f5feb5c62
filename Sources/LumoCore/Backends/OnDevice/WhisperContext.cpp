#include "Backends/OnDevice/WhisperContext.h"

#include "Foundation/CancellationToken.h"

#include <QLoggingCategory>
#include <QThread>

#include <whisper.h>

#include <mutex>

Q_LOGGING_CATEGORY(lcWhisper, "dk.tesk.lumo.whisper", QtWarningMsg)

namespace {
void forwardLibraryLog(ggml_log_level level, const char* text, void*)
{
    const bool warning = level == GGML_LOG_LEVEL_ERROR || level == GGML_LOG_LEVEL_WARN;
    if (!(warning ? lcWhisper().isWarningEnabled() : lcWhisper().isDebugEnabled())) {
        return;
    }
    const QString line = QString::fromUtf8(text).trimmed();
    if (line.isEmpty()) {
        return;
    }
    if (warning) {
        qCWarning(lcWhisper).noquote() << line;
    } else {
        qCDebug(lcWhisper).noquote() << line;
    }
}

void redirectLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] { whisper_log_set(forwardLibraryLog, nullptr); });
}

int threadCount(int requested)
{
    // whisper.cpp spins its threads at every graph step: more than four rarely helps and hurts a busy
    // machine.
    return requested > 0 ? requested : std::clamp(QThread::idealThreadCount(), 1, 4);
}

bool abortRequested(void* flag)
{
    return static_cast<const std::atomic_bool*>(flag)->load();
}

// The decoding settings, spelled out rather than left to the library's defaults, which change between
// releases.
whisper_full_params decodingParameters(int threads)
{
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.n_threads = threadCount(threads);
    params.translate = false;
    // Each dictation stands alone: nothing of the previous one conditions the next.
    params.no_context = true;
    params.initial_prompt = nullptr;
    params.prompt_tokens = nullptr;
    params.prompt_n_tokens = 0;
    params.no_timestamps = false;
    params.token_timestamps = false;
    params.single_segment = false;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.suppress_blank = false;
    params.suppress_nst = false;
    params.detect_language = false;
    // Temperature 0, then up to five fallbacks in steps of 0.2 when a window fails the thresholds below.
    params.temperature = 0.0f;
    params.temperature_inc = 0.2f;
    params.greedy.best_of = 1;
    params.entropy_thold = 2.4f;
    params.logprob_thold = -1.0f;
    params.no_speech_thold = 0.6f;
    params.vad = false;
    return params;
}
} // namespace

WhisperEngineError::WhisperEngineError(Kind kind, QString modelPath, int code)
    : m_kind(kind)
    , m_modelPath(std::move(modelPath))
    , m_code(code)
{
}

WhisperEngineError WhisperEngineError::loadFailed(QString modelPath)
{
    return WhisperEngineError(Kind::loadFailed, std::move(modelPath), 0);
}

WhisperEngineError WhisperEngineError::transcriptionFailed(int code)
{
    return WhisperEngineError(Kind::transcriptionFailed, {}, code);
}

QString WhisperEngineError::description() const
{
    switch (m_kind) {
    case Kind::loadFailed:
        return QStringLiteral("The on-device model at %1 could not be loaded.").arg(m_modelPath);
    case Kind::transcriptionFailed:
        return QStringLiteral("The on-device engine failed to transcribe (code %1).").arg(m_code);
    }
    return {};
}

WhisperContext::WhisperContext(whisper_context* context)
    : m_context(context)
{
}

WhisperContext::~WhisperContext()
{
    whisper_free(m_context);
}

std::unique_ptr<WhisperContext> WhisperContext::load(const QString& modelPath)
{
    redirectLibraryLog();
    whisper_context_params params = whisper_context_default_params();
    params.use_gpu = false;
    params.flash_attn = false;
    const QByteArray path = modelPath.toLocal8Bit();
    whisper_context* context = whisper_init_from_file_with_params(path.constData(), params);
    if (!context) {
        throw WhisperEngineError::loadFailed(modelPath);
    }
    return std::unique_ptr<WhisperContext>(new WhisperContext(context));
}

bool WhisperContext::isKnownLanguage(const QString& code)
{
    // Compared by hand: the library's own lookup logs an error for every code it does not know.
    const QByteArray text = code.toUtf8();
    for (int id = 0; id <= whisper_lang_max_id(); ++id) {
        if (const char* known = whisper_lang_str(id); known && text == known) {
            return true;
        }
    }
    return false;
}

WhisperTranscript WhisperContext::transcribe(const std::vector<float>& samples,
                                             const WhisperDecodingOptions& options,
                                             const std::atomic_bool& abort) const
{
    whisper_full_params params = decodingParameters(options.threads);
    const QByteArray language = options.language ? options.language->toUtf8() : QByteArrayLiteral("auto");
    params.language = language.constData();
    params.abort_callback = abortRequested;
    params.abort_callback_user_data = const_cast<std::atomic_bool*>(&abort);

    const int status = whisper_full(m_context, params, samples.data(), int(samples.size()));
    if (abort.load()) {
        throw CancellationError();
    }
    if (status != 0) {
        throw WhisperEngineError::transcriptionFailed(status);
    }
    WhisperTranscript transcript;
    const int segments = whisper_full_n_segments(m_context);
    for (int i = 0; i < segments; ++i) {
        transcript.segments.append(QString::fromUtf8(whisper_full_get_segment_text(m_context, i)));
    }
    if (const int id = whisper_full_lang_id(m_context); id >= 0) {
        if (const char* code = whisper_lang_str(id)) {
            transcript.language = QString::fromUtf8(code);
        }
    }
    return transcript;
}

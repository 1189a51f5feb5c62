#pragma once

#include "Foundation/LumoError.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

struct whisper_context;

// A failure inside whisper.cpp.
class WhisperEngineError : public LumoError {
public:
    enum class Kind { loadFailed, transcriptionFailed };
    static WhisperEngineError loadFailed(QString modelPath);
    static WhisperEngineError transcriptionFailed(int code);

    Kind kind() const { return m_kind; }
    QString description() const override;

private:
    WhisperEngineError(Kind kind, QString modelPath, int code);
    Kind m_kind;
    QString m_modelPath;
    int m_code;
};

struct WhisperDecodingOptions {
    std::optional<QString> language; // a language code; none detects the language
    int threads = 0;                 // 0: one per core, at most four
};

struct WhisperTranscript {
    QStringList segments;            // the text of each segment, as decoded (special tokens never included)
    std::optional<QString> language; // the language decoded with: the hint, or the one detected
};

// The one owner of a whisper.cpp context. Every call into the library goes through here: strings handed to it
// are owned for the length of the call, its log goes into our logging category, and a running transcription
// stops at the next graph evaluation once the abort flag is set. Calls block: run them on a worker thread,
// and never two transcriptions on one context at once.
class WhisperContext {
public:
    // Blocks while the model is read; throws WhisperEngineError.
    static std::unique_ptr<WhisperContext> load(const QString& modelPath);
    ~WhisperContext();
    WhisperContext(const WhisperContext&) = delete;
    WhisperContext& operator=(const WhisperContext&) = delete;

    // `samples` are mono floats at 16 kHz. Throws CancellationError when `abort` was set, WhisperEngineError
    // when the library fails.
    WhisperTranscript transcribe(const std::vector<float>& samples, const WhisperDecodingOptions& options,
                                 const std::atomic_bool& abort) const;

    static bool isKnownLanguage(const QString& code);

private:
    explicit WhisperContext(whisper_context* context);
    whisper_context* m_context;
};

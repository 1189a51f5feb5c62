#pragma once

#include "Backends/OnDevice/WhisperModelCatalog.h"
#include "Foundation/AsyncMutex.h"
#include "Foundation/CancellationToken.h"
#include "Foundation/Completion.h"
#include "Foundation/DiagnosticSink.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class WhisperContext;

struct WhisperKitTranscription {
    QString text;
    std::optional<QString> detectedLanguage;
};

// The holder that every copy of one WhisperKitBackend shares: the loaded model, the one load in flight that
// all callers wait for, whether a transcription has succeeded yet, and the gate. Main thread only; the
// library's blocking calls run on worker threads.
class WhisperKitEngine : public std::enable_shared_from_this<WhisperKitEngine> {
public:
    WhisperKitEngine(QString model, std::optional<WhisperModelFile> file, QString downloadBase, int threads);

    const QString& downloadBase() const { return m_downloadBase; }

    // `samples` are mono floats at 16 kHz; `hint` a two-letter language code or none for detection.
    [[nodiscard]] QCoro::Task<WhisperKitTranscription> transcribe(std::vector<float> samples,
                                                                  std::optional<QString> hint,
                                                                  DiagnosticSink log,
                                                                  CancellationToken token);
    [[nodiscard]] QCoro::Task<void> prewarm(DiagnosticSink log, CancellationToken token);

private:
    [[nodiscard]] QCoro::Task<std::shared_ptr<const WhisperContext>> loadedPipe(DiagnosticSink log,
                                                                                CancellationToken token);
    [[nodiscard]] QCoro::Task<void> load(DiagnosticSink log);
    [[nodiscard]] QCoro::Task<std::shared_ptr<const WhisperContext>> loadFromDisk();

    QString m_model;
    std::optional<WhisperModelFile> m_file;
    QString m_downloadBase;
    int m_threads;

    std::shared_ptr<const WhisperContext> m_pipe;
    bool m_didPredict = false;
    bool m_loading = false;
    std::vector<Completion<std::shared_ptr<const WhisperContext>>> m_loadWaiters;
    AsyncMutex m_gate;
};

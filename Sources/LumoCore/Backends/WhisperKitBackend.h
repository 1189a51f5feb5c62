#pragma once

#include "Backends/OnDevice/WhisperModelCatalog.h"
#include "Backends/OnDevice/WhisperModelDownloader.h"
#include "Foundation/DiagnosticSink.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <QUrl>

#include <memory>

class WhisperKitEngine;

// The on-device engine: whisper.cpp running a downloaded ggml model. Copies share one engine holder, so they
// share one loaded model, one load in flight and one first-come-first-served gate that lets one transcription
// (a warm-up included) run at a time. It never downloads its model (the user does, with downloadModel):
// without it, a transcription fails with WhisperModelDownloadError::notDownloaded.
class WhisperKitBackend : public SpeechToTextBackend {
public:
    explicit WhisperKitBackend(QString model, DiagnosticSink diagnosticLog = {});
    // A model file outside the catalog, already installed under `downloadBase` (tests and benchmarks use a
    // generated one); `threads` 0 means one per core, at most four.
    WhisperKitBackend(WhisperModelFile file, QString downloadBase, DiagnosticSink diagnosticLog = {},
                      int threads = 0);

    QString id() const override;
    QString displayName() const override;
    QString shortName() const override;
    SpeechToTextBackendCapabilities capabilities() const override;
    const QString& model() const { return m_model; }

    [[nodiscard]] QCoro::Task<TranscriptionResult> transcribe(SpeechToTextRequest request,
                                                              CancellationToken token = {}) const override;
    // Loads the model and, unless this engine has already transcribed, runs a short silence through it once.
    [[nodiscard]] QCoro::Task<void> prewarm(CancellationToken token = {}) const;

    // The model ids, the download folder, the presence test and the download (see WhisperModelStore).
    static QString defaultModel();
    static QStringList availableModelIDs();
    static QUrl downloadBaseURL();
    static bool isModelDownloaded(const QString& model);
    // Progress fractions of downloading `model`; main thread only.
    static std::shared_ptr<ModelDownloadProgress> downloadModel(const QString& model);

private:
    QString m_model;
    std::shared_ptr<WhisperKitEngine> m_engine;
    DiagnosticSink m_diagnosticLog;
};

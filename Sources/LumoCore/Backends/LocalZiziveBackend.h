#pragma once

#include "Backends/Zizive/LocalZiziveRuntime.h"
#include "Foundation/DiagnosticSink.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <QUrl>

#include <optional>

// Danish (and English) dictation with the Zizive model, run by a Python interpreter that the setup script
// installed. Each transcription starts one interpreter with the runner script on its standard input and reads
// the last line it prints; the engine itself opens no network connection and keeps no state.
class LocalZiziveBackend : public SpeechToTextBackend {
public:
    explicit LocalZiziveBackend(std::optional<QUrl> pythonURL = {}, std::optional<QUrl> hfHomeURL = {},
                                DiagnosticSink diagnosticLog = {});

    QString id() const override;
    QString displayName() const override;
    QString shortName() const override;
    SpeechToTextBackendCapabilities capabilities() const override;

    [[nodiscard]] QCoro::Task<TranscriptionResult> transcribe(SpeechToTextRequest request,
                                                              CancellationToken token = {}) const override;

    static LocalZiziveRuntimeStatus runtimeStatus() { return LocalZiziveRuntime::runtimeStatus(); }

private:
    std::optional<QUrl> m_pythonURL;
    std::optional<QUrl> m_hfHomeURL;
    DiagnosticSink m_diagnosticLog;
};

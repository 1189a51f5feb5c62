#pragma once

#include "Core/DictationSessionFactory.h"
#include "Flow/DictationContext.h"
#include "Settings/LumoAppSettings.h"

#include "Dictation/DictationAudioRecorder.h"
#include "Foundation/DiagnosticSink.h"
#include "Intelligence/DictationModeProcessor.h"
#include "SpeechToText/SpeechToTextBackendCapabilities.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class DiagnosticsLog;
struct AppServices;

// Builds the dictation session around each configured engine, with the two steps the session calls once per
// dictation:
// - transcribe: the engine reads the recording through a recovery copy (a failure keeps the audio in a file
//   and says so) and the audio instrumentation, under the engine's time-out; then the text goes through the
//   dictation's mode under the language-model time-out (a slow or failing model gives the raw transcript),
//   and the result goes on the dictation's context as its pending history entry;
// - paste: the text goes to the cursor when automatic pasting was on when the session was built, the
//   dictation has not been cancelled and the screen is not locked. What it did is the history's insertion
//   status.
// Both steps work for the dictation the flow bound to the session when it stopped the recording, and never
// look at shared counters: a cancelled dictation stops its engine and model calls and is never pasted.
class DictationPipeline : public QObject, public DictationSessionFactory {
    Q_OBJECT
public:
    // Where a session's audio comes from: the microphone, unless a test hands in its own source. Levels
    // are reported from any thread.
    using RecorderFactory = std::function<std::unique_ptr<DictationAudioRecorder>(
        std::function<void(double level)> onLevel, DiagnosticSink onDiagnostic)>;
    static std::unique_ptr<DictationAudioRecorder> microphone(std::function<void(double level)> onLevel,
                                                              DiagnosticSink onDiagnostic);

    DictationPipeline(AppState& state, AppServices& services, DiagnosticsLog& log,
                      RecorderFactory makeRecorder = &DictationPipeline::microphone,
                      QObject* parent = nullptr);

    std::shared_ptr<DictationSession> makeDictationSession(SharedSpeechToTextBackend backend) override;

    // Makes `context` the dictation whose recording `session` stops next. Called right before
    // session->endInteraction(), while the session records (or is starting to).
    void bindForging(const std::shared_ptr<DictationSession>& session,
                     std::shared_ptr<DictationContext> context);

    // The limits fixed when a session is built, in seconds.
    static double transcriptionTimeout(const SpeechToTextBackendCapabilities& capabilities);
    static double languageModelTimeout(const LumoAppSettings& settings, bool engineRunsLocally);
    static std::optional<QString> languageCode(LumoLanguageChoice language);

private:
    struct Config;
    // The dictation a session is forging; one per session, since a session forges one dictation at a time.
    struct Slot {
        std::shared_ptr<DictationContext> context;
    };

    static QCoro::Task<TranscriptionResult> transcribe(QPointer<DictationPipeline> self,
                                                       std::shared_ptr<const Config> config,
                                                       std::shared_ptr<Slot> slot,
                                                       SpeechToTextRequest request);
    static QCoro::Task<DictationModeOutcome> runMode(QPointer<DictationPipeline> self,
                                                     std::shared_ptr<const Config> config,
                                                     std::shared_ptr<DictationContext> context,
                                                     TranscriptionResult result);
    static QCoro::Task<void> paste(QPointer<DictationPipeline> self, std::shared_ptr<const Config> config,
                                   std::shared_ptr<Slot> slot, QString text);

    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
    RecorderFactory m_makeRecorder;
    std::weak_ptr<DictationSession> m_session;
    std::shared_ptr<Slot> m_slot;
};

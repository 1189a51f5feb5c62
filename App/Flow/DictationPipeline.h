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
class PasteQueue;
struct AppServices;

// Builds the dictation session around each configured engine, with the two steps the session calls once per
// dictation:
// - transcribe: the engine reads the recording through a recovery copy (a failure keeps the audio in a file
//   and says so) and the audio instrumentation, under the engine's time-out; then the text goes through the
//   dictation's mode under the language-model time-out (a slow or failing model gives the raw transcript),
//   and the result goes on the dictation's context as its pending history entry;
// - paste: when automatic pasting was on when the session was built, the text waits for its turn in the
//   paste queue (PasteQueue says when a text may go), then goes to the cursor unless the dictation has been
//   cancelled, the screen is locked or the application the dictation was meant for is no longer the one in
//   front. What it did is the history's insertion status.
// Both steps work for the dictation bound to their session (sessionFor) and never look at shared counters:
// a cancelled dictation stops its engine and model calls and is never pasted.
class DictationPipeline : public QObject, public DictationSessionFactory {
    Q_OBJECT
public:
    // Where a session's audio comes from: the microphone, unless a test hands in its own source. Levels
    // are reported from any thread.
    using RecorderFactory = std::function<std::unique_ptr<DictationAudioRecorder>(
        std::function<void(double level)> onLevel, DiagnosticSink onDiagnostic)>;
    static std::unique_ptr<DictationAudioRecorder> microphone(std::function<void(double level)> onLevel,
                                                              DiagnosticSink onDiagnostic);

    // `queue` says when each dictation's text may be pasted.
    DictationPipeline(AppState& state, AppServices& services, DiagnosticsLog& log, PasteQueue& queue,
                      RecorderFactory makeRecorder = &DictationPipeline::microphone,
                      QObject* parent = nullptr);

    // The session built last when it was built from the same engine and settings: a settings change that
    // touches neither builds no new session and no new recorder.
    std::shared_ptr<DictationSession> makeDictationSession(SharedSpeechToTextBackend backend) override;

    // The session a new dictation records on and is forged by: `configured` (the session this pipeline
    // built last, which AppState holds) when no other dictation is on it, otherwise a session like it (the
    // same engine and settings, a recorder of its own) for this dictation alone. A session stays with its
    // dictation for as long as anything still works on the dictation, so a press while earlier dictations
    // are forged records at once and loses nothing.
    std::shared_ptr<DictationSession> sessionFor(const std::shared_ptr<DictationSession>& configured,
                                                 const std::shared_ptr<DictationContext>& context);

    // For quitting: every transcription still waiting for its engine stops, and its recording is kept in the
    // recovery folder as after a failed transcription (the user's Esc throws a dictation away instead); one
    // whose language model has not answered goes on with the raw transcript. Those that start afterwards
    // stop at once.
    void stopTranscriptions();

    // The limits fixed when a session is built, in seconds.
    static double transcriptionTimeout(const SpeechToTextBackendCapabilities& capabilities);
    static double languageModelTimeout(const LumoAppSettings& settings, bool engineRunsLocally);
    static std::optional<QString> languageCode(LumoLanguageChoice language);

private:
    struct Config;
    // The dictation a session serves; it is free again once nothing holds that dictation any more.
    struct Slot {
        std::weak_ptr<DictationContext> context;
    };

    std::shared_ptr<DictationSession> build(std::shared_ptr<const Config> config, std::shared_ptr<Slot> slot);
    static std::shared_ptr<DictationContext> dictationOf(const Slot& slot);

    static QCoro::Task<TranscriptionResult> transcribe(QPointer<DictationPipeline> self,
                                                       std::shared_ptr<const Config> config,
                                                       std::shared_ptr<Slot> slot,
                                                       SpeechToTextRequest request);
    static QCoro::Task<DictationModeOutcome> runMode(QPointer<DictationPipeline> self,
                                                     std::shared_ptr<const Config> config,
                                                     std::shared_ptr<DictationContext> context,
                                                     DictationMode mode, TranscriptionResult result,
                                                     CancellationToken stop);
    static QCoro::Task<void> paste(QPointer<DictationPipeline> self, std::shared_ptr<const Config> config,
                                   std::shared_ptr<Slot> slot, QString text);
    std::optional<QString> heldBackReason(const DictationContext& context) const;

    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
    PasteQueue& m_queue;
    RecorderFactory m_makeRecorder;
    // The session built last, what it was built with, and the dictation it serves.
    std::weak_ptr<DictationSession> m_session;
    std::shared_ptr<const Config> m_config;
    std::shared_ptr<Slot> m_slot;
    CancellationToken m_quitting;
};

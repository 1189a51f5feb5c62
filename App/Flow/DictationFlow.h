#pragma once

#include "Flow/DictationContext.h"
#include "Flow/DictationKeys.h"

#include "Dictation/DictationSessionState.h"
#include "Platform/EventSounds.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

class AppState;
class ConfigurationReloader;
class DiagnosticsLog;
class DictationPipeline;
class DictationSession;
class HistoryOperations;
class HotkeyInstaller;
class ModeReadiness;
struct AppServices;

// One dictation from the key press to the applied result: starting (the microphone check, the application
// the user is in and its rule), ending (the forging), cancelling, and turning each answer of the session into
// the state, status, HUD, sound, history and log lines the user sees. The application's root (AppCore) owns
// it and calls it from the main event loop, never from inside a key callback.
//
// Each dictation is a DictationContext; the flow holds at most one that is starting or recording and one
// that is being forged, and applies an answer only to the dictation it belongs to:
// - a key press while a dictation is forged is ignored (the application and its rule stay as captured), and
//   a release without a recording changes nothing, so the running dictation ends normally;
// - cancelling a forged dictation stops its engine and model calls; it is never pasted, and the next press
//   records as soon as the session has let it go;
// - a recording starts only while its key is still held: a release during the waits before it ends the
//   dictation with nothing recorded, and a release while the microphone starts stops and transcribes;
// - the history records what the paste step actually did.
class DictationFlow : public QObject {
    Q_OBJECT
public:
    // `pipeline` builds the sessions the flow drives and is told which dictation each one forges.
    DictationFlow(AppState& state, AppServices& services, DiagnosticsLog& log,
                  ConfigurationReloader& reloader, HotkeyInstaller& hotkeys, HistoryOperations& history,
                  const ModeReadiness& readiness, DictationPipeline& pipeline, QObject* parent = nullptr);
    ~DictationFlow() override;

    // The dictation key went down / up.
    void beginDictationInteraction();
    void endDictationInteraction();
    // Esc, the HUD's close button.
    void cancelDictation();
    // The menu's Start/Stop dictation.
    void toggleDictationFromMenu();
    // A key press (virtual key code) while a dictation records or is forged: Esc and the digits 1 to 9.
    void handleKeyWhileDictating(quint16 keyCode);
    // The keyboard listener found itself disabled; `holderPID` names who holds the keyboard, if anyone.
    void reportTapBlocked(std::optional<qint32> holderPID);

    // Seconds the HUD stays on an outcome before it hides.
    static constexpr double cancelledHUDSeconds = 1.4;
    static constexpr double insertedHUDSeconds = 1.4;
    static constexpr double heardNothingHUDSeconds = 2.0;
    static constexpr double errorHUDSeconds = 4.0;

private:
    static QCoro::Task<void> start(QPointer<DictationFlow> self, std::shared_ptr<DictationSession> session,
                                   std::shared_ptr<DictationContext> context);
    static QCoro::Task<void> forge(QPointer<DictationFlow> self, std::shared_ptr<DictationSession> session,
                                   std::shared_ptr<DictationContext> context);
    static QCoro::Task<void> stopRecording(QPointer<DictationFlow> self,
                                           std::shared_ptr<DictationSession> session);

    bool ensureMicrophone();
    void captureTarget(DictationContext& context);

    void applyStart(const DictationSessionCommandResult& result,
                    const std::shared_ptr<DictationContext>& context);
    void applyForge(const DictationSessionCommandResult& result,
                    const std::shared_ptr<DictationContext>& context);
    void recordingStarted(const DictationContext& context);
    void completed(const std::optional<QString>& text, const DictationContext& context);
    void failed(const QString& message);
    void cancelled();
    // Back to ready: no dictation, no mode of one, the ready status. Every way back ends with the reload the
    // dictation may have deferred.
    void finish();

    void showHUD();
    void hideHUDAfterDelay(double seconds);
    void play(EventSound sound, double volume);

    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
    ConfigurationReloader& m_reloader;
    HotkeyInstaller& m_hotkeys;
    HistoryOperations& m_history;
    const ModeReadiness& m_readiness;
    DictationPipeline& m_pipeline;
    DictationKeys m_keys;
    // Starting or recording.
    std::shared_ptr<DictationContext> m_current;
    std::shared_ptr<DictationContext> m_forging;
    // The last dictation cancelled while forged, until its session has let it go.
    std::shared_ptr<DictationContext> m_windingDown;
};

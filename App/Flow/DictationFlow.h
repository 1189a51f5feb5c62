#pragma once

#include "Flow/DictationContext.h"
#include "Flow/DictationHUD.h"
#include "Flow/DictationKeys.h"

#include "Dictation/DictationSessionState.h"
#include "Platform/EventSounds.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class AppState;
class ConfigurationReloader;
class DiagnosticsLog;
class DictationPipeline;
class DictationSession;
class EngineConfigurator;
class HistoryOperations;
class HotkeyInstaller;
class ModeReadiness;
class PasteQueue;
struct AppServices;

// Dictations from the key press to the applied result: starting (the microphone check, the application the
// user is in and its rule), ending (the forging), cancelling, and turning each answer of a session into the
// state, status, HUD, sound, history and log lines the user sees. The application's root (AppCore) owns it
// and calls it from the main event loop, never from inside a key callback.
//
// Each dictation is a DictationContext with a session of its own (DictationPipeline::sessionFor). One
// dictation at a time is starting or recording; earlier ones may still be forged, as many as the paste queue
// holds (a press beyond that is refused, and the HUD says why):
// - a press while earlier dictations are forged records at once; every dictation is pasted into the
//   application it began in, when the paste queue says it may go (PasteQueue), and gets its history item;
// - the status follows the newest dictation; the HUD shows every dictation's outcome, except over a
//   recording, whose HUD stays (the outcome then only sounds: its completion cue never over a recording,
//   nor for a text that was not pasted); once the outcome's time is up, the HUD goes back to the forging of
//   the dictations still being forged, or hides;
// - a text that was to be pasted and was not (held back, not taken) is said to be in the history, never
//   inserted;
// - Esc, and the cancel a desktop hands over, cancel the dictation being recorded, or else the newest one
//   being forged; a cancelled dictation stops its engine and model calls and is never pasted, and the ones
//   before it land as they would have;
// - a release while the microphone starts stops and transcribes what was said until then;
// - the history records what the paste step actually did.
class DictationFlow : public QObject {
    Q_OBJECT
public:
    // `pipeline` builds the sessions the flow drives and is told which dictation each one forges; `engine`
    // looks the engine's key up again for each dictation; `queue` is told what the dictations and the
    // dictation key do, and says when the texts may be pasted.
    DictationFlow(AppState& state, AppServices& services, DiagnosticsLog& log,
                  ConfigurationReloader& reloader, HotkeyInstaller& hotkeys, HistoryOperations& history,
                  const ModeReadiness& readiness, DictationPipeline& pipeline, EngineConfigurator& engine,
                  PasteQueue& queue, QObject* parent = nullptr);
    ~DictationFlow() override;

    // The dictation key went down / up: the hotkey's, or the desktop's binding for it.
    void beginDictationInteraction();
    void endDictationInteraction();
    // Esc, the HUD's close button, and the cancel a desktop hands over (`lumo --dictation cancel`, sway's
    // binding, the desktop's cancel shortcut). The compositors' lines cancel with Esc while the key's
    // modifier is held: held with the dictation key itself, the chord's press has started a recording, and
    // that recording is what the cancel ends, as Esc does with the key held on X11.
    void cancelDictation();
    // The menu's Start/Stop dictation, and a desktop's toggle: no key is held for it.
    void toggleDictationFromMenu();
    // For quitting: the recording under way, if any, stops as at a release, and its audio is kept in the
    // recovery folder instead of being transcribed.
    void endRecordingForQuit();
    // At start, once the configuration is in place: the recordings kept as Lumo quit last time are told of
    // in the last error, the newest named, as a failed dictation's recording is. Configuring the engine sets
    // or clears the last error, and configurations soon follow a start (the desktop handing the key over,
    // the keyring answering again), so they are told of again after every configuration until the next
    // recording starts.
    [[nodiscard]] QCoro::Task<void> tellRecordingsKeptAtQuit();
    // A key press (virtual key code) while a dictation records or is forged: Esc and the digits 1 to 9.
    void handleKeyWhileDictating(quint16 keyCode);
    // The keyboard listener found itself disabled; `holderPID` names who holds the keyboard, if anyone.
    void reportTapBlocked(std::optional<qint32> holderPID);

    // Seconds the HUD stays on an outcome before it hides.
    static constexpr double cancelledHUDSeconds = 1.4;
    static constexpr double insertedHUDSeconds = 1.4;
    static constexpr double heardNothingHUDSeconds = 2.0;
    static constexpr double errorHUDSeconds = 4.0;
    // Long enough to reach "Open Settings" on it.
    static constexpr double setupProblemHUDSeconds = 6.0;
    // Long enough to read which text it was and reach its "Copy".
    static constexpr double notPastedHUDSeconds = 6.0;

private:
    // How a dictation was started: by holding the key, or by a toggle (the menu, a command, a shortcut of the
    // desktop's that toggles). The HUD names the keys that end it accordingly.
    enum class Start { heldKey, toggle };

    void startDictation(Start how);
    void stopDictation();
    void showKeyHints(Start how);
    static QCoro::Task<void> start(QPointer<DictationFlow> self, std::shared_ptr<DictationContext> context,
                                   std::optional<QCoro::Task<QString>> microphoneCheck);
    static QCoro::Task<void> forge(QPointer<DictationFlow> self, std::shared_ptr<DictationContext> context);
    static QCoro::Task<void> tellKeptAtQuit(QPointer<DictationFlow> self);
    void showKeptAtQuit();
    static QCoro::Task<void> stopRecording(QPointer<DictationFlow> self,
                                           std::shared_ptr<DictationContext> context);

    static bool microphoneUsable(const QString& status);
    void refuseWithoutMicrophone(const DictationSessionCommandResult& started,
                                 const std::shared_ptr<DictationContext>& context);
    void captureTarget(DictationContext& context);

    void applyStart(const DictationSessionCommandResult& result,
                    const std::shared_ptr<DictationContext>& context);
    void applyForge(const DictationSessionCommandResult& result,
                    const std::shared_ptr<DictationContext>& context);
    void recordingStarted(DictationContext& context);
    void completed(const std::optional<QString>& text, const DictationContext& context, bool newest);
    // `keptRecording`: where the engine's failure left the recording, shown with the error.
    void failed(const QString& message, bool newest,
                const std::optional<QString>& keptRecording = std::nullopt);
    void engineNotSetUp(const QString& problem);
    void refuseWhileForging();
    void cancelled();
    // Cancels the recording under way; its HUD and status follow once the microphone has stopped.
    void cancelRecording();
    // Cancels one dictation being forged: nothing of it is applied when its engine answers.
    void cancelForging(const std::shared_ptr<DictationContext>& context);
    // A dictation started after `context` is still under way: it owns the HUD and the status.
    bool hasNewerThan(const DictationContext& context) const;
    // isStarting, isRecording and isTranscribing from the dictations under way.
    void publishActivity();
    // The newest dictation has ended: no mode of one, and the ready status, or the forging one while earlier
    // dictations are still forged.
    void finish();

    void play(EventSound sound, double volume);

    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
    ConfigurationReloader& m_reloader;
    HotkeyInstaller& m_hotkeys;
    HistoryOperations& m_history;
    const ModeReadiness& m_readiness;
    DictationPipeline& m_pipeline;
    EngineConfigurator& m_engine;
    PasteQueue& m_queue;
    DictationKeys m_keys;
    DictationHUD m_hud;
    // Starting or recording.
    std::shared_ptr<DictationContext> m_current;
    // Released and being forged, in the order they were spoken.
    QList<std::shared_ptr<DictationContext>> m_forging;
    quint64 m_presses = 0;
    // What the start told of the recordings kept at the last quit, until the next recording starts.
    struct KeptAtQuit {
        QString message;
        QString newest;
    };
    std::optional<KeptAtQuit> m_keptAtQuit;
};

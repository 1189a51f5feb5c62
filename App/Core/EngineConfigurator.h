#pragma once

#include "Core/CredentialLookup.h"
#include "Settings/LumoSpeechBackendChoice.h"

#include "Foundation/Completion.h"
#include "Foundation/DiagnosticSink.h"

#include "SpeechToText/SpeechToTextBackend.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class AppState;
class DiagnosticsLog;
class DictationSessionFactory;
class HotkeyInstaller;
class WhisperKitBackend;
class WhisperKitWarmUp;
struct AppServices;

// Turns the engine choice of the settings into a running speech-to-text engine (built as the choice's row of
// the engine table says) and asks for the dictation session around it. The only place where engines are
// built for dictation.
//
// Two rules keep a running dictation and a loaded model safe from callers that configure freely (every
// settings reload, the dashboard's and the onboarding's access checks, the warm-up retry):
// - while a dictation is active (starting, recording or forging) nothing is replaced: the call is deferred
//   (deferred() is emitted so that a reload runs once the dictation ends) and answers false;
// - an engine whose inputs (choice, key, address, model, runtime) did not change is kept as it is, so a
//   settings write that touched something else never cancels and restarts a model load.
// A cloud engine's key is looked up (CredentialLookup) at every configuration, off the main thread, which
// goes on meanwhile; a configuration asked for while an earlier one still waits for the keyring takes over:
// the earlier one then changes nothing. Each dictation looks the key up again as it begins
// (engineForDictation), so a key changed outside Lumo (with secret-tool, a password manager) is the one the
// next dictation sends.
class EngineConfigurator : public QObject {
    Q_OBJECT
public:
    EngineConfigurator(AppState& state, AppServices& services, DiagnosticsLog& log, HotkeyInstaller& hotkeys,
                       WhisperKitWarmUp& warmUp, DictationSessionFactory& sessionFactory,
                       QObject* parent = nullptr);

    // True when the engine is in place with the ready status set. False with the setup problem, status and
    // last error saying what to do (engine and session cleared, the dictation key left as it is), or when
    // deferred or taken over by a newer configuration.
    [[nodiscard]] QCoro::Task<bool> configureBackend();
    // With the on-device engine chosen: builds it anew and starts a new warm-up (during a dictation: in the
    // reload after it). Otherwise nothing.
    void retryWhisperKitPrewarm();
    // The engine a dictation that begins now is transcribed with, settled once the key has been looked up
    // (off the main thread, while the dictation records): the engine in place, or, when the lookup finds
    // another key for it than the one it was built with, the same engine built with that key, and
    // keyChanged() follows. A keyring that cannot be read leaves the engine in place: it says nothing about
    // the key.
    Completion<SharedSpeechToTextBackend> engineForDictation();

Q_SIGNALS:
    void deferred();
    // A dictation found another key (or none) where the engine in place has its key: the configuration is
    // out of date.
    void keyChanged();

private:
    // Everything an engine is built from; equal inputs make an equal engine.
    struct Inputs {
        LumoSpeechBackendChoice choice;
        QStringList values;
        QString key;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    // Static over a QPointer: the configurator may go while the keyring is asked.
    static QCoro::Task<bool> configure(QPointer<EngineConfigurator> self, quint64 configuration);
    // Defers the configuration (saying so) while a dictation is active.
    bool deferredForDictation();
    // `stored` is what the provider's keyring item held, or the keyring's failure to read it.
    bool configureCloud(const LumoSpeechEngine& engine, const CredentialLookup::Stored& stored);
    // Settles `engine` for a dictation: `configured`, or the engine of `inputs` built with the key found now.
    static QCoro::Task<void> renewKey(QPointer<EngineConfigurator> self,
                                      Completion<SharedSpeechToTextBackend> engine,
                                      SharedSpeechToTextBackend configured, Inputs inputs,
                                      LumoKeychainCredentialStore store, DiagnosticSink log);
    bool configureLocalZizive(const LumoSpeechEngine& engine);
    bool configureWhisperKit(const LumoSpeechEngine& engine);
    void startWarmUp();

    // Puts the engine in place (building it only when its inputs changed) with a fresh session, the ready
    // status and no last error. Returns whether it was built.
    bool adopt(const Inputs& inputs, const std::function<SharedSpeechToTextBackend()>& build);
    bool fail(const QString& status, const QString& logLine);

    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
    HotkeyInstaller& m_hotkeys;
    WhisperKitWarmUp& m_warmUp;
    DictationSessionFactory& m_sessionFactory;
    std::optional<Inputs> m_inputs;
    // Counts the configurations asked for: only the latest one applies what it read.
    quint64 m_configurations = 0;
    // The engine in place when it is the on-device one.
    std::shared_ptr<const WhisperKitBackend> m_whisperKit;
};

// lumo-test-resource: logind
// lumo-test-resource: microphone
// lumo-test-resource: portal
// The dictation flow inside the real application core: a temporary home, the real keyring, a loopback
// provider speaking the Groq upload and chat protocols, a scripted audio source in place of the microphone
// and a recording desktop (paste chord, frontmost application, sounds, a keyboard nobody types on). The core
// follows the screen lock through a fake logind (which owns logind's name on the test bus).
#include "AppCore.h"
#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/ConfigurationReloader.h"
#include "Core/DiagnosticsLog.h"
#include "Core/HotkeyInstaller.h"
#include "Flow/DictationFlow.h"
#include "Flow/DictationTranscriptionFailure.h"
#include "Flow/PasteQueue.h"
#include "Flow/RecordingsKeptAtQuit.h"
#include "HUD/HUDParts.h"
#include "HUD/RecordingHUDPanel.h"
#include "HUD/RecordingHUDView.h"
#include "LinuxWording.h"
#include "Settings/LumoDefaultsKeys.h"
#include "StandInPortal.h"

#include "AnswerLimits.h"
#include "AppCoreInternals.h"
#include "AsyncTest.h"
#include "FakeLogind.h"
#include "FakeSwayIpc.h"
#include "FinishedStream.h"
#include "HttpTestServer.h"
#include "ProviderMessages.h"
#include "SilentSoundServer.h"
#include "StoppableKeyring.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestMicrophone.h"

#include "Platform/UserDefaults.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

using namespace ProviderMessages;

namespace {
constexpr int limitMs = 60000;
constexpr quint16 escape = 53;
constexpr quint16 digitTwo = 19;
constexpr quint16 digitNine = 25;
const DesktopApplication editor{QStringLiteral("test-editor"), QStringLiteral("Test Editor"), false};
const DesktopApplication otherApp{QStringLiteral("other-app"), QStringLiteral("Other App"), false};

DictationMode builtIn(const QUuid& id)
{
    const QList<DictationMode> modes = DictationMode::builtInModes();
    return *std::find_if(modes.cbegin(), modes.cend(),
                         [&](const DictationMode& mode) { return mode.id == id; });
}

void writeSettings(const std::function<void(LumoAppSettings&)>& change)
{
    LumoAppSettings settings = LumoAppSettings::defaults();
    change(settings);
    UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
}

// The audio source of the sessions: every recording captures `audio`. A gate that is set holds the start or
// the stop until the test opens it, as a slow sound server would.
struct ScriptedMicrophone {
    QByteArray audio = TestMicrophone::sine(8000);
    std::optional<Completion<bool>> startGate;
    std::optional<Completion<bool>> stopGate;
    int starts = 0;
    int stops = 0;

    static QCoro::Task<void> start(ScriptedMicrophone* self, std::function<void(double)> onLevel)
    {
        ++self->starts;
        onLevel(0.5);
        if (self->startGate) {
            const Completion<bool> gate = *self->startGate;
            co_await gate.wait();
        }
    }
    static QCoro::Task<SpeechToTextAudio> stop(ScriptedMicrophone* self)
    {
        ++self->stops;
        if (self->stopGate) {
            const Completion<bool> gate = *self->stopGate;
            co_await gate.wait();
        }
        co_return SpeechToTextAudio::pcm16Stream(finishedStream({self->audio}), 16000);
    }

    DictationPipeline::RecorderFactory factory()
    {
        return [this](std::function<void(double)> onLevel, DiagnosticSink) {
            return std::make_unique<ClosureDictationAudioRecorder>(
                [this, onLevel] { return start(this, onLevel); }, [this] { return stop(this); });
        };
    }
};
} // namespace

Q_DECLARE_METATYPE(ScriptedResponse)
Q_DECLARE_METATYPE(DictationInsertionStatus)
Q_DECLARE_METATYPE(EventSound)
Q_DECLARE_METATYPE(RecordingHUDState::Phase)

class DictationFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeLogind> m_logind;
    HttpTestServer m_server;
    ScriptedResponse m_transcription;
    ScriptedResponse m_chat;
    std::unique_ptr<TemporaryHome> m_home;
    // The keyring service of the core's API keys, one per test.
    QString m_service;
    ScriptedMicrophone m_microphone;
    RecordingPasteKeys* m_keys = nullptr;
    FixedDesktopApplications* m_applications = nullptr;
    RecordingEventSounds* m_sounds = nullptr;
    std::unique_ptr<AppCore> m_core;
    DictationFlow* m_flow = nullptr;

    AppState& state() { return AppCoreInternals::state(*m_core); }
    RecordingHUDState& hud() { return *m_core->state().hudState(); }

    // The key hint the HUD shows now; empty when it shows none.
    QString drawnKeyHint()
    {
        RecordingHUDPanel* panel = AppCoreInternals::services(*m_core).hudController->panel();
        const auto* hint = panel ? panel->view()->findChild<HUDText*>(QStringLiteral("keyHint")) : nullptr;
        return hint && !hint->isHidden() ? hint->text() : QString();
    }

    // `copyOnly`: a desktop that cannot send the paste chord; `portalShortcuts`: one that hands the key
    // over through the desktop portal.
    // `compositor`: what those shortcuts fall back on without the portal; `swaySocket`: its IPC socket.
    void startCore(bool copyOnly = false, bool portalShortcuts = false,
                   WaylandCompositor compositor = WaylandCompositor::sway, const QString& swaySocket = {})
    {
        AppCoreOptions options;
        options.credentialService = m_service;
        options.makeRecorder = m_microphone.factory();
        TestDesktop desktop;
        desktop.copyOnly = copyOnly;
        desktop.portalShortcuts = portalShortcuts;
        desktop.shortcutsCompositor = compositor;
        desktop.swaySocket = swaySocket;
        m_core = std::make_unique<AppCore>(desktop.make(), options);
        m_keys = desktop.pasteKeys;
        m_applications = desktop.applications;
        m_sounds = desktop.sounds;
        m_applications->front = editor;
        m_flow = &AppCoreInternals::flow(*m_core);
        QSignalSpy finished(m_core.get(), &AppCore::bootstrapFinished);
        m_core->start();
        QVERIFY(finished.wait(limitMs));
        // The engine is set up once the keyring has answered, off the main thread: a press before that
        // records nothing.
        QVERIFY(QTest::qWaitFor(
            [this] { return state().dictationSession() || state().engineSetupProblem().has_value(); },
            limitMs));
    }

    QStringList messages() const
    {
        QStringList lines;
        const QList<AppDebugLogEntry>& entries = m_core->state().debugLogEntries();
        for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
            lines.append(it->message);
        }
        return lines;
    }
    bool logged(const QString& prefix) const
    {
        const QStringList lines = messages();
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&](const QString& line) { return line.startsWith(prefix); });
    }
    bool waitForLog(const QString& prefix) const
    {
        return QTest::qWaitFor([&] { return logged(prefix); }, limitMs);
    }
    QString fileLog() const
    {
        QFile file(DiagnosticsLog::debugLogFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool press()
    {
        m_flow->beginDictationInteraction();
        const bool recording = QTest::qWaitFor([this] { return m_core->state().isRecording(); }, limitMs);
        if (!recording) {
            qWarning().noquote() << "The recording did not start. Log:\n" + messages().join(u'\n');
        }
        return recording;
    }
    bool release()
    {
        m_flow->endDictationInteraction();
        return QTest::qWaitFor([this] { return !m_core->state().isTranscribing(); }, limitMs);
    }
    // One dictation recorded and let go, once its upload has reached the provider.
    bool releaseOnceUploaded()
    {
        const int before = int(m_server.requests().size());
        if (!press()) {
            return false;
        }
        m_flow->endDictationInteraction();
        return m_server.waitForRequests(before + 1, limitMs);
    }
    // One dictation whose history item has been saved.
    bool dictate()
    {
        const qsizetype saved = messages().filter(QStringLiteral("History saved.")).size();
        return press() && release() &&
               QTest::qWaitFor(
                   [&] { return messages().filter(QStringLiteral("History saved.")).size() > saved; },
                   limitMs);
    }

    // A reload requested as the desktop requests one, run with its engine and dictation key in place.
    bool reload()
    {
        const qsizetype reloads = messages().count(QStringLiteral("Reloading configuration"));
        m_core->requestReload();
        return QTest::qWaitFor(
            [&] {
                return messages().count(QStringLiteral("Reloading configuration")) > reloads &&
                       !AppCoreInternals::reloader(*m_core).isReloading();
            },
            limitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_logind = std::make_unique<FakeLogind>();
        QVERIFY2(m_logind->isRegistered(), "needs the session bus of scripts/test.sh");
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        m_server.setHandler([this](const RecordedRequest& request) {
            if (request.path.endsWith(QLatin1String("/audio/transcriptions"))) {
                return m_transcription;
            }
            if (request.path.endsWith(QLatin1String("/chat/completions"))) {
                return m_chat;
            }
            return ScriptedResponse::json(404, "{}");
        });
    }

    void init()
    {
        qputenv("GROQ_API_KEY", "gsk_test-key-0123456789abcdef");
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        m_transcription =
            ScriptedResponse::json(200, transcriptBody(QStringLiteral(" Hello from the test. ")));
        m_chat = ScriptedResponse::json(200, chatBody(QStringLiteral("Cleaned text.")));
        m_microphone = ScriptedMicrophone();
        m_logind->setLocked(false);
    }

    // Ends the core as the application does, so that nothing it or the flow started outlives the test.
    void cleanup()
    {
        if (m_core) {
            m_core->shutdown();
        }
        m_flow = nullptr;
        m_core.reset();
        m_home.reset();
    }

    // The history's reinsert gives exactly what the dictation pasted, without the space the engine sent
    // before the text.
    void aReinsertGivesWhatTheDictationPasted()
    {
        startCore();
        QVERIFY(dictate());
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Hello from the test.")});
        m_core->reinsertTranscript(state().historyItems().constFirst());
        QVERIFY(QTest::qWaitFor([this] { return m_keys->pasted.size() == 2; }, limitMs));
        QCOMPARE(m_keys->pasted.constLast(), m_keys->pasted.constFirst());
        QCOMPARE(state().lastTranscript(), QStringLiteral("Hello from the test."));
    }

    // Without a key the dictation key still answers: the HUD says which key is missing and offers the engine
    // page, the failure sound plays, and nothing is recorded.
    void aPressWithoutAnEngineSaysWhatIsMissing()
    {
        qunsetenv("GROQ_API_KEY");
        startCore();
        const QString missing = QStringLiteral("Add a Groq API key in Settings");
        QCOMPARE(state().engineSetupProblem(), missing);
        QVERIFY(AppCoreInternals::hotkeys(*m_core).isInstalled());
        QSignalSpy opened(m_core.get(), &AppCore::settingsRequested);

        m_flow->beginDictationInteraction();
        QCOMPARE(hud().phase(), RecordingHUDState::Phase::error(missing, LumoSettingsSection::engine));
        RecordingHUDPanel* panel = AppCoreInternals::services(*m_core).hudController->panel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(m_sounds->played, (QList<std::pair<EventSound, double>>{{EventSound::failed, 0.25}}));
        m_flow->endDictationInteraction();
        QCOMPARE(m_microphone.starts, 0);
        QVERIFY(!state().isDictationActive());
        QVERIFY(state().historyItems().isEmpty());
        QCOMPARE(state().statusMessage(), missing);

        auto* settings = panel->view()->findChild<QAbstractButton*>(QStringLiteral("openSettingsButton"));
        QVERIFY(settings && settings->isVisible());
        settings->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.constFirst().constFirst().value<LumoSettingsSection>(), LumoSettingsSection::engine);
    }

    // A key changed outside Lumo is the one the next dictation sends: the provider refused the old key, the
    // user stored a new one with another program, and the dictation after that sends the new one (each
    // dictation looks the engine's key up again while it records); the configuration follows afterwards.
    void aKeyChangedOutsideLumoIsSentByTheNextDictation()
    {
        qunsetenv("GROQ_API_KEY");
        const QString account = QStringLiteral("groq.api-key");
        QVERIFY(StoppableKeyring::store(m_service, account, "gsk_revoked-key"));
        startCore();
        QVERIFY(state().dictationSession());
        m_transcription = ScriptedResponse::json(401, R"({"error":{"message":"Invalid API Key"}})");
        QVERIFY(releaseOnceUploaded());
        QVERIFY(release());
        QCOMPARE(m_server.requests().constLast().header("authorization"),
                 QByteArray("Bearer gsk_revoked-key"));

        QVERIFY(StoppableKeyring::store(m_service, account, "gsk_new-key"));
        m_transcription =
            ScriptedResponse::json(200, transcriptBody(QStringLiteral(" Hello from the test. ")));
        QVERIFY(dictate());
        QCOMPARE(m_server.requests().constLast().header("authorization"), QByteArray("Bearer gsk_new-key"));
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Hello from the test.")});
        // Once the dictation is over, the engine in place is built with the new key.
        QVERIFY(waitForLog(QStringLiteral("Groq Whisper backend ready.")));
        QVERIFY(dictate());
        QCOMPARE(m_server.requests().constLast().header("authorization"), QByteArray("Bearer gsk_new-key"));
        QVERIFY(!fileLog().contains(QStringLiteral("gsk_new-key")));
    }

    void completedDictationIsPastedRecordedAndTheClipboardComesBack()
    {
        startCore();
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's own copy"));
        QSignalSpy restored(AppCoreInternals::services(*m_core).desktop.paster.get(),
                            &TextPaster::restoreSettled);
        QVERIFY(dictate());

        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Hello from the test.")});
        QVERIFY(restored.wait(limitMs));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own copy"));
        QCOMPARE(state().historyItems().size(), 1);
        const DictationHistoryItem& item = state().historyItems().constFirst();
        QCOMPARE(item.rawTranscript.trimmed(), QStringLiteral("Hello from the test."));
        QCOMPARE(item.cleanedTranscript, std::nullopt);
        QCOMPARE(item.insertionStatus, DictationInsertionStatus::inserted);
        QCOMPARE(item.targetAppName, editor.name);
        QCOMPARE(item.modeName, QStringLiteral("Raw"));
        QCOMPARE(item.backend, QStringLiteral("groq-whisper-large-v3"));
        QCOMPARE(state().lastTranscript(), QStringLiteral("Hello from the test."));
        QCOMPARE(state().statusMessage(), QStringLiteral("Hold Right Super — Lumo is listening"));
        QCOMPARE(hud().phase(), RecordingHUDState::Phase::inserted(4));
        QCOMPARE(m_sounds->played, (QList<std::pair<EventSound, double>>{{EventSound::recordingStarted, 0.25},
                                                                         {EventSound::completed, 0.3}}));
        const QStringList lines = messages();
        for (const QString& line :
             {QStringLiteral("Begin dictation interaction"), QStringLiteral("Recording started"),
              QStringLiteral("End dictation interaction"),
              QStringLiteral("Inserted transcript using cursor paste"),
              QStringLiteral("Dictation completed. Inserted text length=20, insertionStatus=inserted"),
              QStringLiteral("History saved. insertionStatus=inserted")}) {
            QVERIFY2(lines.contains(line), qPrintable(line));
        }
        QVERIFY(!fileLog().contains(QStringLiteral("Hello from the test")));
    }

    // Where no program may send the paste keys, the text waits on the clipboard and the HUD says so once,
    // in place of the word count; the history files it as not inserted.
    void withoutPasteKeysTheTextWaitsOnTheClipboard()
    {
        startCore(true);
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's own copy"));
        QVERIFY(dictate());

        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Hello from the test."));
        QCOMPARE(hud().phase(),
                 RecordingHUDState::Phase::inserted(4, QStringLiteral("Copied — press Ctrl+V to paste")));
        QCOMPARE(state().historyItems().size(), 1);
        QCOMPARE(state().historyItems().constFirst().insertionStatus, DictationInsertionStatus::notInserted);
        QVERIFY(logged(QStringLiteral("Paste left to the user")));
        QVERIFY(logged(QStringLiteral("History saved. insertionStatus=notInserted")));
    }

    // Where the desktop owns the keys, its shortcut's press and release are the dictation key's and its
    // cancel shortcut is Esc's; the key counts as installed once the desktop has bound it.
    void theDesktopsShortcutsDriveTheDictation()
    {
        StandInPortal portal;
        QVERIFY(portal.isReady());
        startCore(false, true);
        QVERIFY(waitForLog(QStringLiteral("Hotkey handed over by the desktop")));
        QVERIFY(m_core->keyboardAccess().granted);

        portal.act(QStringLiteral("activate dictate 1000"));
        QVERIFY(QTest::qWaitFor([this] { return state().isRecording(); }, limitMs));
        portal.act(QStringLiteral("deactivate dictate 2000"));
        QVERIFY(waitForLog(QStringLiteral("History saved. insertionStatus=inserted")));
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Hello from the test.")});

        portal.act(QStringLiteral("activate dictate 3000"));
        QVERIFY(QTest::qWaitFor([this] { return state().isRecording(); }, limitMs));
        portal.act(QStringLiteral("activate cancel 3500"));
        QVERIFY(QTest::qWaitFor([this] { return !state().isDictationActive(); }, limitMs));
        QCOMPARE(m_keys->pasted.size(), 1);
    }

    // The HUD names the keys that work on the desktop for the way the dictation began: Lumo hears Esc and the
    // digits on X11 whatever started it; sway's and Hyprland's lines cancel with Esc while the key is held,
    // and a text being forged with Esc and the key of the other side, whose press starts no recording; the
    // desktop's shortcut service cancels with the shortcut it assigned; a custom shortcut that
    // toggles binds no cancel. A dictation started from the menu ends with a press of the key, not a release
    // (on Wayland its cancel shows once its text is forged).
    void theHUDNamesTheKeysThatWorkForTheStart_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("toggled");
        QTest::addColumn<QString>("recording");
        QTest::addColumn<QString>("forging");
        QTest::newRow("X11, the key held") << "x11" << false << "Release · Esc · 1–9"
                                           << "Esc · cancel";
        QTest::newRow("X11, from the menu") << "x11" << true << "Right Super · Esc · 1–9"
                                            << "Esc · cancel";
        QTest::newRow("compositor lines, the key held") << "lines" << false << "Release · Esc"
                                                        << "Left Super+Esc · cancel";
        QTest::newRow("compositor lines, from the menu") << "lines" << true << "Press Right Super"
                                                         << "Left Super+Esc · cancel";
        QTest::newRow("the desktop's shortcuts, the key held")
            << "portal" << false << "Release · Super+Escape"
            << "Super+Escape · cancel";
        QTest::newRow("the desktop's shortcuts, from the menu") << "portal" << true << "Press Super+Space"
                                                                << "Super+Escape · cancel";
        QTest::newRow("a custom shortcut that toggles") << "custom" << true << "Press your shortcut"
                                                        << "";
    }

    void theHUDNamesTheKeysThatWorkForTheStart()
    {
        QFETCH(QString, desktop);
        QFETCH(bool, toggled);
        std::unique_ptr<StandInPortal> portal;
        if (desktop == u"portal") {
            portal = std::make_unique<StandInPortal>(
                QStringList{QStringLiteral("--assign"), QStringLiteral("dictate=Super+Space"),
                            QStringLiteral("--assign"), QStringLiteral("cancel=Super+Escape")});
            QVERIFY(portal->isReady());
        }
        if (desktop == u"x11") {
            startCore();
        } else {
            startCore(false, true, desktop == u"lines" ? WaylandCompositor::sway : WaylandCompositor::other);
        }
        if (desktop == u"custom") {
            QVERIFY(QTest::qWaitFor([this] { return m_core->keyboardAccess().customShortcut; }, limitMs));
            m_core->noteKeyBindingUsed();
        }
        QVERIFY(QTest::qWaitFor([this] { return m_core->keyboardAccess().granted; }, limitMs));

        // Started and ended the same way: the key's press and release, or the menu twice.
        const auto startOrEnd = [this, toggled] {
            if (toggled) {
                m_flow->toggleDictationFromMenu();
            } else if (state().isDictationActive()) {
                m_flow->endDictationInteraction();
            } else {
                m_flow->beginDictationInteraction();
            }
        };
        // The HUD shows once the microphone has started, which may take a while on a busy machine.
        QFETCH(QString, recording);
        QFETCH(QString, forging);
        startOrEnd();
        QTRY_COMPARE_WITH_TIMEOUT(drawnKeyHint(), recording, limitMs);
        startOrEnd();
        QTRY_COMPARE_WITH_TIMEOUT(drawnKeyHint(), forging, limitMs);
        m_flow->cancelDictation();
        QVERIFY(QTest::qWaitFor([this] { return !state().isDictationActive(); }, limitMs));
    }

    // A desktop without the portal whose custom shortcut toggles (the test bus has no portal): once the
    // shortcut has been used, the ready status names it, and a dictation ending does not put back a key the
    // desktop never hands over.
    void theStatusOfACustomShortcutSurvivesADictation()
    {
        startCore(false, true, WaylandCompositor::other);
        QVERIFY(QTest::qWaitFor([this] { return m_core->keyboardAccess().customShortcut; }, limitMs));
        m_core->noteKeyBindingUsed();
        QTRY_COMPARE_WITH_TIMEOUT(state().statusMessage(), LinuxWording::customShortcutReady(), limitMs);
        QVERIFY(dictate());
        QCOMPARE(state().statusMessage(), LinuxWording::customShortcutReady());
    }

    // sway's key bindings come over its IPC socket: while that connection is down, the status says that the
    // key cannot work, and why; once sway takes the subscription again, the key is ready again.
    void theStatusSaysWhileSwaysBindingsCannotBeHeard()
    {
        FakeSwayIpc sway;
        QVERIFY(sway.isListening());
        sway.answerConfiguration(QStringLiteral("bindsym --no-repeat Super_R nop lumo --dictation press\n"
                                                "bindsym --release Super_R nop lumo --dictation release\n"));
        startCore(false, true, WaylandCompositor::sway, sway.socketPath());
        const QString ready = QStringLiteral("Hold Right Super — Lumo is listening");
        QVERIFY(QTest::qWaitFor([&] { return sway.subscriptions() == 1 && state().statusMessage() == ready; },
                                limitMs));

        sway.closeClients();
        QVERIFY(QTest::qWaitFor([this] { return state().statusMessage().contains(QLatin1String("sway")); },
                                limitMs));
        QVERIFY(!m_core->keyboardAccess().granted);
        QVERIFY(QTest::qWaitFor([this, &ready] { return state().statusMessage() == ready; }, limitMs));
        QCOMPARE(sway.subscriptions(), 2);
        QVERIFY(m_core->keyboardAccess().granted);
    }

    // The history says what the paste step did, not what the setting says when the result is applied.
    void insertionStatusIsWhatThePasteDid_data()
    {
        QTest::addColumn<bool>("pasteAutomatically");
        QTest::addColumn<bool>("chordAvailable");
        QTest::addColumn<DictationInsertionStatus>("status");
        QTest::addColumn<int>("pastes");
        QTest::newRow("pasted") << true << true << DictationInsertionStatus::inserted << 1;
        QTest::newRow("automatic paste off") << false << true << DictationInsertionStatus::notInserted << 0;
        QTest::newRow("no paste key could be sent") << true << false << DictationInsertionStatus::failed << 0;
    }

    void insertionStatusIsWhatThePasteDid()
    {
        QFETCH(bool, pasteAutomatically);
        QFETCH(bool, chordAvailable);
        QFETCH(DictationInsertionStatus, status);
        QFETCH(int, pastes);
        writeSettings([&](LumoAppSettings& settings) { settings.pasteAutomatically = pasteAutomatically; });
        startCore();
        m_keys->chordAvailable = chordAvailable;
        // A settings change after the session was built does not decide what this dictation did.
        QVERIFY(press());
        m_core->updateSettings(
            [&](LumoAppSettings& settings) { settings.pasteAutomatically = !pasteAutomatically; });
        QVERIFY(release());
        QVERIFY(waitForLog(QStringLiteral("History saved.")));
        QCOMPARE(m_keys->pasted.size(), pastes);
        QCOMPARE(state().historyItems().constFirst().insertionStatus, status);
        QCOMPARE(state().lastTranscript(), QStringLiteral("Hello from the test."));
    }

    void emptyTranscriptHeardNothing()
    {
        m_transcription = ScriptedResponse::json(200, transcriptBody(QStringLiteral("  \n ")));
        startCore();
        QVERIFY(dictate());
        QCOMPARE(state().statusMessage(), QStringLiteral("Lumo heard nothing"));
        QCOMPARE(hud().phase(), RecordingHUDState::Phase::heardNothing());
        QVERIFY(m_keys->pasted.isEmpty());
        QVERIFY(state().historyItems().isEmpty());
        QCOMPARE(m_sounds->played.size(), 1);
        QVERIFY(logged(QStringLiteral("Dictation completed with empty transcript")));
    }

    // A failed transcription pastes nothing and keeps the audio. The user text says the recording was kept
    // and where to look; the log line says where it is, in one sentence per thought (a description that ends
    // in a full stop gets no second one).
    void failedTranscriptionKeepsTheAudio_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("userText");
        QTest::addColumn<QString>("logStart");
        const QString kept = QStringLiteral(" Your recording was kept: the Diagnostics window shows where.");
        QTest::newRow("server error")
            << ScriptedResponse::json(500,
                                      R"({"error":{"message":"internal failure, token sk-secret-4711"}})")
            << QStringLiteral("The transcription service had a problem. Try again in a moment.") + kept
            << QStringLiteral("Transcription failed: Groq Whisper HTTP 500: <");
        ScriptedResponse reset;
        reset.resetAfterRequest = true;
        QTest::newRow("connection lost")
            << reset
            << QStringLiteral(
                   "No connection to the transcription service. Check your internet and try again.") +
                   kept
            << QStringLiteral(
                   "Transcription failed: The network connection was lost. Captured audio kept at ");
        // No dictation ever reaches the size limit: past it is a fault or a hostile service.
        QTest::newRow("transcript one character too long")
            << ScriptedResponse::json(200,
                                      transcriptBody(QString(AnswerLimits::textLength + 1, QLatin1Char('w'))))
            << DictationTranscriptionFailure::tooLargeMessage() + kept
            << QStringLiteral("Transcription failed: The transcript is longer than 100000 characters");
    }

    void failedTranscriptionKeepsTheAudio()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, userText);
        QFETCH(QString, logStart);
        m_transcription = response;
        startCore();
        QVERIFY(press());
        QVERIFY(release());
        QCOMPARE(state().lastError(), userText);
        QCOMPARE(state().statusMessage(), QStringLiteral("Something went wrong"));
        QCOMPARE(hud().phase(), RecordingHUDState::Phase::error(userText));
        QCOMPARE(m_sounds->played.constLast(), (std::pair<EventSound, double>{EventSound::failed, 0.25}));
        QVERIFY(m_keys->pasted.isEmpty());
        QVERIFY(state().historyItems().isEmpty());

        const QStringList failures = messages().filter(QStringLiteral("Transcription failed: "));
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures.constFirst().startsWith(logStart), qPrintable(failures.constFirst()));
        QVERIFY2(!failures.constFirst().contains(QStringLiteral("..")), qPrintable(failures.constFirst()));
        const QString kept = QStringLiteral(". Captured audio kept at ");
        const QString path = failures.constFirst().mid(failures.constFirst().indexOf(kept) + kept.size());
        QCOMPARE(
            QFileInfo(path).dir().path(),
            QDir(qEnvironmentVariable("XDG_DATA_HOME")).filePath(QStringLiteral("lumo/recovered-audio")));
        QFile wav(path);
        QVERIFY(wav.open(QIODevice::ReadOnly));
        QCOMPARE(wav.readAll().mid(44), m_microphone.audio);
        QVERIFY(!fileLog().contains(QStringLiteral("sk-secret-4711")));
        QVERIFY(logged(QStringLiteral("Dictation failed: ") + userText));
        // The error names its recording where the user sees the error; the next dictation clears both.
        QCOMPARE(state().lastErrorRecording(), path);
        m_transcription = ScriptedResponse::json(200, transcriptBody(QStringLiteral("hello")));
        QVERIFY(press());
        QCOMPARE(state().lastError(), std::nullopt);
        QCOMPARE(state().lastErrorRecording(), std::nullopt);
        QVERIFY(release());
    }

    // Esc while the text is forged stops the request, and nothing of that dictation is ever pasted; the next
    // press records at once.
    void escWhileForgingIsNeverPasted()
    {
        m_transcription.stall = true;
        startCore();
        QVERIFY(releaseOnceUploaded());
        m_flow->handleKeyWhileDictating(escape);
        QVERIFY(!state().isTranscribing());
        QCOMPARE(state().statusMessage(), QStringLiteral("Hold Right Super — Lumo is listening"));
        QCOMPARE(hud().phase(), RecordingHUDState::Phase::cancelled());
        QVERIFY(logged(QStringLiteral("Dictation cancelled during forging")));
        QVERIFY(QTest::qWaitFor([this] { return m_server.openConnections() == 0; }, limitMs));
        QVERIFY(waitForLog(QStringLiteral("Forge result dropped — generation 1 superseded by 2")));

        m_transcription = ScriptedResponse::json(200, transcriptBody(QStringLiteral("Second take.")));
        QVERIFY(dictate());
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Second take.")});
        QCOMPARE(state().historyItems().size(), 1);
        QCOMPARE(state().historyItems().constFirst().rawTranscript, QStringLiteral("Second take."));
        QCOMPARE(m_microphone.starts, 2);
    }

    // Quitting while an engine has not answered loses nothing: once the wait for the answer is over, the
    // request stops and the recording is kept, as after a failed transcription; nothing is pasted.
    void quittingWhileForgingKeepsTheRecording()
    {
        m_transcription.stall = true;
        startCore();
        QVERIFY(releaseOnceUploaded());
        m_core->shutdown();

        const QStringList failures = messages().filter(QStringLiteral("Transcription failed: "));
        QCOMPARE(failures.size(), 1);
        const QString kept = QStringLiteral("Transcription failed: Lumo quit before the engine answered. "
                                            "Captured audio kept at ");
        QVERIFY2(failures.constFirst().startsWith(kept), qPrintable(failures.constFirst()));
        QFile wav(failures.constFirst().mid(kept.size()));
        QVERIFY(wav.open(QIODevice::ReadOnly));
        QCOMPARE(wav.readAll().mid(44), m_microphone.audio);
        QVERIFY(m_keys->pasted.isEmpty());
        QVERIFY(QTest::qWaitFor([this] { return m_server.openConnections() == 0; }, limitMs));
    }

    // Quitting while the key is held (the session ends) loses nothing either: the recording stops, no engine
    // is asked, and what was said is kept in the recovery folder, which the log names.
    void quittingWhileRecordingKeepsTheRecording()
    {
        startCore();
        const qsizetype requests = m_server.requests().size();
        QVERIFY(press());
        m_core->shutdown();

        QVERIFY(logged(QStringLiteral("Lumo quits while recording; the recording is kept")));
        const QStringList failures = messages().filter(QStringLiteral("Transcription failed: "));
        QCOMPARE(failures.size(), 1);
        const QString kept =
            QStringLiteral("Transcription failed: Lumo quit while recording. Captured audio kept at ");
        QVERIFY2(failures.constFirst().startsWith(kept), qPrintable(failures.constFirst()));
        QFile wav(failures.constFirst().mid(kept.size()));
        QVERIFY(wav.open(QIODevice::ReadOnly));
        QCOMPARE(wav.readAll().mid(44), m_microphone.audio);
        QCOMPARE(m_microphone.stops, 1);
        QCOMPARE(m_server.requests().size(), requests);
        QVERIFY(m_keys->pasted.isEmpty());
        QVERIFY(state().historyItems().isEmpty());
    }

    // The next start tells of the recording kept at the quit, and goes on telling of it through the
    // configurations that follow a start (the desktop handing the key over, the keyring answering again),
    // which set or clear the last error, until the next recording starts.
    void aRecordingKeptAtQuitIsToldUntilTheNextDictation()
    {
        startCore();
        QVERIFY(press());
        m_core->shutdown();
        const QString kept =
            QStringLiteral("Transcription failed: Lumo quit while recording. Captured audio kept at ");
        const QStringList failures = messages().filter(kept);
        QCOMPARE(failures.size(), 1);
        const QString recording = failures.constFirst().mid(kept.size());
        m_core.reset();

        startCore();
        QCOMPARE(state().lastError(), RecordingsKeptAtQuit::message(1));
        QCOMPARE(state().lastErrorRecording(), recording);
        QVERIFY(reload());
        QCOMPARE(state().lastError(), RecordingsKeptAtQuit::message(1));
        QCOMPARE(state().lastErrorRecording(), recording);

        QVERIFY(dictate());
        QCOMPARE(state().lastError(), std::nullopt);
        QVERIFY(reload());
        QCOMPARE(state().lastError(), std::nullopt);
    }

    // Quitting while the language model has not answered pastes and saves the raw transcript.
    void quittingWhileTheLanguageModelWorksKeepsTheTranscript()
    {
        m_chat.stall = true;
        writeSettings(
            [](LumoAppSettings& settings) { settings.selectedModeID = DictationMode::cleanModeID(); });
        startCore();
        QVERIFY(releaseOnceUploaded());
        QVERIFY(QTest::qWaitFor(
            [this] {
                const QList<RecordedRequest> requests = m_server.requests();
                return std::any_of(requests.cbegin(), requests.cend(), [](const RecordedRequest& request) {
                    return request.path.endsWith(QLatin1String("/chat/completions"));
                });
            },
            limitMs));
        m_core->shutdown();

        QVERIFY(logged(QStringLiteral("LLM step stopped as Lumo quits; inserting raw transcript")));
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Hello from the test.")});
        QCOMPARE(state().historyItems().size(), 1);
        QCOMPARE(state().historyItems().constFirst().cleanedTranscript, std::nullopt);
        QVERIFY(logged(QStringLiteral("History saved.")));
    }

    // Sentence after sentence: a press while the text of the one before is still forged records at once.
    // Every text lands in the application its own press was made in, in the order they were spoken, and
    // every dictation gets its history item; Esc cancels only the one being recorded. The HUD follows the
    // newest dictation.
    void aPressWhileForgingRecordsAndEveryTextLandsInOrder_data()
    {
        QTest::addColumn<bool>("otherApplication");
        QTest::addColumn<bool>("cancelSecond");
        QTest::addColumn<QStringList>("pasted");
        // Text, insertion status and target of each history item, in the order of the texts: two dictations
        // within the same second have no order in the history.
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("lastTranscript");
        QTest::addColumn<QList<EventSound>>("sounds");
        const QString first = QStringLiteral("First take.");
        const QString second = QStringLiteral("Second take.");
        const QList<EventSound> twoDictations{EventSound::recordingStarted, EventSound::recordingStarted,
                                              EventSound::completed, EventSound::completed};
        QTest::newRow("both in the same application")
            << false << false << QStringList{first, second}
            << QStringList{QStringLiteral("First take. inserted Test Editor"),
                           QStringLiteral("Second take. inserted Test Editor")}
            << second << twoDictations;
        // The first text is not pasted into the application the second one is being dictated into.
        // ... and, not being pasted, it has no completion cue.
        QTest::newRow("the second in another application")
            << true << false << QStringList{second}
            << QStringList{QStringLiteral("First take. notInserted Test Editor"),
                           QStringLiteral("Second take. inserted Other App")}
            << second
            << QList<EventSound>{EventSound::recordingStarted, EventSound::recordingStarted,
                                 EventSound::completed};
        QTest::newRow("Esc while the second records")
            << false << true << QStringList{first}
            << QStringList{QStringLiteral("First take. inserted Test Editor")} << first
            << QList<EventSound>{EventSound::recordingStarted, EventSound::recordingStarted,
                                 EventSound::completed};
    }

    void aPressWhileForgingRecordsAndEveryTextLandsInOrder()
    {
        QFETCH(bool, otherApplication);
        QFETCH(bool, cancelSecond);
        QFETCH(QStringList, pasted);
        QFETCH(QStringList, history);
        QFETCH(QString, lastTranscript);
        QFETCH(QList<EventSound>, sounds);
        startCore();
        ScriptedResponse first = ScriptedResponse::json(200, transcriptBody(QStringLiteral("First take.")));
        first.held = true;
        m_server.enqueue(first);
        if (!cancelSecond) {
            m_server.enqueue(ScriptedResponse::json(200, transcriptBody(QStringLiteral("Second take."))));
        }
        const int before = int(m_server.requests().size());

        QVERIFY(press());
        m_flow->endDictationInteraction();
        QVERIFY(m_server.waitForRequests(before + 1, limitMs));
        if (otherApplication) {
            m_applications->front = otherApp;
        }
        QVERIFY(press());
        QVERIFY(state().isTranscribing());
        QCOMPARE(hud().phase().kind(), RecordingHUDState::Phase::Kind::recording);
        QCOMPARE(state().dictationTargetAppName(), m_applications->front->name);
        QCOMPARE(m_microphone.starts, 2);
        if (cancelSecond) {
            // Push-to-talk cancels with the key still held: the first text waits until it is up.
            m_flow->handleKeyWhileDictating(escape);
            QVERIFY(waitForLog(QStringLiteral("Dictation cancelled")));
            QVERIFY(!state().isRecording());
            QVERIFY(state().isTranscribing());
            m_server.releaseHeld();
            QVERIFY(waitForLog(QStringLiteral("Text ready; it waits until the dictation key is up")));
            QVERIFY(m_keys->pasted.isEmpty());
            m_flow->endDictationInteraction();
        } else {
            m_flow->endDictationInteraction();
            QVERIFY(m_server.waitForRequests(before + 2, limitMs));
            // The second text is ready first, and waits for the first to be pasted.
            QVERIFY(waitForLog(
                QStringLiteral("Text ready; it waits until the dictation spoken before it has pasted")));
            QVERIFY(m_keys->pasted.isEmpty());
        }
        m_server.releaseHeld();
        QVERIFY(QTest::qWaitFor(
            [&] { return messages().filter(QStringLiteral("History saved.")).size() == history.size(); },
            limitMs));
        QVERIFY(QTest::qWaitFor([this] { return !state().isTranscribing(); }, limitMs));

        QCOMPARE(m_keys->pasted, pasted);
        QStringList items;
        for (const DictationHistoryItem& item : state().historyItems()) {
            items.append(QStringList{item.rawTranscript, rawValue(item.insertionStatus),
                                     item.targetAppName.value_or(QString())}
                             .join(u' '));
        }
        items.sort();
        QCOMPARE(items, history);
        QCOMPARE(state().lastTranscript(), lastTranscript);
        QCOMPARE(hud().phase(), RecordingHUDState::Phase::inserted(2));
        QCOMPARE(state().statusMessage(), QStringLiteral("Hold Right Super — Lumo is listening"));
        QList<EventSound> played;
        for (const auto& sound : std::as_const(m_sounds->played)) {
            played.append(sound.first);
        }
        QCOMPARE(played, sounds);
        QVERIFY(!logged(QStringLiteral("Forge result dropped")));
    }

    // A text that was to be pasted and was not is never announced as inserted: the HUD says it is in the
    // history and shows it (with its Copy), no completion cue plays, and it is the last transcript the tray
    // popup shows.
    void aTextThatWasNotPastedIsNotAnnouncedAsInserted_data()
    {
        QTest::addColumn<bool>("anotherApplication");
        QTest::addColumn<QString>("logLine");
        QTest::newRow("another application in front")
            << true
            << QStringLiteral(
                   "Paste held back — Test Editor is no longer in front; the text is in the history");
        QTest::newRow("the application does not take it")
            << false << QStringLiteral("Paste not taken — the application did not fetch the text");
    }

    void aTextThatWasNotPastedIsNotAnnouncedAsInserted()
    {
        QFETCH(bool, anotherApplication);
        QFETCH(QString, logLine);
        startCore();
        m_keys->targetTakes = false;
        QVERIFY(press());
        if (anotherApplication) {
            m_applications->front = otherApp;
        }
        QVERIFY(release());
        QVERIFY(waitForLog(QStringLiteral("History saved. insertionStatus=notInserted")));
        QVERIFY(logged(logLine));

        QCOMPARE(hud().phase(), RecordingHUDState::Phase::notPasted());
        QCOMPARE(hud().transcriptPreview(), QStringLiteral("Hello from the test."));
        QCOMPARE(m_sounds->played,
                 (QList<std::pair<EventSound, double>>{{EventSound::recordingStarted, 0.25}}));
        QCOMPARE(state().lastTranscript(), QStringLiteral("Hello from the test."));
        QCOMPARE(state().statusMessage(), QStringLiteral("Hold Right Super — Lumo is listening"));
    }

    // A press while several dictations are still being forged records nothing, and says why at once; a
    // press after one of them has landed records again.
    void dictationsInFlightAreBounded()
    {
        startCore();
        ScriptedResponse held = ScriptedResponse::json(200, transcriptBody(QStringLiteral("Held take.")));
        held.held = true;
        m_transcription = held;
        const int before = int(m_server.requests().size());
        for (int dictation = 0; dictation < PasteQueue::capacity; ++dictation) {
            QVERIFY(press());
            m_flow->endDictationInteraction();
        }
        QVERIFY(m_server.waitForRequests(before + int(PasteQueue::capacity), limitMs));
        const int starts = m_microphone.starts;

        for (int toggle = 0; toggle < 50; ++toggle) {
            m_flow->toggleDictationFromMenu();
            m_flow->toggleDictationFromMenu();
        }
        QCOMPARE(m_microphone.starts, starts);
        QVERIFY(!state().isStarting() && !state().isRecording());
        QVERIFY(logged(QStringLiteral("Dictation key ignored — 3 dictations are still being forged")));
        QCOMPARE(hud().phase(),
                 RecordingHUDState::Phase::error(QStringLiteral(
                     "Lumo is still forging 3 dictations. Wait for one to land, then press again.")));
        QCOMPARE(m_sounds->played.constLast().first, EventSound::failed);

        m_transcription = ScriptedResponse::json(200, transcriptBody(QStringLiteral("Free again.")));
        m_server.releaseHeld();
        QVERIFY(QTest::qWaitFor([this] { return !state().isTranscribing(); }, limitMs));
        QVERIFY(dictate());
        QCOMPARE(m_microphone.starts, starts + 1);
    }

    // A press refused while three dictations are being forged still holds the key down: their texts wait
    // until it is up, then land in the order spoken. A start from the menu holds no key: the text waits only
    // for the recording.
    void aTextWaitsUntilTheDictationKeyIsUp_data()
    {
        QTest::addColumn<bool>("fromTheMenu");
        QTest::newRow("a refused press") << false;
        QTest::newRow("a start from the menu") << true;
    }

    void aTextWaitsUntilTheDictationKeyIsUp()
    {
        QFETCH(bool, fromTheMenu);
        startCore();
        const QStringList texts{QStringLiteral("First take."), QStringLiteral("Second take."),
                                QStringLiteral("Third take.")};
        const qsizetype forged = fromTheMenu ? 1 : PasteQueue::capacity;
        const int before = int(m_server.requests().size());
        for (qsizetype index = 0; index < forged; ++index) {
            ScriptedResponse held = ScriptedResponse::json(200, transcriptBody(texts.at(index)));
            held.held = true;
            m_server.enqueue(held);
            QVERIFY(press());
            m_flow->endDictationInteraction();
        }
        QVERIFY(m_server.waitForRequests(before + int(forged), limitMs));

        if (fromTheMenu) {
            m_flow->toggleDictationFromMenu();
            QVERIFY(QTest::qWaitFor([this] { return state().isRecording(); }, limitMs));
        } else {
            m_flow->beginDictationInteraction();
            QVERIFY(logged(QStringLiteral("Dictation key ignored — 3 dictations are still being forged")));
        }
        m_server.releaseHeld();
        QVERIFY(waitForLog(fromTheMenu
                               ? QStringLiteral("Text ready; it waits until the recording in progress ends")
                               : QStringLiteral("Text ready; it waits until the dictation key is up")));
        QVERIFY(m_keys->pasted.isEmpty());
        if (fromTheMenu) {
            m_flow->handleKeyWhileDictating(escape);
        } else {
            m_flow->endDictationInteraction();
        }
        QVERIFY(QTest::qWaitFor(
            [&] { return messages().filter(QStringLiteral("History saved.")).size() == forged; }, limitMs));
        QCOMPARE(m_keys->pasted, texts.mid(0, forged));
        if (fromTheMenu) {
            QVERIFY(!logged(QStringLiteral("Text ready; it waits until the dictation key is up")));
        }
    }

    // An older dictation's outcome is shown even after a newer event took the HUD (Esc on the newest, a
    // refused press) and its time there is over: the HUD comes back with it, for its own time.
    void anOlderOutcomeIsShownAfterTheNewestEnded_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("targetTakes");
        QTest::addColumn<RecordingHUDState::Phase>("outcome");
        QTest::newRow("after Esc") << false << true << RecordingHUDState::Phase::inserted(4);
        QTest::newRow("after Esc, not pasted") << false << false << RecordingHUDState::Phase::notPasted();
        QTest::newRow("after a refused press") << true << true << RecordingHUDState::Phase::inserted(4);
    }

    void anOlderOutcomeIsShownAfterTheNewestEnded()
    {
        QFETCH(bool, refused);
        QFETCH(bool, targetTakes);
        QFETCH(RecordingHUDState::Phase, outcome);
        startCore();
        m_keys->targetTakes = targetTakes;
        m_transcription.held = true;
        const qsizetype forged = refused ? PasteQueue::capacity : 1;
        const int before = int(m_server.requests().size());
        for (qsizetype index = 0; index < forged; ++index) {
            QVERIFY(press());
            m_flow->endDictationInteraction();
        }
        QVERIFY(m_server.waitForRequests(before + int(forged), limitMs));
        if (refused) {
            m_flow->beginDictationInteraction();
        } else {
            QVERIFY(press());
            m_flow->handleKeyWhileDictating(escape);
            QVERIFY(waitForLog(QStringLiteral("Dictation cancelled")));
        }
        const RecordingHUDState::Phase newer = hud().phase();
        QCOMPARE(newer.kind(),
                 refused ? RecordingHUDState::Phase::Kind::error : RecordingHUDState::Phase::Kind::cancelled);
        m_flow->endDictationInteraction();
        RecordingHUDPanel* panel = AppCoreInternals::services(*m_core).hudController->panel();
        QVERIFY(QTest::qWaitFor([&] { return hud().phase() != newer || !panel->isVisible(); }, limitMs));

        m_server.releaseHeld();
        QVERIFY(QTest::qWaitFor([&] { return hud().phase() == outcome && panel->isVisible(); }, limitMs));
        QCOMPARE(hud().transcriptPreview(), QStringLiteral("Hello from the test."));
    }

    // The cancel a desktop hands over (its key binding, `lumo --dictation cancel`, its cancel shortcut) is
    // Esc's: it cancels the recording, or else the newest dictation being forged, and nothing more. The
    // dictation before lands as it would have, pasted once the key is up and kept in the history; on sway
    // the key held for the recording is the one the cancel line's chord holds.
    void aDesktopsCancelIsEscs_data()
    {
        QTest::addColumn<bool>("desktops");
        QTest::addColumn<bool>("recording");
        QTest::newRow("Esc while the second records") << false << true;
        QTest::newRow("the desktop's cancel while the second records") << true << true;
        QTest::newRow("Esc while two are forged") << false << false;
        QTest::newRow("the desktop's cancel while two are forged") << true << false;
    }

    void aDesktopsCancelIsEscs()
    {
        QFETCH(bool, desktops);
        QFETCH(bool, recording);
        startCore();
        // Each dictation that reaches the engine gets its answer once the test lets go.
        const QStringList texts{QStringLiteral("First take."), QStringLiteral("Second take.")};
        for (const QString& text : texts.mid(0, recording ? 1 : 2)) {
            ScriptedResponse held = ScriptedResponse::json(200, transcriptBody(text));
            held.held = true;
            m_server.enqueue(held);
        }
        const int before = int(m_server.requests().size());
        QVERIFY(releaseOnceUploaded());
        QVERIFY(press());
        if (!recording) {
            m_flow->endDictationInteraction();
            QVERIFY(m_server.waitForRequests(before + 2, limitMs));
        }

        if (desktops) {
            m_core->cancelDictation();
        } else {
            m_flow->handleKeyWhileDictating(escape);
        }
        QVERIFY(waitForLog(QStringLiteral("Dictation cancelled")));
        QCOMPARE(logged(QStringLiteral("Dictation cancelled during forging")), !recording);
        if (recording) {
            QVERIFY(state().isTranscribing());
            m_flow->endDictationInteraction();
        }
        m_server.releaseHeld();
        QVERIFY(waitForLog(QStringLiteral("History saved.")));
        QVERIFY(QTest::qWaitFor([this] { return !state().isTranscribing(); }, limitMs));

        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("First take.")});
        QCOMPARE(state().historyItems().size(), 1);
        QCOMPARE(state().historyItems().constFirst().rawTranscript, QStringLiteral("First take."));
        QCOMPARE(state().historyItems().constFirst().insertionStatus, DictationInsertionStatus::inserted);
        QCOMPARE(m_server.requests().size(), before + (recording ? 1 : 2));
    }

    // A dictation cancelled while its session still stops the microphone does not hold the next one back.
    void aCancelledDictationDoesNotHoldTheNextOneBack()
    {
        m_transcription = ScriptedResponse::json(200, transcriptBody(QStringLiteral("Third take.")));
        startCore();
        const qsizetype before = m_server.requests().size();
        const Completion<bool> firstStop;
        m_microphone.stopGate = firstStop;
        QVERIFY(press());
        m_flow->endDictationInteraction();
        m_flow->handleKeyWhileDictating(escape);
        QVERIFY(logged(QStringLiteral("Dictation cancelled during forging")));
        m_microphone.stopGate.reset();

        QVERIFY(dictate());
        QCOMPARE(m_microphone.starts, 2);
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Third take.")});
        QCOMPARE(state().historyItems().size(), 1);
        QCOMPARE(m_server.requests().size(), before + 1);

        firstStop.resolve(true);
        QVERIFY(waitForLog(QStringLiteral("Forge result dropped — generation 1 superseded by ")));
        QCOMPARE(m_keys->pasted.size(), 1);
    }

    // The history names the mode the text went through, not one picked while the model worked on it.
    void theHistoryNamesTheModeThatRan()
    {
        writeSettings(
            [](LumoAppSettings& settings) { settings.selectedModeID = DictationMode::cleanModeID(); });
        m_chat.held = true;
        startCore();
        const int before = int(m_server.requests().size());
        QVERIFY(press());
        m_flow->endDictationInteraction();
        QVERIFY(m_server.waitForRequests(before + 2, limitMs));
        m_core->selectMode(builtIn(DictationMode::professionalModeID()));
        m_server.releaseHeld();
        QVERIFY(waitForLog(QStringLiteral("History saved.")));

        QCOMPARE(systemPrompt(m_server.requests().constLast()),
                 builtIn(DictationMode::cleanModeID()).systemPrompt);
        const DictationHistoryItem& item = state().historyItems().constFirst();
        QCOMPARE(item.modeName, QStringLiteral("Clean text"));
        QCOMPARE(item.cleanedTranscript, QStringLiteral("Cleaned text."));
    }

    // Let go while the microphone starts: what was said until then is transcribed.
    void releaseWhileTheMicrophoneStartsTranscribes()
    {
        startCore();
        m_microphone.startGate = Completion<bool>();
        m_flow->beginDictationInteraction();
        QVERIFY(QTest::qWaitFor([this] { return m_microphone.starts == 1; }, limitMs));
        m_flow->endDictationInteraction();
        QVERIFY(state().isTranscribing());
        m_microphone.startGate->resolve(true);
        QVERIFY(waitForLog(QStringLiteral("History saved.")));
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Hello from the test.")});
        QVERIFY(!state().isTranscribing());
        QVERIFY(!state().isStarting());
    }

    // The HUD answers the key at once, in its recording phase, while the sound server still starts the
    // microphone; the start sound waits for the microphone.
    void theHUDAnswersThePressBeforeTheMicrophoneHasStarted()
    {
        startCore();
        m_microphone.startGate = Completion<bool>();
        m_flow->beginDictationInteraction();
        RecordingHUDPanel* panel = AppCoreInternals::services(*m_core).hudController->panel();
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(state().hudState()->phase(), RecordingHUDState::Phase::recording());
        QVERIFY(QTest::qWaitFor([this] { return m_microphone.starts == 1; }, limitMs));
        QVERIFY(m_sounds->played.isEmpty());
        m_microphone.startGate->resolve(true);
        QVERIFY(QTest::qWaitFor([this] { return state().isRecording(); }, limitMs));
        QVERIFY(!m_sounds->played.isEmpty());
        QVERIFY(panel->isVisible());
        m_flow->endDictationInteraction();
        QVERIFY(waitForLog(QStringLiteral("History saved.")));
    }

    void appRuleAndDigitOverride()
    {
        const DictationMode professional = builtIn(DictationMode::professionalModeID());
        const DictationMode clean = builtIn(DictationMode::cleanModeID());
        writeSettings([&](LumoAppSettings& settings) {
            settings.appModeRules = {
                AppModeRule{QUuid::createUuid(), editor.bundleID, editor.name, professional.id}};
        });
        startCore();
        QVERIFY(press());
        QVERIFY(logged(QStringLiteral("App rule applied: Test Editor → Professional")));
        QCOMPARE(hud().modeTitle(), QStringLiteral("Professional"));
        m_flow->handleKeyWhileDictating(digitNine);
        m_flow->handleKeyWhileDictating(digitTwo);
        QCOMPARE(hud().modeTitle(), QStringLiteral("Clean text"));
        QVERIFY(logged(QStringLiteral("Mode override via digit 2: Clean text")));
        QVERIFY(!logged(QStringLiteral("Mode override via digit 9")));
        QVERIFY(release());
        QVERIFY(waitForLog(QStringLiteral("History saved.")));

        const RecordedRequest chat = m_server.requests().constLast();
        QVERIFY(chat.path.endsWith(QLatin1String("/chat/completions")));
        QCOMPARE(systemPrompt(chat), clean.systemPrompt);
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Cleaned text.")});
        const DictationHistoryItem& item = state().historyItems().constFirst();
        QCOMPARE(item.modeName, QStringLiteral("Clean text"));
        QCOMPARE(item.cleanedTranscript, QStringLiteral("Cleaned text."));
        QCOMPARE(item.rawTranscript.trimmed(), QStringLiteral("Hello from the test."));
        QCOMPARE(state().activeModeOverride(), std::nullopt);
        QCOMPARE(state().activeAppRuleMode(), std::nullopt);
    }

    void ruleWithAModelThatIsNotReadyIsSkipped()
    {
        writeSettings([&](LumoAppSettings& settings) {
            settings.defaultLLM = LLMSelection{LLMProvider::openAI(), QStringLiteral("gpt-4o-mini")};
            settings.appModeRules = {AppModeRule{QUuid::createUuid(), editor.bundleID, editor.name,
                                                 DictationMode::professionalModeID()}};
        });
        qunsetenv("OPENAI_API_KEY");
        startCore();
        QVERIFY(press());
        QVERIFY(logged(
            QStringLiteral("App rule for Test Editor skipped — mode 'Professional' is not configured")));
        QCOMPARE(hud().modeTitle(), QStringLiteral("Raw"));
        QVERIFY(release());
    }

    // A slow or failing model never loses the dictation: the raw transcript is pasted.
    void languageModelFallsBackToTheRawTranscript_data()
    {
        QTest::addColumn<ScriptedResponse>("chat");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("401") << ScriptedResponse::json(401, R"({"error":{"message":"bad key sk-secret"}})")
                             << QStringList{QStringLiteral("LLM step fell back to raw transcript: ")};
        ScriptedResponse stall;
        stall.stall = true;
        QTest::newRow("past its limit")
            << stall
            << QStringList{QStringLiteral("LLM step timed out; inserting raw transcript"),
                           QStringLiteral("LLM step fell back to raw transcript: LLM timed out")};
        QTest::newRow("answer one character too long")
            << ScriptedResponse::json(200, chatBody(QString(AnswerLimits::textLength + 1, QLatin1Char('m'))))
            << QStringList{QStringLiteral(
                   "LLM step fell back to raw transcript: The language model's answer is longer than 100000 "
                   "characters; it was not used.")};
    }

    void languageModelFallsBackToTheRawTranscript()
    {
        QFETCH(ScriptedResponse, chat);
        QFETCH(QStringList, lines);
        m_chat = chat;
        writeSettings(
            [](LumoAppSettings& settings) { settings.selectedModeID = DictationMode::cleanModeID(); });
        startCore();
        QVERIFY(dictate());
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Hello from the test.")});
        const QStringList logLines = messages().filter(QStringLiteral("LLM step "));
        QCOMPARE(logLines.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(logLines.at(i).startsWith(lines.at(i)), qPrintable(logLines.at(i)));
        }
        QVERIFY(!fileLog().contains(QStringLiteral("sk-secret")));
        QCOMPARE(state().historyItems().constFirst().cleanedTranscript, std::nullopt);
    }

    // A sound server too busy to answer the microphone check in time is no reason to refuse the key: the
    // recording itself finds out whether there is a microphone.
    void busySoundServerDoesNotRefuseTheDictation()
    {
        const SilentSoundServer busy;
        QVERIFY(busy.isListening());
        startCore();
        QCOMPARE(state().microphonePermissionStatus(), QStringLiteral("unknown"));
        QVERIFY(press());
        QVERIFY(logged(QStringLiteral("Microphone permission check: unknown")));
        QVERIFY(release());
        QVERIFY(waitForLog(QStringLiteral("History saved.")));
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Hello from the test.")});
    }

    // A press after a read that found no microphone (only an output's monitor) does not wait on the sound
    // server: the recording starts at once and the server is asked again meanwhile, so a microphone plugged
    // in since records the dictation from the press on.
    void aMicrophoneFoundAgainRecordsFromThePress()
    {
        QVERIFY(TestMicrophone::pactl(
            {QStringLiteral("set-default-source"), QStringLiteral("lumo_null.monitor")}));
        startCore();
        const QString before = state().microphonePermissionStatus();
        QVERIFY(TestMicrophone::pactl({QStringLiteral("set-default-source"), QStringLiteral("lumo_mic")}));
        QCOMPARE(before, QStringLiteral("denied"));

        m_flow->beginDictationInteraction();
        // Back from the key: nothing was asked on its way, and the recording is under way.
        QCOMPARE(state().microphonePermissionStatus(), QStringLiteral("denied"));
        QCOMPARE(m_microphone.starts, 1);
        QVERIFY(QTest::qWaitFor([this] { return state().isRecording(); }, limitMs));
        QCOMPARE(state().microphonePermissionStatus(), QStringLiteral("authorized"));
        QVERIFY(logged(QStringLiteral("Microphone permission check: authorized")));
        QCOMPARE(m_sounds->played.value(0).first, EventSound::recordingStarted);
        QVERIFY(release());
        QVERIFY(waitForLog(QStringLiteral("History saved.")));
        QCOMPARE(m_keys->pasted, QStringList{QStringLiteral("Hello from the test.")});
    }

    // Still no microphone when the key goes down: the recording started meanwhile is dropped unheard, and the
    // press ends as a refused one, with the status and the error saying what is missing, no HUD and no sound.
    // The release then finds no dictation.
    void withoutAMicrophoneThePressIsRefused()
    {
        QVERIFY(TestMicrophone::pactl(
            {QStringLiteral("set-default-source"), QStringLiteral("lumo_null.monitor")}));
        startCore();
        m_flow->beginDictationInteraction();
        const bool refused = waitForLog(QStringLiteral("Microphone permission denied"));
        TestMicrophone::pactl({QStringLiteral("set-default-source"), QStringLiteral("lumo_mic")});
        QVERIFY(refused);
        QVERIFY(logged(QStringLiteral("Microphone permission check: denied")));
        QCOMPARE(state().statusMessage(), LinuxWording::noMicrophoneStatus());
        QCOMPARE(state().lastError(), std::optional(LinuxWording::noMicrophoneError()));
        QVERIFY(!state().isDictationActive());
        QVERIFY(QTest::qWaitFor([this] { return m_microphone.stops == m_microphone.starts; }, limitMs));
        RecordingHUDPanel* panel = AppCoreInternals::services(*m_core).hudController->panel();
        QVERIFY(!panel || !panel->isVisible());
        QVERIFY(m_sounds->played.isEmpty());

        const qsizetype ignored = messages().filter(QStringLiteral("Dictation command ignored")).size();
        m_flow->endDictationInteraction();
        QCOMPARE(messages().filter(QStringLiteral("Dictation command ignored")).size(), ignored + 1);
        QVERIFY(m_keys->pasted.isEmpty());
        QVERIFY(state().historyItems().isEmpty());
    }

    void nothingAtTheLockScreen()
    {
        m_transcription.delayMs = 1000;
        startCore();
        m_logind->setLocked(true);
        QVERIFY(QTest::qWaitFor(
            [this] { return AppCoreInternals::services(*m_core).desktop.loginSession->isLocked(); },
            limitMs));
        m_flow->beginDictationInteraction();
        QVERIFY(logged(QStringLiteral("Dictation key ignored — the screen is locked")));
        QVERIFY(!state().isStarting());

        // Locked while the text is forged: it waits in the history instead of going to the lock screen.
        m_logind->setLocked(false);
        QVERIFY(QTest::qWaitFor(
            [this] { return !AppCoreInternals::services(*m_core).desktop.loginSession->isLocked(); },
            limitMs));
        QVERIFY(press());
        m_flow->endDictationInteraction();
        m_logind->setLocked(true);
        QVERIFY(QTest::qWaitFor(
            [this] { return AppCoreInternals::services(*m_core).desktop.loginSession->isLocked(); },
            limitMs));
        QVERIFY(waitForLog(QStringLiteral("History saved.")));
        QVERIFY(m_keys->pasted.isEmpty());
        QVERIFY(logged(QStringLiteral("Paste held back — the screen is locked")));
        QCOMPARE(state().historyItems().constFirst().insertionStatus, DictationInsertionStatus::notInserted);
    }

    // The upload's connection is kept for the next dictation, but not across a sleep: the machine wakes with
    // a new one.
    void aWakeFromSleepOpensANewConnection()
    {
        m_transcription.keepConnection = true;
        startCore();
        const auto sessionFollowed = [this](bool locked) {
            m_logind->setLocked(locked);
            return QTest::qWaitFor(
                [this, locked] {
                    return AppCoreInternals::services(*m_core).desktop.loginSession->isLocked() == locked;
                },
                limitMs);
        };
        QVERIFY(dictate());
        const int accepted = m_server.acceptedConnections();
        QVERIFY(dictate());
        QCOMPARE(m_server.acceptedConnections(), accepted);

        // logind's signals come in order: once the lock after the wake is seen, so is the wake.
        QVERIFY(sessionFollowed(true));
        QVERIFY(sessionFollowed(false));
        m_logind->emitPrepareForSleep();
        QVERIFY(sessionFollowed(true));
        QVERIFY(sessionFollowed(false));
        QVERIFY(dictate());
        QCOMPARE(m_server.acceptedConnections(), accepted + 1);
    }

    void withoutASessionTheKeyReloads()
    {
        qunsetenv("GROQ_API_KEY");
        startCore();
        QVERIFY(!state().dictationSession());
        m_flow->beginDictationInteraction();
        m_flow->endDictationInteraction();
        m_flow->cancelDictation();
        QVERIFY(logged(
            QStringLiteral("Begin dictation requested, but session is missing. Reloading configuration.")));
        QVERIFY(logged(
            QStringLiteral("End dictation requested, but session is missing. Reloading configuration.")));
        QVERIFY(!logged(QStringLiteral("Cancelling dictation")));
    }
};

QTEST_MAIN(DictationFlowTest)
#include "tst_DictationFlow.moc"

// lumo-test-resource: microphone
// lumo-test-resource: former-keyring
// The application core in a temporary home with the real keyring (a service of its own per test), loopback
// providers and a desktop of fakes. A first start migrates the former product's keyring items, which are
// the keyring's, not the test's: a test that writes them meanwhile must not run beside.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Core/ConfigurationReloader.h"
#include "Core/DiagnosticsLog.h"
#include "Core/EngineConfigurator.h"
#include "Core/HistoryOperations.h"
#include "Core/HotkeyInstaller.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "Settings/LumoSettingsStore.h"

#include "AppCoreInternals.h"
#include "AsyncTest.h"
#include "Backends/GroqWhisperBackend.h"
#include "Backends/Upload/PCM16WAV.h"
#include "FlushRefusingFolder.h"
#include "FullFilesystem.h"
#include "HistoryFile.h"
#include "HttpTestServer.h"
#include "LumoMigration.h"
#include "RunningCore.h"
#include "SilentSoundServer.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestMicrophone.h"
#include "TinyWhisperModel.h"

#include "DictationHistory/DictationHistoryStore.h"
#include "Platform/AtspiTextCaretLocator.h"
#include "Platform/Keyring.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

namespace {
constexpr int limitMs = 60000;

// Points the settings file and the history into folders under `folder` until the answer goes.
[[nodiscard]] auto settingsAndHistoryIn(const QString& folder)
{
    QMap<QByteArray, QByteArray> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
        saved.insert(name, qgetenv(name));
        qputenv(name, QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(name)));
    }
    return qScopeGuard([saved] {
        for (auto variable = saved.cbegin(); variable != saved.cend(); ++variable) {
            qputenv(variable.key().constData(), variable.value());
        }
    });
}
const QStringList keyVariables{QStringLiteral("GROQ_API_KEY"), QStringLiteral("OPENAI_API_KEY"),
                               QStringLiteral("ELEVENLABS_API_KEY"), QStringLiteral("ANTHROPIC_API_KEY"),
                               QStringLiteral("GEMINI_API_KEY")};
const QString groqKey = QStringLiteral("gsk_test-key-0123456789abcdef");

QStringList messages(const AppCore& core)
{
    QStringList lines;
    const QList<AppDebugLogEntry>& entries = core.state().debugLogEntries();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        lines.append(it->message);
    }
    return lines;
}

qsizetype countOf(const AppCore& core, const QString& message)
{
    return messages(core).count(message);
}

void writeSettings(const std::function<void(LumoAppSettings&)>& change)
{
    LumoAppSettings settings = LumoAppSettings::defaults();
    change(settings);
    UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
}

// Spins until the reload queued by the notifications of the last write has run, its engine and dictation key
// in place.
bool waitForReloads(const AppCore& core, qsizetype count)
{
    return QTest::qWaitFor(
        [&] {
            return countOf(core, QStringLiteral("Reloading configuration")) == count &&
                   !AppCoreInternals::reloader(core).isReloading();
        },
        limitMs);
}
// A dictation of `text` saved to the history as the flow saves one that was inserted; whether the save went.
bool saveDictation(AppCore& core, const QString& text)
{
    TranscriptionResult result;
    result.text = text;
    result.backend = QStringLiteral("groq-whisper-large-v3");
    return awaitOutcome(AppCoreInternals::history(core).savePendingHistory(
                            PendingDictationHistoryEntry{
                                result, DictationModeOutcome{result.text, false, std::nullopt},
                                QStringLiteral("Raw"), std::nullopt, std::nullopt},
                            DictationInsertionStatus::inserted))
        .succeeded();
}
} // namespace

class AppCoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    QString m_service;
    HttpTestServer m_server;

    RunningCore startCore() { return ::startCore(m_service, limitMs); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString& variable : keyVariables) {
            qunsetenv(variable.toLatin1().constData());
        }
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }

    void cleanup()
    {
        for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
            Keyring::remove(m_service, LumoCredentialProviders::account(provider));
        }
        m_home.reset();
    }

    void startUpLogsItsStepsInOrder()
    {
        const auto core = startCore();
        const QStringList lines = messages(*core);
        QVERIFY(lines.value(0).startsWith(QStringLiteral("App started. Runtime identity: desktopEntry=")));
        QCOMPARE(lines.value(1).left(12), QStringLiteral("Microphone: "));
        QVERIFY2(lines.value(1).endsWith(QStringLiteral(", permission=authorized")),
                 qPrintable(lines.value(1)));
        QCOMPARE(lines.value(2), QStringLiteral("Bootstrap started"));
        QCOMPARE(lines.value(3), QStringLiteral("Settings loaded: shortcut=rightCommand, language=automatic, "
                                                "backend=groqWhisper, paste=true, hud=true, "
                                                "microphonePermission=authorized"));
        QVERIFY(lines.contains(QStringLiteral("History loaded. itemCount=0")));
        QVERIFY(lines.contains(QStringLiteral("Keyboard access check (X display): granted=true")));
        // The Diagnostics window shows these lines: in this desktop's words, one full stop at a time.
        static const QRegularExpression foreign(
            QStringLiteral("bundle|Accessibility|event tap|prompt=|\\.\\.(?!\\.)"));
        for (const QString& line : lines) {
            QVERIFY2(!foreign.match(line).hasMatch(), qPrintable(line));
        }
        QCOMPARE(core->state().statusMessage(), QStringLiteral("Add a Groq API key in Settings"));

        // Every line is one line of the file, which only the user can read, in a folder only the user enters.
        QFile file(DiagnosticsLog::debugLogFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count('\n'), lines.size());
        QCOMPARE(file.permissions() & 0x0077, QFile::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(file).path()).permissions() & 0x0077, QFile::Permissions());
    }

    // Start-up reads the history once and asks the sound server for the microphone once, at construction (the
    // answer comes off the main thread): a microphone that goes away after that answer is not seen until the
    // next reload.
    void startUpReadsTheHistoryAndTheMicrophoneOnce()
    {
        RunningCore core(new AppCore(TestDesktop().make(), AppCoreOptions{m_service}));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !messages(*core).filter(QRegularExpression(QStringLiteral("^Microphone: "))).isEmpty();
            },
            limitMs));
        // Only the output's monitor is left: a start that asked again would find no microphone.
        QVERIFY(TestMicrophone::pactl(
            {QStringLiteral("set-default-source"), QStringLiteral("lumo_null.monitor")}));
        QSignalSpy finished(core.get(), &AppCore::bootstrapFinished);
        core->start();
        const bool bootstrapped = finished.wait(limitMs);
        TestMicrophone::pactl({QStringLiteral("set-default-source"), QStringLiteral("lumo_mic")});
        QVERIFY(bootstrapped);
        QCOMPARE(countOf(*core, QStringLiteral("History loaded. itemCount=0")), 1);
        const QStringList settingsLines = messages(*core).filter(QStringLiteral("Settings loaded: "));
        QCOMPARE(settingsLines.size(), 1);
        QVERIFY2(settingsLines.constFirst().endsWith(QStringLiteral("microphonePermission=authorized")),
                 qPrintable(settingsLines.constFirst()));
    }

    void cloudEngineWithoutKeySaysWhichKey_data()
    {
        QTest::addColumn<LumoSpeechBackendChoice>("choice");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("logPrefix");
        QTest::newRow("ElevenLabs") << LumoSpeechBackendChoice::elevenLabsScribe
                                    << "Add an ElevenLabs API key in Settings"
                                    << "ELEVENLABS_API_KEY"
                                    << "API key/backend setup failed: ";
        QTest::newRow("Groq") << LumoSpeechBackendChoice::groqWhisper << "Add a Groq API key in Settings"
                              << "GROQ_API_KEY"
                              << "Groq API key/backend setup failed: ";
        QTest::newRow("OpenAI realtime")
            << LumoSpeechBackendChoice::openAIRealtimeWhisper << "Add an OpenAI API key in Settings"
            << "OPENAI_API_KEY"
            << "OpenAI Realtime API key/backend setup failed: ";
        QTest::newRow("OpenAI upload")
            << LumoSpeechBackendChoice::openAIGPT4OTranscribe << "Add an OpenAI API key in Settings"
            << "OPENAI_API_KEY"
            << "OpenAI API key/backend setup failed: ";
        QTest::newRow("OpenAI mini upload") << LumoSpeechBackendChoice::openAIGPT4OMiniTranscribe20251215
                                            << "Add an OpenAI API key in Settings"
                                            << "OPENAI_API_KEY"
                                            << "OpenAI API key/backend setup failed: ";
    }

    void cloudEngineWithoutKeySaysWhichKey()
    {
        QFETCH(LumoSpeechBackendChoice, choice);
        QFETCH(QString, status);
        QFETCH(QString, variable);
        QFETCH(QString, logPrefix);
        writeSettings([&](LumoAppSettings& settings) { settings.speechBackend = choice; });
        const auto core = startCore();
        const QString missing = variable + QStringLiteral(" not set (checked environment and .env)");
        // The user reads what to do; the technical reason is the log's.
        QCOMPARE(core->state().statusMessage(), status);
        QCOMPARE(core->state().lastError().value_or(QString()), status);
        QCOMPARE(core->state().engineSetupProblem().value_or(QString()), status);
        QVERIFY(messages(*core).contains(logPrefix + missing));
        QVERIFY(!core->state().backend());
        QVERIFY(!core->state().dictationSession());
        // The key stays, so that a press can say what is missing.
        QVERIFY(AppCoreInternals::hotkeys(*core).isInstalled());
    }

    void savedKeyBringsTheEngineUp()
    {
        const auto core = startCore();
        QVERIFY(!core->state().backend());
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));
        QVERIFY(awaitOutcome(core->saveCredential(QStringLiteral("  ") + groqKey + QStringLiteral(" \n"),
                                                  LumoCredentialProvider::groq))
                    .succeeded());
        QVERIFY(waitForReloads(*core, reloads + 1));
        QVERIFY(messages(*core).contains(
            QStringLiteral("Groq Whisper backend ready. API key source resolved without exposing key.")));
        QVERIFY(core->state().backend());
        QVERIFY(!core->state().lastError());
        QCOMPARE(core->state().statusMessage(), QStringLiteral("Hold Right Super — Lumo is listening"));
        QVERIFY(AppCoreInternals::hotkeys(*core).isInstalled());

        // The engine talks to the test's loopback root with the trimmed key.
        m_server.enqueue(ScriptedResponse::json(200, R"({"text":"hello"})"));
        const QString audio = m_home->path() + QStringLiteral("/one-second.wav");
        PCM16WAV::write(QByteArray(32000, '\0'), 16000, audio);
        const auto groq = std::dynamic_pointer_cast<const GroqWhisperBackend>(core->state().backend());
        QVERIFY(groq);
        const auto result = awaitOutcome(groq->transcribe(QUrl::fromLocalFile(audio), std::nullopt));
        QVERIFY2(result.succeeded(), qPrintable(result.errorText()));
        const RecordedRequest& request = m_server.requests().constLast();
        QCOMPARE(request.path, QStringLiteral("/openai/v1/audio/transcriptions"));
        QCOMPARE(request.header("authorization"), "Bearer " + groqKey.toUtf8());

        QFile file(DiagnosticsLog::debugLogFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(groqKey.toUtf8()));
    }

    // The desktop's accessibility bus, where the caret is found, is reached when the core starts, not while
    // it is made: the tray popup made in between does not wait for it.
    void theCaretIsFollowedFromTheStartOn()
    {
        DesktopServices desktop = TestDesktop().make();
        auto caret = std::make_unique<AtspiTextCaretLocator>();
        const AtspiTextCaretLocator* locator = caret.get();
        desktop.caretLocator = std::move(caret);
        RunningCore core(new AppCore(std::move(desktop), AppCoreOptions{m_service}));
        QVERIFY(!locator->isConnected());
        core->start();
        QVERIFY(locator->isConnected());
    }

    // A desktop whose shortcut service assigned its own trigger: the ready text names that trigger, and
    // follows it when the desktop announces a change; a status saying something else is left alone.
    void theReadyTextNamesTheTriggerTheDesktopAssigned()
    {
        auto access =
            std::make_shared<KeyboardAccess>(KeyboardAccess{true, {}, false, QStringLiteral("Ctrl+Alt+D")});
        DesktopServices desktop = TestDesktop().make();
        desktop.keyboardAccess = [access] { return *access; };
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        RunningCore core(new AppCore(std::move(desktop), AppCoreOptions{m_service}));
        QSignalSpy finished(core.get(), &AppCore::bootstrapFinished);
        core->start();
        QVERIFY(finished.wait(limitMs));
        AppState& state = AppCoreInternals::state(*core);
        QCOMPARE(state.statusMessage(), QStringLiteral("Hold Ctrl+Alt+D — Lumo is listening"));

        access->assignedTrigger = QStringLiteral("Super+F9");
        Q_EMIT state.keyboardAccessChanged();
        QCOMPARE(state.statusMessage(), QStringLiteral("Hold Super+F9 — Lumo is listening"));
        access->assignedTrigger.clear();
        Q_EMIT state.keyboardAccessChanged();
        QCOMPARE(state.statusMessage(), QStringLiteral("Hold Right Super — Lumo is listening"));

        state.setStatusMessage(QStringLiteral("Something else"));
        access->assignedTrigger = QStringLiteral("Super+F9");
        Q_EMIT state.keyboardAccessChanged();
        QCOMPARE(state.statusMessage(), QStringLiteral("Something else"));
    }

    // Settings that could not be read never cut the history: not the defaults that stand in for them, not the
    // first settings change after them (which stores what stands in), and they never go unsaid. What could
    // not be read is kept aside, and the reload alone never replaces the stored record.
    void unreadableSettingsNeverCutTheHistory_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("storedAs");
        // What the log names as unreadable in a record that could be read; none when it could not.
        QTest::addColumn<QString>("unreadable");
        LumoAppSettings settings = LumoAppSettings::defaults();
        settings.historyLimit = 150;
        settings.vocabulary = QStringList{QStringLiteral("Zizive")};
        const QByteArray encoded = settings.encode();
        QJsonObject document = QJsonDocument::fromJson(encoded).object();
        document.insert(QStringLiteral("historyLimit"), QStringLiteral("150"));
        QTest::newRow("limit of the wrong type")
            << QJsonDocument(document).toJson(QJsonDocument::Compact) << QStringLiteral("data")
            << QStringLiteral("Settings members could not be read and take their defaults: historyLimit");
        document.insert(QStringLiteral("historyLimit"), QJsonValue::Null);
        QJsonArray modes = document.value(QStringLiteral("modes")).toArray();
        modes.append(QStringLiteral("a mode"));
        document.insert(QStringLiteral("modes"), modes);
        document.insert(QStringLiteral("vocabulary"), QJsonArray{QStringLiteral("Zizive"), 7});
        QTest::newRow("null limit, a mode and a word that cannot be read")
            << QJsonDocument(document).toJson(QJsonDocument::Compact) << QStringLiteral("data")
            << QStringLiteral(
                   "Settings members could not be read and take their defaults: historyLimit; list "
                   "elements could not be read and are left out: modes[5], vocabulary[1]");
        QTest::newRow("not JSON") << encoded.left(encoded.size() / 2) << QStringLiteral("data") << QString();
        QTest::newRow("text instead of data") << encoded << QStringLiteral("text") << QString();
        QByteArray noise(600, '\0');
        for (int index = 0; index < noise.size(); ++index) {
            noise[index] = char((index * 7919 + 13) % 251);
        }
        QTest::newRow("settings file of random bytes") << noise << QStringLiteral("file") << QString();
    }

    void unreadableSettingsNeverCutTheHistory()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, storedAs);
        QFETCH(QString, unreadable);
        QVERIFY(writeHistoryFile(150));
        if (storedAs == QLatin1String("data")) {
            UserDefaults::standard().setData(LumoDefaultsKeys::settings(), stored);
        } else if (storedAs == QLatin1String("text")) {
            UserDefaults::standard().setString(LumoDefaultsKeys::settings(), QString::fromUtf8(stored));
        } else {
            m_home->writeFile(QStringLiteral(".config/dk.tesk/lumo.conf"), stored);
        }
        const QString settingsFile = UserDefaults::standard().filePath();
        const QByteArray storedFile = [&] {
            QFile file(settingsFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        // A configured engine clears the last error: the report must survive it.
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        const auto core = startCore();
        QVERIFY(core->state().backend());
        QCOMPARE(core->state().historyItems().size(), 150);
        QCOMPARE(core->state().settings().historyLimit, LumoSettingsDraft::maximumHistoryLimit);
        const std::optional<QString> lastError = core->state().lastError();

        QVERIFY(saveDictation(*core, QStringLiteral("one more")));
        QCOMPARE(core->state().historyItems().size(), 151);

        const QString unreadableLine =
            QStringLiteral("Settings could not be read; defaults in use (a copy is kept at ");
        const auto reported = [&](const QString& start) {
            const QStringList lines = messages(*core);
            return std::count_if(lines.cbegin(), lines.cend(),
                                 [&](const QString& line) { return line.startsWith(start); });
        };
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));
        NotificationCenter::instance().post(lumoSettingsDidChange());
        QVERIFY(waitForReloads(*core, reloads + 1));
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), storedFile);
        file.close();

        // The first change of something else stores what stands in, and cuts nothing either.
        core->updateSettings([](LumoAppSettings& settings) { settings.playSounds = false; });
        QVERIFY(waitForReloads(*core, reloads + 2));
        QVERIFY(saveDictation(*core, QStringLiteral("one more")));
        QCOMPARE(core->state().historyItems().size(), 152);
        QCOMPARE(LumoSettingsStore().load().historyLimit, LumoSettingsDraft::maximumHistoryLimit);
        QCOMPARE(reported(QStringLiteral("The history limit stands at 200")), 1);

        const QDir folder = QFileInfo(settingsFile).dir();
        if (storedAs == QLatin1String("data")) {
            const QStringList copies =
                folder.entryList({QStringLiteral("dk.tesk.lumo.settings.v1-damaged-*")});
            QCOMPARE(copies.size(), 1);
            QFile copied(folder.filePath(copies.constFirst()));
            QVERIFY(copied.open(QIODevice::ReadOnly));
            QCOMPARE(copied.readAll(), stored);
        } else {
            QCOMPARE(folder.entryList({QStringLiteral("dk.tesk.lumo.settings.v1-damaged-*")}), QStringList());
            const QStringList copies = folder.entryList({QStringLiteral("lumo-damaged-*.conf")});
            QCOMPARE(copies.size(), 1);
            QFile copied(folder.filePath(copies.constFirst()));
            QVERIFY(copied.open(QIODevice::ReadOnly));
            QCOMPARE(copied.readAll(), storedFile);
        }
        const QString copy =
            folder.filePath(folder.entryList({QStringLiteral("*-damaged-*")}, QDir::Files).value(0));
        if (!unreadable.isEmpty()) {
            QCOMPARE(core->state().settings().vocabulary, QStringList{QStringLiteral("Zizive")});
            QCOMPARE(core->state().settings().modes, LumoAppSettings::defaults().modes);
            QCOMPARE(lastError, std::nullopt);
            QCOMPARE(reported(unreadableLine), 0);
            QCOMPARE(countOf(*core,
                             unreadable + QStringLiteral(" (a copy of the record is kept at %1)").arg(copy)),
                     1);
            return;
        }
        LumoAppSettings expected = LumoAppSettings::defaults();
        expected.historyLimit = LumoSettingsDraft::maximumHistoryLimit;
        expected.playSounds = false;
        QCOMPARE(core->state().settings(), expected);
        QCOMPARE(reported(unreadableLine), 1);
        QCOMPARE(
            lastError,
            QStringLiteral("Settings could not be read; defaults in use (a copy is kept at %1)").arg(copy));
    }

    // A disk without room fails a settings change and a dictation's history entry alike: both files keep
    // what they held to the last byte, and the user reads why, after the reload that follows the change too.
    void aFullDiskKeepsTheSettingsAndTheHistoryAndSaysSo()
    {
        FullFilesystem disk;
        QVERIFY2(disk.isMounted(), qPrintable(disk.problem()));
        const auto restore = settingsAndHistoryIn(disk.path());
        writeSettings([](LumoAppSettings& settings) { settings.vocabulary = {QStringLiteral("Zizive")}; });
        QVERIFY(writeHistoryFile(20));
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        const auto core = startCore();
        QCOMPARE(core->state().historyItems().size(), 20);
        const auto contents = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QString settingsFile = UserDefaults::standard().filePath();
        const QString historyFile = DictationHistoryStore::defaultFilePath();
        const QByteArray settingsBefore = contents(settingsFile);
        const QByteArray historyBefore = contents(historyFile);
        QVERIFY2(disk.fill(), qPrintable(disk.problem()));
        const QString noRoom = qt_error_string(ENOSPC);

        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));
        core->updateSettings([](LumoAppSettings& settings) { settings.playSounds = false; });
        QVERIFY(waitForReloads(*core, reloads + 1));
        QCOMPARE(contents(settingsFile), settingsBefore);
        const QString failedWrite = QStringLiteral("Could not write \"%1\": %2").arg(settingsFile, noRoom);
        QCOMPARE(core->state().lastError(),
                 QStringLiteral("Settings could not be saved, and the settings file was left as it was: ") +
                     failedWrite);
        QVERIFY(messages(*core).contains(
            QStringLiteral("Settings could not be saved; the settings file keeps what it held: ") +
            failedWrite));

        QVERIFY(saveDictation(*core, QStringLiteral("no room for this one")));
        QCOMPARE(contents(historyFile), historyBefore);
        QCOMPARE(core->state().lastError(),
                 QStringLiteral("Could not write \"%1\": %2").arg(historyFile, noRoom));
        QCOMPARE(core->state().historyItems().size(), 20);
    }

    // A folder that cannot be flushed to the disk once the new file is in place (a file system answering EIO)
    // fails nothing: a settings change is in the file, sent and applied, a dictation's history entry is
    // written and listed, and what the user reads says only that they may not be on the disk yet.
    void aFolderThatCannotBeFlushedKeepsTheChangesAndSaysSo()
    {
        FlushRefusingFolder folder;
        QVERIFY2(folder.isMounted(), qPrintable(folder.problem()));
        const auto restore = settingsAndHistoryIn(folder.path());
        QVERIFY(writeHistoryFile(20));
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        const auto core = startCore();
        QCOMPARE(core->state().historyItems().size(), 20);
        const auto notFlushed = [&](const QString& folderName) {
            return QStringLiteral("the folder \"%1/%2\" could not be flushed to the disk: %3")
                .arg(folder.path(), folderName, qt_error_string(EIO));
        };

        QSignalSpy changed(&UserDefaults::standard(), &UserDefaults::changed);
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));
        core->updateSettings([](LumoAppSettings& settings) { settings.playSounds = false; });
        QVERIFY(waitForReloads(*core, reloads + 1));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(LumoSettingsStore().load().playSounds, false);
        QCOMPARE(core->state().settings().playSounds, false);
        const QString settingsFolder = notFlushed(QStringLiteral("XDG_CONFIG_HOME/dk.tesk"));
        QCOMPARE(core->state().lastError(),
                 QStringLiteral("Settings were saved, but may not be on the disk yet: ") + settingsFolder);
        QCOMPARE(countOf(*core, QStringLiteral("Settings saved, but they may not be on the disk yet: ") +
                                    settingsFolder),
                 1);

        const QString dictated = QStringLiteral("written all the same");
        QVERIFY(saveDictation(*core, dictated));
        QCOMPARE(core->state().historyItems().size(), 21);
        QCOMPARE(core->state().historyItems().constFirst().rawTranscript, dictated);
        QFile history(DictationHistoryStore::defaultFilePath());
        QVERIFY(history.open(QIODevice::ReadOnly));
        QCOMPARE(QJsonDocument::fromJson(history.readAll()).array().size(), 21);
        history.close();
        const QString historyFolder = notFlushed(QStringLiteral("XDG_DATA_HOME/lumo"));
        QCOMPARE(core->state().lastError(),
                 QStringLiteral("The history was saved, but may not be on the disk yet: ") + historyFolder);
        QCOMPARE(countOf(*core, QStringLiteral("History saved, but it may not be on the disk yet: ") +
                                    historyFolder),
                 1);
        QCOMPARE(countOf(*core, QStringLiteral("History saved. insertionStatus=inserted")), 1);
    }

    // The first start writes its migration flag: a settings file that does not parse whole is copied aside
    // first, and the user hears of it. A record that could be read is kept with what else could be; one that
    // could not is stood in for by the defaults with the largest history limit, which the user hears of too.
    void damagedSettingsFileIsCopiedAsideAtTheFirstStart_data()
    {
        QTest::addColumn<bool>("readableRecord");
        QTest::newRow("no record could be read") << false;
        QTest::newRow("the record could be read") << true;
    }

    void damagedSettingsFileIsCopiedAsideAtTheFirstStart()
    {
        QFETCH(bool, readableRecord);
        UserDefaults::standard().setString(QStringLiteral("kept"), QStringLiteral("1"));
        if (readableRecord) {
            writeSettings([](LumoAppSettings& settings) { settings.historyLimit = 40; });
        }
        const QString path = UserDefaults::standard().filePath();
        QFile whole(path);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray contents = whole.readAll() + "[broken\n" + QByteArray(700, 'x') + "\n";
        m_home->writeFile(QStringLiteral(".config/dk.tesk/lumo.conf"), contents);
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        // As main() does: the migration runs before the core exists; its flag follows the keyring's answer,
        // which comes before the core here.
        QVERIFY(awaitOutcome(LumoMigration::runIfNeeded()).succeeded());
        const auto core = startCore();
        const QStringList copies =
            QFileInfo(path).dir().entryList({QStringLiteral("lumo-damaged-*.conf")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        const QString copy = QFileInfo(path).dir().filePath(copies.constFirst());
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), contents);
        QCOMPARE(
            countOf(*core, QStringLiteral("Settings file did not parse whole; it was copied to %1 before a "
                                          "write, which kept what could be read")
                               .arg(copy)),
            1);
        QCOMPARE(UserDefaults::standard().string(QStringLiteral("kept")), QStringLiteral("1"));
        if (readableRecord) {
            QCOMPARE(core->state().settings().historyLimit, 40);
            QCOMPARE(
                core->state().lastError(),
                QStringLiteral("The settings file was damaged. What could be read was kept, and a copy of "
                               "the file is at %1.")
                    .arg(copy));
            return;
        }
        QCOMPARE(core->state().settings().historyLimit, LumoSettingsDraft::maximumHistoryLimit);
        QCOMPARE(LumoSettingsStore().load().historyLimit, LumoSettingsDraft::maximumHistoryLimit);
        const QString unreadable =
            QStringLiteral("Settings could not be read; defaults in use (a copy is kept at %1)").arg(copy);
        QCOMPARE(core->state().lastError(), unreadable);
        QCOMPARE(
            countOf(*core, unreadable + QStringLiteral(": no record could be read from the damaged settings "
                                                       "file")),
            1);
        QCOMPARE(
            countOf(*core, QStringLiteral("The history limit stands at 200 until one is chosen, so that no "
                                          "dictation is deleted for a limit that could not be read")),
            1);
    }

    void settingsWriteDuringADictationIsDeferredAndReplayedOnce_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("starting") << "starting";
        QTest::newRow("recording") << "recording";
        QTest::newRow("forging") << "forging";
    }

    void settingsWriteDuringADictationIsDeferredAndReplayedOnce()
    {
        QFETCH(QString, phase);
        const auto setPhase = [&](AppState& state, bool active) {
            if (phase == QLatin1String("starting")) {
                state.setStarting(active);
            } else if (phase == QLatin1String("recording")) {
                state.setRecording(active);
            } else {
                state.setTranscribing(active);
            }
        };
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        const auto core = startCore();
        const SharedSpeechToTextBackend engine = core->state().backend();
        QVERIFY(engine);
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));

        setPhase(AppCoreInternals::state(*core), true);
        core->updateSettings(
            [](LumoAppSettings& settings) { settings.language = LumoLanguageChoice::danish; });
        QVERIFY(
            awaitOutcome(core->saveCredential(groqKey + QStringLiteral("-new"), LumoCredentialProvider::groq))
                .succeeded());
        const QString deferred = QStringLiteral("Configuration reload deferred — dictation in progress");
        QVERIFY(QTest::qWaitFor([&] { return countOf(*core, deferred) == 1; }, limitMs));
        // No caller can swap the engine under the dictation either.
        QCOMPARE(awaitOutcome(AppCoreInternals::engine(*core).configureBackend()).value, false);
        QVERIFY(messages(*core).contains(
            QStringLiteral("Engine configuration deferred — dictation in progress")));
        QCOMPARE(core->state().backend(), engine);
        QCOMPARE(countOf(*core, QStringLiteral("Reloading configuration")), reloads);

        setPhase(AppCoreInternals::state(*core), false);
        AppCoreInternals::reloader(*core).runDeferredReloadIfNeeded();
        AppCoreInternals::reloader(*core).runDeferredReloadIfNeeded();
        QCOMPARE(countOf(*core, QStringLiteral("Running deferred configuration reload")), 1);
        QCOMPARE(countOf(*core, QStringLiteral("Reloading configuration")), reloads + 1);
        QCOMPARE(countOf(*core, deferred), 1);
        QVERIFY(QTest::qWaitFor([&] { return !AppCoreInternals::reloader(*core).isReloading(); }, limitMs));
        QVERIFY(core->state().backend() != engine);
        QCOMPARE(core->state().settings().language, LumoLanguageChoice::danish);
    }

    // "Try again" on the on-device model's preparation while a dictation runs: nothing is replaced under
    // the dictation, and the retry is not lost: the reload after it builds the engine and warms it anew.
    void warmUpRetryDuringADictationRunsAfterIt()
    {
        LumoAppSettings settings;
        settings.speechBackend = LumoSpeechBackendChoice::localWhisperKit;
        UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
        QVERIFY(TinyWhisperModel::installStandIn(settings.whisperKitModel));
        const auto core = startCore();
        const SharedSpeechToTextBackend engine = core->state().backend();
        QVERIFY(engine);

        AppCoreInternals::state(*core).setRecording(true);
        AppCoreInternals::engine(*core).retryWhisperKitPrewarm();
        QCOMPARE(core->state().backend(), engine);
        AppCoreInternals::state(*core).setRecording(false);
        AppCoreInternals::reloader(*core).runDeferredReloadIfNeeded();
        QCOMPARE(countOf(*core, QStringLiteral("Running deferred configuration reload")), 1);
        QVERIFY(core->state().backend() != engine);
    }

    // Without its model the on-device engine is not set up: no engine that would download over a gigabyte
    // in the middle of the first dictation, and the status says what is missing instead of "Lumo is
    // listening". Once the model is on disk, the next reload builds the engine and warms it.
    void theOnDeviceEngineWaitsForItsModel()
    {
        writeSettings([](LumoAppSettings& settings) {
            settings.speechBackend = LumoSpeechBackendChoice::localWhisperKit;
        });
        const auto core = startCore();
        const QString status =
            QStringLiteral("The Whisper model is not downloaded yet — download it in Settings › Engine");
        QVERIFY(!core->state().backend());
        QVERIFY(!core->state().dictationSession());
        QCOMPARE(core->state().engineSetupProblem().value_or(QString()), status);
        QCOMPARE(core->state().statusMessage(), status);
        QCOMPARE(core->state().whisperKitWarmState(), WhisperKitWarmState::notNeeded());
        QVERIFY(AppCoreInternals::hotkeys(*core).isInstalled());

        QVERIFY(TinyWhisperModel::installStandIn(core->state().settings().whisperKitModel));
        // The stand-in model fails to load, and on a quiet machine that can happen before the reload is seen
        // to end: every state the warm-up passes through is kept, not only the one left at the end.
        QList<WhisperKitWarmState::Kind> seen;
        connect(&core->state(), &AppState::whisperKitWarmStateChanged, this,
                [&] { seen.append(core->state().whisperKitWarmState().kind()); });
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));
        core->requestReload();
        QVERIFY(waitForReloads(*core, reloads + 1));
        QVERIFY(core->state().backend());
        QVERIFY(!core->state().engineSetupProblem());
        QVERIFY(QTest::qWaitFor(
            [&] { return core->state().whisperKitWarmState().kind() == WhisperKitWarmState::Kind::failed; },
            limitMs));
        QCOMPARE(seen, (QList{WhisperKitWarmState::Kind::warming, WhisperKitWarmState::Kind::failed}));
    }

    // A sound server too busy to answer at start leaves the microphone "unknown", which the dashboard shows
    // as missing; once the server answers, the status is right again without a dictation or a reload.
    void anUnansweredMicrophoneCheckIsAskedAgain()
    {
        SilentSoundServer busy;
        QVERIFY(busy.isListening());
        const auto core = startCore();
        QCOMPARE(core->state().microphonePermissionStatus(), QStringLiteral("unknown"));
        busy.recover();
        QVERIFY(QTest::qWaitFor(
            [&] { return core->state().microphonePermissionStatus() == QLatin1String("authorized"); },
            limitMs));
        QCOMPARE(countOf(*core, QStringLiteral("Reloading configuration")), 0);
    }

    // A settings change that none of the pieces is made from (the event sounds) reloads the configuration as
    // always, and rebuilds nothing: the engine (its key read again finds the same), the session with its
    // recorder and the dictation key stay, and neither the desktop's access nor the history file is read
    // again. The sound server is asked off the main thread: a reload never waits for its answer.
    void aChangeThatTouchesNoInputRebuildsNothing()
    {
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        QVERIFY(writeHistoryFile(3));
        int monitors = 0;
        int accessChecks = 0;
        DesktopServices desktop = TestDesktop().make();
        desktop.keyboardMonitors = [&monitors] {
            ++monitors;
            return std::make_unique<QuietKeyboard>();
        };
        desktop.keyboardAccess = [&accessChecks] {
            ++accessChecks;
            return KeyboardAccess{true, {}, false, {}};
        };
        RunningCore core(new AppCore(std::move(desktop), AppCoreOptions{m_service}));
        QSignalSpy finished(core.get(), &AppCore::bootstrapFinished);
        core->start();
        QVERIFY(finished.wait(limitMs));
        const SharedSpeechToTextBackend engine = core->state().backend();
        const std::shared_ptr<DictationSession> session = core->state().dictationSession();
        QVERIFY(engine && session);
        QCOMPARE(monitors, 1);
        const int checks = accessChecks;

        // Behind Lumo's back: a reload that read the history file again would show it.
        QVERIFY(writeHistoryFile(5));
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));
        core->updateSettings([](LumoAppSettings& settings) { settings.playSounds = false; });
        QVERIFY(waitForReloads(*core, reloads + 1));
        QCOMPARE(core->state().backend(), engine);
        QCOMPARE(core->state().dictationSession(), session);
        QVERIFY(AppCoreInternals::hotkeys(*core).isInstalled());
        QCOMPARE(monitors, 1);
        QCOMPARE(accessChecks, checks);
        QCOMPARE(core->state().historyItems().size(), 3);
        QCOMPARE(core->state().settings().playSounds, false);
        QVERIFY(messages(*core).contains(QStringLiteral("Hotkey unchanged; the installed hotkey is kept.")));
        QCOMPARE(core->state().statusMessage(), QStringLiteral("Hold Right Super — Lumo is listening"));

        // A sound server that does not answer: the reload is done before it would.
        SilentSoundServer busy;
        QVERIFY(busy.isListening());
        AppCoreInternals::reloader(*core).reloadConfiguration();
        QCOMPARE(core->state().microphonePermissionStatus(), QStringLiteral("authorized"));
        QCOMPARE(core->state().backend(), engine);
    }

    // A key changed outside Lumo (with secret-tool, a password manager) counts from the next configuration:
    // the engine's key is read from the keyring at every configuration, not kept from the first one.
    void aKeyChangedOutsideLumoCountsFromTheNextConfiguration()
    {
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        const auto core = startCore();
        const SharedSpeechToTextBackend engine = core->state().backend();
        QVERIFY(engine);

        const QByteArray changed = groqKey.toUtf8() + "-changed";
        Keyring::write(m_service, QStringLiteral("groq.api-key"), changed);
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));
        core->updateSettings([](LumoAppSettings& settings) { settings.playSounds = false; });
        QVERIFY(waitForReloads(*core, reloads + 1));
        QVERIFY(core->state().backend() && core->state().backend() != engine);

        m_server.enqueue(ScriptedResponse::json(200, R"({"text":"hello"})"));
        const QString audio = m_home->path() + QStringLiteral("/one-second.wav");
        PCM16WAV::write(QByteArray(32000, '\0'), 16000, audio);
        const auto groq = std::dynamic_pointer_cast<const GroqWhisperBackend>(core->state().backend());
        QVERIFY(groq);
        QVERIFY(awaitOutcome(groq->transcribe(QUrl::fromLocalFile(audio), std::nullopt)).succeeded());
        QCOMPARE(m_server.requests().constLast().header("authorization"), "Bearer " + changed);
    }

    void writesThatLeaveTheEngineAloneKeepItAndComeAsOneReload()
    {
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        const auto core = startCore();
        const SharedSpeechToTextBackend engine = core->state().backend();
        QVERIFY(engine);
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));

        // One write per keystroke in a settings field: one reload, and the engine stays.
        for (const QString& word : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}) {
            core->updateSettings([&](LumoAppSettings& settings) { settings.vocabulary = QStringList{word}; });
        }
        QVERIFY(waitForReloads(*core, reloads + 1));
        QCoreApplication::processEvents();
        QCOMPARE(countOf(*core, QStringLiteral("Reloading configuration")), reloads + 1);
        QCOMPARE(core->state().backend(), engine);
        QVERIFY(messages(*core).contains(
            QStringLiteral("Groq Whisper Large v3 backend unchanged; the running engine is kept.")));

        QVERIFY(awaitOutcome(
                    core->saveCredential(groqKey + QStringLiteral("-other"), LumoCredentialProvider::groq))
                    .succeeded());
        QVERIFY(waitForReloads(*core, reloads + 2));
        QVERIFY(core->state().backend());
        QVERIFY(core->state().backend() != engine);
    }
};

QTEST_MAIN(AppCoreTest)
#include "tst_AppCore.moc"

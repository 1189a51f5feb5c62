// The core's waits: the Ollama probe against loopback servers, the time-out runner with a real child
// process, and an on-device warm-up that a newer configuration supersedes.
#include "Core/AppState.h"
#include "Core/AppStateTimeout.h"
#include "Core/DiagnosticsLog.h"
#include "Core/OllamaProbe.h"
#include "Core/WhisperKitWarmUp.h"
#include "Settings/LumoDefaultsKeys.h"

#include "AsyncTest.h"
#include "EnvLoader.h"
#include "HttpTestServer.h"
#include "Process/Subprocess.h"
#include "TemporaryHome.h"

#include "Intelligence/DictationMode.h"
#include "Platform/UserDefaults.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {
constexpr int limitMs = 60000;

// A prewarm that ignores cancellation, the way a load already inside the engine does, and ends when told.
WhisperKitWarmUp::Prewarm controlledPrewarm(Completion<bool> finish)
{
    return [finish](CancellationToken) -> QCoro::Task<void> {
        if (!co_await finish.wait()) {
            throw EnvError::notSet(QStringLiteral("MODEL"));
        }
    };
}

bool processExists(qint64 pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}
} // namespace

class CoreAsyncTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ollamaProbeCountsAnyAnswer_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
        QTest::newRow("200") << 200;
    }

    void ollamaProbeCountsAnyAnswer()
    {
        QFETCH(int, status);
        HttpTestServer server;
        server.setDefaultResponse(ScriptedResponse::json(status, "{}"));
        const auto reachable =
            awaitOutcome(OllamaProbe::probe(server.baseUrl().resolved(QUrl("/v1/models"))));
        QVERIFY(reachable.succeeded());
        QVERIFY(*reachable.value);
        QCOMPARE(server.requests().constFirst().path, QStringLiteral("/v1/models"));
    }

    void ollamaProbeOfAClosedPortIsUnreachable()
    {
        QTcpServer listener;
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        const quint16 port = listener.serverPort();
        listener.close();
        const auto reachable =
            awaitOutcome(OllamaProbe::probe(QUrl(QStringLiteral("http://127.0.0.1:%1/v1/models").arg(port))));
        QVERIFY(reachable.succeeded());
        QVERIFY(!*reachable.value);
    }

    void ollamaProbeAddress()
    {
        QCOMPARE(OllamaProbe::modelsURL(), QUrl("http://127.0.0.1:11434/v1/models"));
    }

    // The periodic probe runs only while its answer matters (the guide not done, or a mode on the local
    // server), follows the settings and the guide as they change, and probes at once when it starts.
    void ollamaProbeRunsOnlyWhileItMatters()
    {
        const TemporaryHome home;
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        AppState state;
        DiagnosticsLog log(state);
        OllamaProbe probe(state, log);
        probe.startMonitoring();
        QVERIFY(!probe.isMonitoring());

        LumoAppSettings settings = state.settings();
        settings.defaultLLM = LLMSelection{LLMProvider::ollama(), QStringLiteral("gemma3")};
        state.setSettings(settings);
        QVERIFY(probe.isMonitoring());
        // Nothing listens on the server's port here.
        QTRY_COMPARE_WITH_TIMEOUT(state.ollamaReachable(), std::optional(false), limitMs);

        // Only the raw mode left on it: a raw mode asks no language model.
        settings.modes = {DictationMode::builtInModes().constFirst()};
        QCOMPARE(settings.modes.constFirst().behavior, DictationMode::Behavior::insertRaw);
        state.setSettings(settings);
        QVERIFY(!probe.isMonitoring());

        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), false);
        QVERIFY(probe.isMonitoring());
        probe.stop();
        QVERIFY(!probe.isMonitoring());
    }

    void withTimeoutGivesAFastValue()
    {
        const auto outcome =
            awaitOutcome(withTimeout<int>(5, [](CancellationToken token) -> QCoro::Task<int> {
                co_await sleepFor(std::chrono::milliseconds(10), token);
                co_return 42;
            }));
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value, 42);
    }

    void withTimeoutPassesTheOperationsOwnError()
    {
        const auto outcome = awaitOutcome(withTimeout<int>(5, [](CancellationToken) -> QCoro::Task<int> {
            throw EnvError::notSet(QStringLiteral("OWN_ERROR"));
            co_return 0;
        }));
        const auto error = outcome.errorAs<EnvError>();
        QVERIFY(error);
        QCOMPARE(error->name(), QStringLiteral("OWN_ERROR"));
    }

    void withTimeoutEndsASlowOperationAndKillsItsChild()
    {
        QTemporaryDir folder;
        const QString pidFile = folder.filePath(QStringLiteral("pid"));
        const auto outcome = awaitOutcome(withTimeout<RunResult>(0.5, [pidFile](CancellationToken token) {
            return runSubprocess(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("echo $$ > '%1'; exec sleep 60").arg(pidFile)}, {}, {},
                {}, std::move(token));
        }));
        const auto error = outcome.errorAs<AppStateTimeoutError>();
        QVERIFY2(error, qPrintable(outcome.errorText()));
        QCOMPARE(error->seconds(), 0.5);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 pid = file.readAll().trimmed().toLongLong();
        QVERIFY(pid > 0);
        QVERIFY(QTest::qWaitFor([pid] { return !processExists(pid); }, limitMs));
    }

    void timeoutText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("30") << 30.0 << "Operation timed out after 30 seconds";
        QTest::newRow("60") << 60.0 << "Operation timed out after 60 seconds";
        QTest::newRow("59.6") << 59.6 << "Operation timed out after 60 seconds";
    }

    void timeoutText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(AppStateTimeoutError(seconds).description(), text);
    }

    void supersededWarmUpNeverMarksTheNewModelWarm_data()
    {
        QTest::addColumn<bool>("newModelDownloaded");
        QTest::newRow("new model downloaded") << true;
        QTest::newRow("new model not downloaded") << false;
    }

    void supersededWarmUpNeverMarksTheNewModelWarm()
    {
        QFETCH(bool, newModelDownloaded);
        AppState state;
        WhisperKitWarmUp warmUp(state);
        const Completion<bool> oldLoad;
        const Completion<bool> newLoad;
        warmUp.start(true, controlledPrewarm(oldLoad));
        QCOMPARE(state.whisperKitWarmState().kind(), WhisperKitWarmState::Kind::warming);
        warmUp.start(newModelDownloaded, controlledPrewarm(newLoad));
        const WhisperKitWarmState superseding = state.whisperKitWarmState();

        // The old load finishes after the new configuration took over: nothing changes.
        oldLoad.resolve(true);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QCOMPARE(state.whisperKitWarmState(), superseding);

        newLoad.resolve(true);
        const WhisperKitWarmState expected =
            newModelDownloaded ? WhisperKitWarmState::warm() : WhisperKitWarmState::notNeeded();
        QVERIFY(QTest::qWaitFor([&] { return state.whisperKitWarmState() == expected; }, limitMs));
    }

    void failedWarmUpSaysWhy()
    {
        AppState state;
        WhisperKitWarmUp warmUp(state);
        const Completion<bool> load;
        warmUp.start(true, controlledPrewarm(load));
        load.resolve(false);
        const WhisperKitWarmState expected =
            WhisperKitWarmState::failed(QStringLiteral("MODEL not set (checked environment and .env)"));
        QVERIFY(QTest::qWaitFor([&] { return state.whisperKitWarmState() == expected; }, limitMs));
    }
};

QTEST_GUILESS_MAIN(CoreAsyncTest)
#include "tst_CoreAsync.moc"

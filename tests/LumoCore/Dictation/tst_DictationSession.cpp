#include "AsyncTest.h"
#include "Dictation/DictationSession.h"
#include "Foundation/Completion.h"

#include <QTest>

#include <memory>
#include <stdexcept>

namespace {
using Result = DictationSessionCommandResult;
using State = DictationSessionState;

const QDateTime startTime(QDate(2026, 12, 14), QTime(15, 20, 0), Qt::UTC);

class StepError : public LumoError {
public:
    explicit StepError(QString text)
        : m_text(std::move(text))
    {
    }
    QString description() const override { return m_text; }

private:
    QString m_text;
};

// A step the test can hold open until it releases it, or make fail.
struct Step {
    std::optional<Completion<bool>> gate;
    QString failure;
    bool throwPlainException = false;

    void hold() { gate.emplace(); }
    void release()
    {
        if (gate) {
            gate->resolve(true);
        }
    }
    void failWith(QString text) { failure = std::move(text); }
};

// What the session's recorder and steps were asked to do, and how they answer.
struct Probe {
    Step start;
    Step stop;
    Step transcribe;
    Step sink;
    QString transcript = QStringLiteral("  hello world \n");
    std::shared_ptr<PcmChunkChannel> channel = PcmChunkChannel::create();
    QStringList events;
    bool capturing = false;
    QList<SpeechToTextRequest> requests;
    QStringList insertedTexts;
};

// Waits at the step's gate, then throws its failure if it has one.
QCoro::Task<void> pass(Step& step)
{
    if (step.gate) {
        const Completion<bool> gate = *step.gate;
        co_await gate.wait();
    }
    if (step.failure.isEmpty()) {
        co_return;
    }
    if (step.throwPlainException) {
        throw std::runtime_error(step.failure.toStdString());
    }
    throw StepError(step.failure);
}

QCoro::Task<void> recorderStart(std::shared_ptr<Probe> probe)
{
    probe->events.append(QStringLiteral("start"));
    try {
        co_await pass(probe->start);
    } catch (...) {
        probe->events.append(QStringLiteral("start failed"));
        throw;
    }
    probe->capturing = true;
    probe->events.append(QStringLiteral("started"));
}

QCoro::Task<SpeechToTextAudio> recorderStop(std::shared_ptr<Probe> probe)
{
    probe->events.append(probe->capturing ? QStringLiteral("stop")
                                          : QStringLiteral("stop while not capturing"));
    // A stop ends capture even when it then fails to hand over the audio.
    probe->capturing = false;
    co_await pass(probe->stop);
    probe->events.append(QStringLiteral("stopped"));
    co_return SpeechToTextAudio::pcm16Stream(probe->channel, 16000);
}

QCoro::Task<TranscriptionResult> transcribeStep(std::shared_ptr<Probe> probe, SpeechToTextRequest request)
{
    probe->requests.append(std::move(request));
    co_await pass(probe->transcribe);
    co_return TranscriptionResult{
        probe->transcript, QStringLiteral("en"), 0.9, 1.0, 0.2, QStringLiteral("test"), {}};
}

QCoro::Task<void> sinkStep(std::shared_ptr<Probe> probe, QString text)
{
    co_await pass(probe->sink);
    probe->insertedTexts.append(text);
}

std::unique_ptr<DictationSession> makeSession(const std::shared_ptr<Probe>& probe,
                                              DictationInteractionMode mode,
                                              State initialState = State::idle())
{
    auto recorder = std::make_unique<ClosureDictationAudioRecorder>([probe] { return recorderStart(probe); },
                                                                    [probe] { return recorderStop(probe); });
    return std::make_unique<DictationSession>(
        mode, std::move(recorder), QStringLiteral("da"), std::move(initialState),
        [probe](SpeechToTextRequest request) { return transcribeStep(probe, std::move(request)); },
        [probe](QString text) { return sinkStep(probe, std::move(text)); }, [] { return startTime; });
}

Result run(QCoro::Task<Result> task)
{
    Outcome<Result> outcome = awaitOutcome(std::move(task));
    if (!outcome.succeeded()) {
        qFatal("a session command threw: %s", qPrintable(outcome.errorText()));
    }
    return *outcome.value;
}

QString kindName(const Result& result)
{
    switch (result.kind()) {
    case Result::Kind::startedRecording:
        return QStringLiteral("started");
    case Result::Kind::ignored:
        return QStringLiteral("ignored");
    case Result::Kind::cancelled:
        return QStringLiteral("cancelled");
    case Result::Kind::completed:
        return QStringLiteral("completed");
    case Result::Kind::failed:
        return QStringLiteral("failed");
    }
    return {};
}

QString kindName(const State& state)
{
    switch (state.kind()) {
    case State::Kind::idle:
        return QStringLiteral("idle");
    case State::Kind::recording:
        return QStringLiteral("recording");
    case State::Kind::transcribing:
        return QStringLiteral("transcribing");
    case State::Kind::inserting:
        return QStringLiteral("inserting");
    case State::Kind::failed:
        return QStringLiteral("failed");
    }
    return {};
}

QCoro::Task<Result> command(DictationSession& session, const QString& name)
{
    if (name == QLatin1String("begin")) {
        return session.beginInteraction();
    }
    if (name == QLatin1String("end")) {
        return session.endInteraction();
    }
    if (name == QLatin1String("start")) {
        return session.startRecording();
    }
    if (name == QLatin1String("cancel")) {
        return session.cancelRecording();
    }
    return session.stopRecordingAndTranscribe();
}
} // namespace

Q_DECLARE_METATYPE(DictationSessionCommandResult)

class DictationSessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every command in every state, in both modes, with steps that succeed at once.
    void everyCommandInEveryState_data()
    {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("after");
        struct Row {
            const char* before;
            const char* command;
            const char* pushToTalk; // "result state"
            const char* toggle;
        };
        const Row rows[] = {
            {"idle", "begin", "started recording", "started recording"},
            {"idle", "end", "ignored idle", "ignored idle"},
            {"idle", "start", "started recording", "started recording"},
            {"idle", "cancel", "ignored idle", "ignored idle"},
            {"idle", "stop", "ignored idle", "ignored idle"},
            {"recording", "begin", "ignored recording", "completed idle"},
            {"recording", "end", "completed idle", "ignored recording"},
            {"recording", "start", "ignored recording", "ignored recording"},
            {"recording", "cancel", "cancelled idle", "cancelled idle"},
            {"recording", "stop", "completed idle", "completed idle"},
            {"failed", "begin", "started recording", "started recording"},
            {"failed", "end", "ignored failed", "ignored failed"},
            {"failed", "start", "started recording", "started recording"},
            {"failed", "cancel", "ignored failed", "ignored failed"},
            {"failed", "stop", "ignored failed", "ignored failed"},
        };
        for (const Row& row : rows) {
            for (const bool toggle : {false, true}) {
                const QStringList expected =
                    QString::fromLatin1(toggle ? row.toggle : row.pushToTalk).split(' ');
                QTest::addRow("%s, %s, %s", row.before, row.command, toggle ? "toggle" : "push-to-talk")
                    << toggle << row.before << row.command << expected[0] << expected[1];
            }
        }
        // While a transcription or an insertion runs, every command is ignored and nothing changes.
        for (const char* before : {"transcribing", "inserting"}) {
            for (const char* name : {"begin", "end", "start", "cancel", "stop"}) {
                for (const bool toggle : {false, true}) {
                    QTest::addRow("%s, %s, %s", before, name, toggle ? "toggle" : "push-to-talk")
                        << toggle << before << name << "ignored" << before;
                }
            }
        }
    }
    void everyCommandInEveryState()
    {
        QFETCH(bool, toggle);
        QFETCH(QString, before);
        QFETCH(QString, name);
        QFETCH(QString, result);
        QFETCH(QString, after);
        const auto probe = std::make_shared<Probe>();
        const auto mode = toggle ? DictationInteractionMode::toggle : DictationInteractionMode::pushToTalk;
        const auto session = makeSession(
            probe, mode, before == "failed" ? State::failed(QStringLiteral("earlier")) : State::idle());
        std::optional<QCoro::Task<Result>> running;
        if (before != "idle" && before != "failed") {
            QCOMPARE(run(session->startRecording()), Result::startedRecording());
        }
        if (before == "transcribing" || before == "inserting") {
            (before == "transcribing" ? probe->transcribe : probe->sink).hold();
            running.emplace(session->stopRecordingAndTranscribe());
        }
        QCOMPARE(kindName(session->state()), before);

        const Result answer = run(command(*session, name));
        QCOMPARE(kindName(answer), result);
        QCOMPARE(kindName(session->state()), after);
        if (result == "completed") {
            QCOMPARE(answer.insertedText(), std::optional(QStringLiteral("hello world")));
        }
        if (after == "failed") {
            QCOMPARE(session->state(), State::failed(QStringLiteral("earlier")));
        }

        if (running) {
            probe->transcribe.release();
            probe->sink.release();
            QCOMPARE(run(std::move(*running)), Result::completed(QStringLiteral("hello world")));
            QCOMPARE(probe->insertedTexts, QStringList{"hello world"});
        }
        QCOMPARE(probe->capturing, session->state().kind() == State::Kind::recording);
        QVERIFY2(!probe->events.contains("stop while not capturing"), qPrintable(probe->events.join(", ")));
    }

    void pushToTalkHandsTheTrimmedTextToTheSink()
    {
        const auto probe = std::make_shared<Probe>();
        const auto session = makeSession(probe, DictationInteractionMode::pushToTalk);
        QCOMPARE(run(session->beginInteraction()), Result::startedRecording());
        QCOMPARE(session->state(), State::recording(startTime));
        QVERIFY(session->state().isBusy());
        QCOMPARE(run(session->endInteraction()), Result::completed(QStringLiteral("hello world")));
        QCOMPARE(session->state(), State::idle());
        QCOMPARE(probe->insertedTexts, QStringList{"hello world"});
        QCOMPARE(probe->events, (QStringList{"start", "started", "stop", "stopped"}));

        QCOMPARE(probe->requests.size(), 1);
        const SpeechToTextRequest& request = probe->requests.first();
        QCOMPARE(request.languageCode, std::optional(QStringLiteral("da")));
        QCOMPARE(request.vocabulary, QStringList());
        QCOMPARE(request.microphoneProfile, MicrophoneProfile::nearField);
        QCOMPARE(request.transcriptionLatency, TranscriptionLatency::auto_);
        QVERIFY(request.audio.asPcm16Stream());
        QCOMPARE(request.audio.asPcm16Stream()->stream, probe->channel);
    }

    void blankTranscriptCompletesWithoutText_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks and line breaks") << QStringLiteral(" \n\t \r\n");
        QTest::newRow("no-break space") << QStringLiteral("\u00a0 ");
    }
    void blankTranscriptCompletesWithoutText()
    {
        QFETCH(QString, transcript);
        const auto probe = std::make_shared<Probe>();
        probe->transcript = transcript;
        const auto session = makeSession(probe, DictationInteractionMode::pushToTalk);
        QCOMPARE(run(session->beginInteraction()), Result::startedRecording());
        QCOMPARE(run(session->endInteraction()), Result::completed(std::nullopt));
        QCOMPARE(session->state(), State::idle());
        QCOMPARE(probe->insertedTexts, QStringList());
    }

    void failingStepFailsTheDictation_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("plainException");
        QTest::addColumn<QString>("afterBegin");
        QTest::newRow("recorder start") << "start" << false << "failed";
        QTest::newRow("recorder stop") << "stop" << false << "started";
        QTest::newRow("transcribe step") << "transcribe" << false << "started";
        QTest::newRow("transcribe step, not one of our errors") << "transcribe" << true << "started";
        QTest::newRow("text sink") << "sink" << false << "started";
    }
    void failingStepFailsTheDictation()
    {
        QFETCH(QString, step);
        QFETCH(bool, plainException);
        QFETCH(QString, afterBegin);
        const auto probe = std::make_shared<Probe>();
        Step& failing = step == "start"        ? probe->start
                        : step == "stop"       ? probe->stop
                        : step == "transcribe" ? probe->transcribe
                                               : probe->sink;
        failing.failWith(QStringLiteral("The %1 step broke").arg(step));
        failing.throwPlainException = plainException;
        const auto session = makeSession(probe, DictationInteractionMode::pushToTalk);

        const Result begun = run(session->beginInteraction());
        QCOMPARE(kindName(begun), afterBegin);
        const Result finished = afterBegin == "failed" ? begun : run(session->endInteraction());
        const QString message = QStringLiteral("The %1 step broke").arg(step);
        QCOMPARE(finished, Result::failed(message));
        QCOMPARE(session->state(), State::failed(message));
        QCOMPARE(probe->insertedTexts, QStringList());
        QVERIFY(!probe->capturing);

        // A new key press starts over from the failure.
        failing.failWith(QString());
        QCOMPARE(run(session->beginInteraction()), Result::startedRecording());
        QCOMPARE(run(session->endInteraction()), Result::completed(QStringLiteral("hello world")));
    }

    void cancelReadsIdleAtOnceAndIgnoresAFailingStop()
    {
        const auto probe = std::make_shared<Probe>();
        const auto session = makeSession(probe, DictationInteractionMode::pushToTalk);
        QCOMPARE(run(session->beginInteraction()), Result::startedRecording());
        probe->stop.hold();
        probe->stop.failWith(QStringLiteral("Microphone recording is not active"));
        QCoro::Task<Result> cancelling = session->cancelRecording();
        QCOMPARE(session->state(), State::idle());
        QCOMPARE(run(session->endInteraction()), Result::ignored());
        probe->stop.release();
        QCOMPARE(run(std::move(cancelling)), Result::cancelled());
        QCOMPARE(session->state(), State::idle());
        QCOMPARE(probe->requests.size(), 0);
    }

    // A key released (or Esc pressed) while the recorder is still starting: the stop waits for the start,
    // the recorder ends up stopped, and the superseded begin answers ignored.
    void stopDuringAPendingStartWaitsForIt_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("startFails");
        QTest::addColumn<QString>("stateWhileStarting");
        QTest::addColumn<Result>("expected");
        QTest::addColumn<QStringList>("events");
        const QStringList stopped{"start", "started", "stop", "stopped"};
        const QStringList neverStarted{"start", "start failed"};
        const Result startFailure = Result::failed(QStringLiteral("The microphone is busy"));
        QTest::newRow("key up") << "end" << false << "transcribing"
                                << Result::completed(QStringLiteral("hello world")) << stopped;
        QTest::newRow("key up, start fails")
            << "end" << true << "transcribing" << startFailure << neverStarted;
        QTest::newRow("Esc") << "cancel" << false << "idle" << Result::cancelled() << stopped;
        QTest::newRow("Esc, start fails")
            << "cancel" << true << "idle" << Result::cancelled() << neverStarted;
        QTest::newRow("second press in toggle mode")
            << "toggle" << false << "transcribing" << Result::completed(QStringLiteral("hello world"))
            << stopped;
    }
    void stopDuringAPendingStartWaitsForIt()
    {
        QFETCH(QString, command);
        QFETCH(bool, startFails);
        QFETCH(QString, stateWhileStarting);
        QFETCH(Result, expected);
        QFETCH(QStringList, events);
        const auto probe = std::make_shared<Probe>();
        const bool toggle = command == "toggle";
        const auto session = makeSession(probe, toggle ? DictationInteractionMode::toggle
                                                       : DictationInteractionMode::pushToTalk);
        probe->start.hold();
        if (startFails) {
            probe->start.failWith(QStringLiteral("The microphone is busy"));
        }
        QCoro::Task<Result> beginning = session->beginInteraction();
        QCOMPARE(session->state(), State::recording(startTime));

        QCoro::Task<Result> stopping = toggle             ? session->beginInteraction()
                                       : command == "end" ? session->endInteraction()
                                                          : session->cancelRecording();
        QCOMPARE(kindName(session->state()), stateWhileStarting);
        QCOMPARE(probe->events, QStringList{"start"});

        probe->start.release();
        QCOMPARE(run(std::move(beginning)), Result::ignored());
        QCOMPARE(run(std::move(stopping)), expected);
        QCOMPARE(probe->events, events);
        QVERIFY(!probe->capturing);
        QCOMPARE(session->state().isBusy(), false);

        // The session is usable again.
        probe->start.failWith(QString());
        QCOMPARE(run(session->beginInteraction()), Result::startedRecording());
        QCOMPARE(run(session->cancelRecording()), Result::cancelled());
        QVERIFY(!probe->capturing);
    }

    // Esc and a new key press while the first recording is still starting: the recorder starts, stops and
    // starts again in that order, and only the new recording is left capturing.
    void pressAgainAfterCancellingAPendingStart()
    {
        const auto probe = std::make_shared<Probe>();
        const auto session = makeSession(probe, DictationInteractionMode::pushToTalk);
        probe->start.hold();
        QCoro::Task<Result> first = session->beginInteraction();
        QCoro::Task<Result> cancelling = session->cancelRecording();
        QCoro::Task<Result> second = session->beginInteraction();
        QCOMPARE(session->state(), State::recording(startTime));
        QCOMPARE(run(session->beginInteraction()), Result::ignored());

        probe->start.release();
        QCOMPARE(run(std::move(first)), Result::ignored());
        QCOMPARE(run(std::move(cancelling)), Result::cancelled());
        QCOMPARE(run(std::move(second)), Result::startedRecording());
        QCOMPARE(probe->events, (QStringList{"start", "started", "stop", "stopped", "start", "started"}));
        QCOMPARE(session->state(), State::recording(startTime));
        QCOMPARE(run(session->endInteraction()), Result::completed(QStringLiteral("hello world")));
        QVERIFY(!probe->capturing);
    }

    void commandTaskOutlivesTheSession()
    {
        const auto probe = std::make_shared<Probe>();
        auto session = makeSession(probe, DictationInteractionMode::pushToTalk);
        QCOMPARE(run(session->beginInteraction()), Result::startedRecording());
        probe->transcribe.hold();
        QCoro::Task<Result> ending = session->endInteraction();
        session.reset();
        probe->transcribe.release();
        QCOMPARE(run(std::move(ending)), Result::completed(QStringLiteral("hello world")));
        QCOMPARE(probe->insertedTexts, QStringList{"hello world"});
    }
};

QTEST_GUILESS_MAIN(DictationSessionTest)
#include "tst_DictationSession.moc"

// lumo-test-resource: microphone
#include "AsyncTest.h"
#include "AudioRecorder.h"
#include "Dictation/MicrophoneDictationAudioRecorder.h"
#include "TestMicrophone.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>

namespace {
using Kind = MicrophoneDictationAudioRecorderError::Kind;
using namespace TestMicrophone;

template <typename T> std::optional<Kind> failureKind(const Outcome<T>& outcome)
{
    const auto error = outcome.template errorAs<MicrophoneDictationAudioRecorderError>();
    return error ? std::optional<Kind>(error->kind()) : std::nullopt;
}

QByteArray readAll(const SpeechToTextAudio& audio)
{
    const auto* stream = audio.asPcm16Stream();
    if (!stream) {
        return {};
    }
    return awaitOutcome(stream->stream->readAll()).value.value_or(QByteArray());
}
} // namespace

class MicrophoneDictationAudioRecorderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "run through scripts/test.sh");
    }

    void cleanup() { pactl({QStringLiteral("set-default-source"), QStringLiteral("lumo_mic")}); }

    // Before any recording: the process keeps its one connection to the sound server from its first
    // recording on, and only a new connection looks for the server that PULSE_SERVER names.
    void stopWhileIdleOrAfterAFailedStart()
    {
        MicrophoneDictationAudioRecorder recorder;
        QCOMPARE(failureKind(awaitOutcome(recorder.stopRecording())), Kind::notRecording);

        const QByteArray saved = qgetenv("PULSE_SERVER");
        QTemporaryDir folder;
        qputenv("PULSE_SERVER", "unix:" + folder.filePath(QStringLiteral("no-server")).toUtf8());
        auto start = awaitOutcome(recorder.startRecording());
        qputenv("PULSE_SERVER", saved);
        const auto startError = start.errorAs<AudioRecorderError>();
        QVERIFY(startError);
        QCOMPARE(startError->kind(), AudioRecorderError::Kind::engineStartFailed);
        QCOMPARE(failureKind(awaitOutcome(recorder.stopRecording())), Kind::notRecording);
        QVERIFY(awaitOutcome(recorder.startRecording()).succeeded());
        QVERIFY(awaitOutcome(recorder.stopRecording()).succeeded());
    }

    void errorTexts()
    {
        QCOMPARE(MicrophoneDictationAudioRecorderError(Kind::alreadyRecording).description(),
                 QStringLiteral("Microphone recording is already active"));
        QCOMPARE(MicrophoneDictationAudioRecorderError(Kind::notRecording).description(),
                 QStringLiteral("Microphone recording is not active"));
        QVERIFY(MicrophoneDictationAudioRecorderError(Kind::notRecording) ==
                MicrophoneDictationAudioRecorderError(Kind::notRecording));
        QCOMPARE(qHash(MicrophoneDictationAudioRecorderError(Kind::notRecording)),
                 qHash(MicrophoneDictationAudioRecorderError(Kind::notRecording)));
    }

    void recordsAndHandsOverTheStream()
    {
        std::atomic<int> levels{0};
        MicrophoneDictationAudioRecorder recorder([&levels](double level) { levels += level > 0.3 ? 1 : 0; });
        QVERIFY(awaitOutcome(recorder.startRecording()).succeeded());
        const QByteArray sent = sine(8000);
        feed(sent);
        QTRY_VERIFY(levels > 0);
        auto audio = awaitOutcome(recorder.stopRecording());
        QVERIFY2(audio.succeeded(), qPrintable(audio.errorText()));
        const auto* stream = audio.value->asPcm16Stream();
        QVERIFY(stream);
        QCOMPARE(stream->sampleRate, 16000);
        const QByteArray received = readAll(*audio.value);
        QVERIFY(!received.isEmpty());
        QCOMPARE(received, sent.left(received.size()));
        QVERIFY(sourceOutputs().isEmpty());
    }

    void secondStartFailsAndKeepsTheFirstRecording()
    {
        MicrophoneDictationAudioRecorder recorder;
        QVERIFY(awaitOutcome(recorder.startRecording()).succeeded());
        QCOMPARE(failureKind(awaitOutcome(recorder.startRecording())), Kind::alreadyRecording);
        QVERIFY(awaitOutcome(recorder.stopRecording()).succeeded());
        QCOMPARE(failureKind(awaitOutcome(recorder.stopRecording())), Kind::notRecording);
    }

    void diagnosticsReachTheOwner()
    {
        std::mutex mutex;
        QStringList lines;
        MicrophoneDictationAudioRecorder recorder({}, [&](const QString& line) {
            std::lock_guard lock(mutex);
            lines.append(line);
        });
        QVERIFY(awaitOutcome(recorder.startRecording()).succeeded());
        // The server moves streams that follow the default source when the default changes.
        QVERIFY(pactl({QStringLiteral("set-default-source"), QStringLiteral("lumo_null.monitor")}));
        pactl({QStringLiteral("set-default-source"), QStringLiteral("lumo_mic")});
        QTRY_VERIFY([&] {
            std::lock_guard lock(mutex);
            return lines.contains(
                QStringLiteral("AudioRecorder input moved to source lumo_mic; capture continues."));
        }());
        QVERIFY(awaitOutcome(recorder.stopRecording()).succeeded());
    }

    // The session may let go of the key before the microphone has started: the stop waits for the start and
    // then ends that recording, so nothing is left recording.
    void stopDuringStartWaitsForIt()
    {
        MicrophoneDictationAudioRecorder recorder;
        QCoro::Task<void> start = recorder.startRecording();
        QCoro::Task<SpeechToTextAudio> stop = recorder.stopRecording();
        QVERIFY(awaitOutcome(std::move(start)).succeeded());
        auto audio = awaitOutcome(std::move(stop));
        QVERIFY2(audio.succeeded(), qPrintable(audio.errorText()));
        QVERIFY(audio.value->asPcm16Stream());
        QCOMPARE(failureKind(awaitOutcome(recorder.stopRecording())), Kind::notRecording);
    }
};

QTEST_GUILESS_MAIN(MicrophoneDictationAudioRecorderTest)
#include "tst_MicrophoneDictationAudioRecorder.moc"

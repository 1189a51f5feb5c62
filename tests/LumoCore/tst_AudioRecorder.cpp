// lumo-test-resource: microphone
#include "AsyncTest.h"
#include "AudioRecorder.h"
#include "Foundation/Timeout.h"
#include "TestMicrophone.h"
#include "TestWait.h"

#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <mutex>

using namespace std::chrono_literals;
using namespace TestMicrophone;

namespace {
constexpr double sineAmplitude = 0.5;

QByteArray samples(std::initializer_list<qint16> values)
{
    QByteArray bytes;
    for (qint16 value : values) {
        char raw[2];
        qToLittleEndian<qint16>(value, raw);
        bytes.append(raw, 2);
    }
    return bytes;
}

// pactl cannot kill a stream; the server's command-line module can. It runs on a socket of our own for the
// length of the call.
bool killSourceOutput(const QString& index)
{
    QTemporaryDir folder;
    const QString socketPath = folder.filePath(QStringLiteral("cli"));
    const auto module = pactl({QStringLiteral("load-module"), QStringLiteral("module-cli-protocol-unix"),
                               QStringLiteral("socket=") + socketPath});
    if (!module) {
        return false;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    bool sent = socket.waitForConnected(TestWait::limitMs());
    if (sent) {
        socket.write(QStringLiteral("kill-source-output %1\n").arg(index).toUtf8());
        sent = socket.waitForBytesWritten(TestWait::limitMs()) &&
               QTest::qWaitFor([] { return sourceOutputs().isEmpty(); }, TestWait::limitMs());
    }
    pactl({QStringLiteral("unload-module"), *module});
    return sent;
}

// Reads chunks as they arrive until at least `count` bytes came; the time limit only guards against a hang.
QCoro::Task<QByteArray> readAtLeast(std::shared_ptr<PcmChunkChannel> channel, qsizetype count)
{
    auto read = [channel, count](CancellationToken token) -> QCoro::Task<QByteArray> {
        QByteArray bytes;
        while (bytes.size() < count) {
            auto chunk = co_await channel->next(token);
            if (!chunk) {
                break;
            }
            bytes.append(*chunk);
        }
        co_return bytes;
    };
    auto result = co_await raceWithTimeout<QByteArray>(60s, read);
    co_return result.value_or(QByteArray());
}

// Collects what the recorder reports from its audio thread.
struct Reports {
    std::mutex mutex;
    QList<double> levels;
    QStringList lines;

    void attach(AudioRecorder& recorder)
    {
        recorder.diagnosticLog = [this](const QString& line) {
            std::lock_guard lock(mutex);
            lines.append(line);
        };
    }
    std::function<void(double)> levelSink()
    {
        return [this](double level) {
            std::lock_guard lock(mutex);
            levels.append(level);
        };
    }
    bool hasLine(const QString& text)
    {
        std::lock_guard lock(mutex);
        return lines.contains(text);
    }
    bool hasLineStartingWith(const QString& text)
    {
        std::lock_guard lock(mutex);
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&](const QString& line) { return line.startsWith(text); });
    }
};
} // namespace

class AudioRecorderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("PULSE_SERVER"), "run through scripts/test.sh");
        QVERIFY2(QFile::exists(fifo()), "the microphone fifo of scripts/test.sh is missing");
        QVERIFY(sourceOutputs().isEmpty());
    }

    void cleanup()
    {
        pactl({QStringLiteral("set-default-source"), QStringLiteral("lumo_mic")});
        QTRY_VERIFY_WITH_TIMEOUT(sourceOutputs().isEmpty(), TestWait::limitMs());
    }

    void level_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<double>("expected");
        QTest::newRow("empty") << QByteArray() << 0.0;
        QTest::newRow("one byte") << QByteArray(1, '\x7f') << 0.0;
        QTest::newRow("silence") << QByteArray(4096, '\0') << 0.0;
        QTest::newRow("full scale") << samples({32767, 32767, 32767}) << 1.0;
        QTest::newRow("most negative") << samples({-32768}) << 32768.0 / 32767.0;
        QTest::newRow("trailing odd byte ignored") << samples({32767, -32767}) + QByteArray(1, '\x7f') << 1.0;
        QTest::newRow("mixed") << samples({32767, 0}) << std::sqrt(0.5);
        QTest::newRow("sine") << sine(16000) << sineAmplitude / std::sqrt(2.0);
    }

    void level()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(double, expected);
        QVERIFY2(std::abs(AudioRecorder::pcm16RMSLevel(chunk) - expected) < 1e-4,
                 qPrintable(QString::number(AudioRecorder::pcm16RMSLevel(chunk))));
    }

    void recordsTheDefaultSourceAs16kMono()
    {
        Reports reports;
        AudioRecorder recorder;
        reports.attach(recorder);
        auto channel = recorder.start(reports.levelSink());

        const QStringList streams = sourceOutputs();
        QCOMPARE(streams.size(), 1);
        QVERIFY2(streams.first().contains(QStringLiteral("s16le 1ch 16000Hz")), qPrintable(streams.first()));

        const QByteArray sent = sine(16000);
        feed(sent);
        auto received = awaitOutcome(readAtLeast(channel, sent.size()));
        QVERIFY(received.succeeded());
        recorder.stop();
        auto rest = awaitOutcome(channel->readAll());
        QVERIFY(rest.succeeded());
        QCOMPARE(*received.value + *rest.value, sent);
        QVERIFY(sourceOutputs().isEmpty());

        std::lock_guard lock(reports.mutex);
        QVERIFY(!reports.levels.isEmpty());
        for (double level : std::as_const(reports.levels)) {
            QVERIFY2(std::abs(level - sineAmplitude / std::sqrt(2.0)) < 0.02,
                     qPrintable(QString::number(level)));
        }
        QVERIFY2(reports.lines.isEmpty(), qPrintable(reports.lines.join(QLatin1Char('\n'))));
    }

    void stopIsSafeToRepeatAndWithoutStart()
    {
        AudioRecorder idle;
        idle.stop();
        idle.stop();

        AudioRecorder recorder;
        auto channel = recorder.start();
        recorder.stop();
        recorder.stop();
        auto rest = awaitOutcome(channel->readAll());
        QVERIFY(rest.succeeded());
        QVERIFY(rest.value->isEmpty());
        QVERIFY(sourceOutputs().isEmpty());
    }

    void followsTheServerWhenTheSourceDisappears()
    {
        QTemporaryDir folder;
        const QString otherFifo = folder.filePath(QStringLiteral("other.fifo"));
        const auto module = pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                                   QStringLiteral("source_name=lumo_other"),
                                   QStringLiteral("file=") + otherFifo, QStringLiteral("format=s16le"),
                                   QStringLiteral("rate=16000"), QStringLiteral("channels=1")});
        QVERIFY(module && !module->isEmpty());
        pactl({QStringLiteral("set-default-source"), QStringLiteral("lumo_other")});

        Reports reports;
        AudioRecorder recorder;
        reports.attach(recorder);
        auto channel = recorder.start(reports.levelSink());
        const QByteArray first = sine(4000, 0.25);
        feed(first, otherFifo);
        auto beforeMove = awaitOutcome(readAtLeast(channel, first.size()));
        QCOMPARE(*beforeMove.value, first);

        QVERIFY(pactl({QStringLiteral("unload-module"), *module}));
        QTRY_VERIFY_WITH_TIMEOUT(reports.hasLine(QStringLiteral(
                                     "AudioRecorder input moved to source lumo_mic; capture continues.")),
                                 20000);

        const QByteArray second = sine(4000, 0.75);
        feed(second);
        auto afterMove = awaitOutcome(readAtLeast(channel, second.size()));
        QCOMPARE(*afterMove.value, second);
        recorder.stop();
        QVERIFY(awaitOutcome(channel->readAll()).value->isEmpty());
    }

    void streamKilledByTheServerEndsTheChannel()
    {
        Reports reports;
        AudioRecorder recorder;
        reports.attach(recorder);
        auto channel = recorder.start();
        const QByteArray sent = sine(3200);
        feed(sent);
        auto received = awaitOutcome(readAtLeast(channel, sent.size()));
        QCOMPARE(*received.value, sent);

        const QStringList streams = sourceOutputs();
        QCOMPARE(streams.size(), 1);
        const QString index = streams.first().section(QLatin1Char('\t'), 0, 0);
        QVERIFY(killSourceOutput(index));

        // The channel ends without stop(): nobody is left waiting for audio that cannot come.
        auto rest = awaitOutcome(readAtLeast(channel, 1));
        QVERIFY(rest.succeeded());
        QVERIFY(rest.value->isEmpty());
        QVERIFY(
            reports.hasLineStartingWith(QStringLiteral("AudioRecorder capture ended by the sound server (")));
        recorder.stop();
    }

    void unreachableServerFailsToStart()
    {
        const QByteArray saved = qgetenv("PULSE_SERVER");
        QTemporaryDir folder;
        qputenv("PULSE_SERVER", "unix:" + folder.filePath(QStringLiteral("no-server")).toUtf8());
        AudioRecorder recorder;
        std::optional<AudioRecorderError> failure;
        try {
            recorder.start();
        } catch (const AudioRecorderError& error) {
            failure = error;
        }
        qputenv("PULSE_SERVER", saved);
        QVERIFY(failure);
        QCOMPARE(failure->kind(), AudioRecorderError::Kind::engineStartFailed);
        QVERIFY2(failure->description().startsWith(QStringLiteral("PulseAudio capture start failed: ")),
                 qPrintable(failure->description()));
        QVERIFY(!failure->detail().isEmpty());
        recorder.stop();
    }
};

QTEST_GUILESS_MAIN(AudioRecorderTest)
#include "tst_AudioRecorder.moc"

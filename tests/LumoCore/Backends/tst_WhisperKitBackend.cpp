#include "AsyncTest.h"
#include "Backends/OnDevice/WhisperContext.h"
#include "Backends/OnDevice/WhisperModelStore.h"
#include "Backends/Upload/PCM16WAV.h"
#include "Backends/WhisperKitBackend.h"
#include "Foundation/Detached.h"
#include "Foundation/Timeout.h"
#include "HttpTestServer.h"
#include "SpeechToText/SpeechToTextBackendError.h"
#include "TemporaryHome.h"
#include "TinyWhisperModel.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

namespace {
QByteArray pcm(int seconds, double frequency)
{
    QByteArray bytes(seconds * 16000 * 2, Qt::Uninitialized);
    for (int i = 0; i < seconds * 16000; ++i) {
        const auto value = qint16(std::lround(8000.0 * std::sin(2.0 * M_PI * frequency * i / 16000.0)));
        qToLittleEndian(value, bytes.data() + 2 * i);
    }
    return bytes;
}

SpeechToTextRequest streamRequest(const QByteArray& bytes, std::optional<QString> language = std::nullopt,
                                  qint64 rate = 16000)
{
    auto channel = PcmChunkChannel::create();
    channel->push(bytes);
    channel->finish();
    return SpeechToTextRequest{SpeechToTextAudio::pcm16Stream(channel, rate), std::move(language), {}};
}

// Collects the engine's diagnostic lines in order.
struct LogLines {
    std::shared_ptr<QStringList> lines = std::make_shared<QStringList>();
    DiagnosticSink sink() const
    {
        return [lines = lines](const QString& line) { lines->append(line); };
    }
    qsizetype count(const QString& prefix) const
    {
        return std::count_if(lines->cbegin(), lines->cend(),
                             [&](const QString& l) { return l.startsWith(prefix); });
    }
};

// Noise long enough that a transcription is still running when the test cancels it.
QByteArray noise(int seconds)
{
    QByteArray bytes(seconds * 32000, Qt::Uninitialized);
    quint32 state = 7;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    return bytes;
}

// Runs `task` without waiting and records its outcome into `slot`.
template <typename T>
QCoro::Task<void> record(QCoro::Task<T> task, std::shared_ptr<std::optional<Outcome<T>>> slot,
                         std::shared_ptr<QList<int>> finishOrder, int index)
{
    Outcome<T> outcome = co_await detail::capture(std::move(task));
    *slot = std::move(outcome);
    finishOrder->append(index);
}

const QRegularExpression tokenWords(QStringLiteral("^( ?w\\d+)*$"));
} // namespace

class WhisperKitBackendTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_models;
    WhisperModelFile m_tiny;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_models.isValid());
        m_tiny = TinyWhisperModel::install(m_models.path());
    }

    void describesItself()
    {
        const WhisperKitBackend backend(QStringLiteral("small"));
        QCOMPARE(backend.id(), QStringLiteral("local-whisperkit"));
        QCOMPARE(backend.displayName(), QStringLiteral("Local Whisper (small)"));
        QCOMPARE(backend.shortName(), QStringLiteral("Whisper"));
        const auto capabilities = backend.capabilities();
        QVERIFY(capabilities.supportsFileTranscription && capabilities.supportsLanguageHints);
        QVERIFY(capabilities.supportsTimestamps && capabilities.runsLocally);
        QVERIFY(!capabilities.supportsStreamingTranscription && !capabilities.requiresNetwork);
        QVERIFY(capabilities.requiredCredentialKeys.isEmpty());
        QCOMPARE(capabilities.supportedSampleRates, QList<qint64>{16000});
        QCOMPARE(WhisperKitBackend::defaultModel(), WhisperKitBackend::availableModelIDs().constFirst());
    }

    void transcribesAFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("sine.wav"));
        PCM16WAV::write(pcm(1, 440), 16000, path);
        LogLines log;
        const WhisperKitBackend backend(m_tiny, m_models.path(), log.sink(), 1);
        const SpeechToTextRequest request{
            SpeechToTextAudio::file(QUrl::fromLocalFile(path)), std::nullopt, {}};
        const auto outcome = awaitOutcome(backend.transcribe(request));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QVERIFY(QFile::exists(path));
    }

    void transcribesGeneratedAudio_data()
    {
        QTest::addColumn<QByteArray>("audio");
        QTest::addColumn<std::optional<QString>>("language");
        QTest::addColumn<QString>("loggedLanguage");
        QTest::newRow("silence, auto") << QByteArray(3 * 32000, '\0') << std::optional<QString>() << "auto";
        QTest::newRow("sine, empty code") << pcm(2, 440) << std::optional<QString>(QString()) << "auto";
        QTest::newRow("sine, da") << pcm(2, 440) << std::optional<QString>(QStringLiteral("da")) << "da";
        QTest::newRow("sine, EN-us") << pcm(2, 300) << std::optional<QString>(QStringLiteral("EN-us"))
                                     << "en";
        QTest::newRow("unknown code") << pcm(1, 300) << std::optional<QString>(QStringLiteral("zz")) << "zz";
    }

    void transcribesGeneratedAudio()
    {
        QFETCH(QByteArray, audio);
        QFETCH(std::optional<QString>, language);
        QFETCH(QString, loggedLanguage);
        LogLines log;
        const WhisperKitBackend backend(m_tiny, m_models.path(), log.sink(), 1);
        const auto outcome = awaitOutcome(backend.transcribe(streamRequest(audio, language)));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        const TranscriptionResult& result = *outcome.value;
        QCOMPARE(result.text, result.text.trimmed());
        QVERIFY2(tokenWords.match(result.text).hasMatch(), qPrintable(result.text));
        QCOMPARE(result.backend, QStringLiteral("Local Whisper (tiny-test)"));
        QCOMPARE(result.audioDurationSeconds, double(audio.size() / 2) / 16000.0);
        QVERIFY(!result.rawJSON && !result.languageConfidence);
        QVERIFY(result.elapsedSeconds > 0);
        if (loggedLanguage == QStringLiteral("da") || loggedLanguage == QStringLiteral("en")) {
            QCOMPARE(result.detectedLanguage, std::optional<QString>(loggedLanguage));
        }
        QCOMPARE(log.lines->constFirst(),
                 QStringLiteral("WhisperKit starting. model=tiny-test, language=%1, downloadBase=%2")
                     .arg(loggedLanguage, m_models.path()));
        QVERIFY(log.lines->constLast().startsWith(
            QStringLiteral("WhisperKit completed. textLength=%1, elapsed=").arg(result.text.size())));
        QVERIFY(QRegularExpression(QStringLiteral("elapsed=\\d+\\.\\d\\ds$"))
                    .match(log.lines->constLast())
                    .hasMatch());
    }

    // Longer than one 30-second window, so the engine decodes the audio in at least two segments; the tiny
    // model gives a shorter input a single segment.
    void segmentsJoinWithOneBlank()
    {
        const QByteArray audio = pcm(31, 440);
        const auto context = WhisperContext::load(WhisperModelStore::modelFilePath(m_models.path(), m_tiny));
        WhisperDecodingOptions options;
        options.language = QStringLiteral("da");
        options.threads = 1;
        std::vector<float> samples(size_t(audio.size() / 2));
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = float(qFromLittleEndian<qint16>(audio.constData() + 2 * i)) / 32768.0f;
        }
        const std::atomic_bool abort = false;
        const QStringList segments = context->transcribe(samples, options, abort).segments;
        QVERIFY2(segments.size() >= 2, qPrintable(segments.join(QLatin1Char('|'))));
        QVERIFY(segments.constFirst().startsWith(QLatin1Char(' ')));

        const WhisperKitBackend backend(m_tiny, m_models.path(), {}, 1);
        const auto outcome = awaitOutcome(backend.transcribe(streamRequest(audio, QStringLiteral("da"))));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->text, segments.join(QString()).trimmed());
        QVERIFY2(tokenWords.match(outcome.value->text).hasMatch(), qPrintable(outcome.value->text));
    }

    void refusesAudioItCannotTake_data()
    {
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("44.1 kHz") << qint64(44100) << QByteArray(100, '\1')
                                  << "WhisperKit expects PCM s16le mono at 16000 Hz; received 44100 Hz.";
        QTest::newRow("8 kHz") << qint64(8000) << QByteArray(100, '\1')
                               << "WhisperKit expects PCM s16le mono at 16000 Hz; received 8000 Hz.";
        QTest::newRow("empty") << qint64(16000) << QByteArray() << "recorded audio is empty";
    }

    void refusesAudioItCannotTake()
    {
        QFETCH(qint64, rate);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const WhisperKitBackend backend(m_tiny, m_models.path());
        const SpeechToTextRequest request = streamRequest(bytes, std::nullopt, rate);
        const auto outcome = awaitOutcome(backend.transcribe(request));
        const auto error = outcome.errorAs<SpeechToTextBackendError>();
        QVERIFY2(error, qPrintable(outcome.errorText()));
        QCOMPARE(*error,
                 SpeechToTextBackendError::unsupportedAudio(QStringLiteral("local-whisperkit"), reason));
        if (!bytes.isEmpty()) {
            // The stream was left unread.
            const auto first = awaitOutcome(request.audio.asPcm16Stream()->stream->next());
            QCOMPARE(first.value, std::optional<std::optional<QByteArray>>(bytes));
        }
    }

    void warmUpRunsOnceAndSharesTheLoad()
    {
        LogLines log;
        const WhisperKitBackend backend(m_tiny, m_models.path(), log.sink(), 1);
        const WhisperKitBackend copy = backend;
        auto order = std::make_shared<QList<int>>();
        auto warm = std::make_shared<std::optional<Outcome<void>>>();
        auto dictation = std::make_shared<std::optional<Outcome<TranscriptionResult>>>();
        // Started together: both find no model, one load serves both.
        startDetached(record(backend.prewarm(), warm, order, 0), QStringLiteral("warm-up"));
        startDetached(record(copy.transcribe(streamRequest(pcm(1, 200))), dictation, order, 1),
                      QStringLiteral("dictation"));
        QTRY_COMPARE_WITH_TIMEOUT(order->size(), 2, 120000);
        QVERIFY2((*warm)->succeeded(), qPrintable((*warm)->errorText()));
        QVERIFY2((*dictation)->succeeded(), qPrintable((*dictation)->errorText()));
        QCOMPARE(*order, (QList<int>{0, 1}));
        QCOMPARE(log.count(QStringLiteral("WhisperKit loading model 'tiny-test'")), 1);
        QCOMPARE(log.count(QStringLiteral("WhisperKit model ready.")), 1);
        QCOMPARE(log.count(QStringLiteral("WhisperKit prewarm: ")), 1);
        QCOMPARE(log.count(QStringLiteral("WhisperKit prewarm complete.")), 1);

        // Warm already: a second warm-up does nothing at all.
        const qsizetype before = log.lines->size();
        QVERIFY(awaitOutcome(copy.prewarm()).succeeded());
        QCOMPARE(log.lines->size(), before);
    }

    void callersRunInArrivalOrder()
    {
        const WhisperKitBackend backend(m_tiny, m_models.path(), {}, 1);
        auto order = std::make_shared<QList<int>>();
        std::vector<std::shared_ptr<std::optional<Outcome<TranscriptionResult>>>> outcomes;
        const int seconds[] = {4, 1, 2};
        for (int i = 0; i < 3; ++i) {
            outcomes.push_back(std::make_shared<std::optional<Outcome<TranscriptionResult>>>());
            startDetached(record(backend.transcribe(streamRequest(pcm(seconds[i], 300 + 100 * i))),
                                 outcomes.back(), order, i),
                          QStringLiteral("dictation"));
        }
        QTRY_COMPARE_WITH_TIMEOUT(order->size(), 3, 120000);
        QCOMPARE(*order, (QList<int>{0, 1, 2}));
        for (const auto& outcome : outcomes) {
            QVERIFY2((*outcome)->succeeded(), qPrintable((*outcome)->errorText()));
        }
    }

    void cancelWhileRunningAndWhileWaiting()
    {
        LogLines log;
        const WhisperKitBackend backend(m_tiny, m_models.path(), log.sink(), 1);
        QVERIFY(awaitOutcome(backend.prewarm()).succeeded());

        auto order = std::make_shared<QList<int>>();
        auto running = std::make_shared<std::optional<Outcome<TranscriptionResult>>>();
        auto waiting = std::make_shared<std::optional<Outcome<TranscriptionResult>>>();
        CancellationToken runningToken;
        CancellationToken waitingToken;
        startDetached(record(backend.transcribe(streamRequest(noise(600)), runningToken), running, order, 0),
                      QStringLiteral("long dictation"));
        startDetached(record(backend.transcribe(streamRequest(pcm(1, 300)), waitingToken), waiting, order, 1),
                      QStringLiteral("queued dictation"));
        QTRY_COMPARE(log.count(QStringLiteral("WhisperKit starting.")), 2);
        waitingToken.cancel();
        QTest::qWait(50);
        QVERIFY(order->isEmpty()); // the queued call keeps its place until its turn
        runningToken.cancel();
        QTRY_COMPARE_WITH_TIMEOUT(order->size(), 2, 120000);
        QCOMPARE(*order, (QList<int>{0, 1}));
        QVERIFY((*running)->errorAs<CancellationError>());
        QVERIFY((*waiting)->errorAs<CancellationError>());

        // The gate was passed on: the next call runs.
        const auto after = awaitOutcome(backend.transcribe(streamRequest(pcm(1, 300))));
        QVERIFY2(after.succeeded(), qPrintable(after.errorText()));
    }

    // A model that is not on disk is refused, and the hub is never asked: its download (over a gigabyte) is
    // the user's to start. A failed load caches nothing, so once the model is there the next call loads it.
    void aMissingModelIsRefusedUntilItIsThere()
    {
        TemporaryHome home;
        HttpTestServer hub;
        hub.setDefaultResponse(ScriptedResponse::json(404, "{}"));
        qputenv("HF_ENDPOINT", hub.baseUrl().toString().toUtf8());
        QTemporaryDir base;
        WhisperModelFile missing = m_tiny;
        missing.modelID = QStringLiteral("not-here");
        LogLines log;
        const WhisperKitBackend backend(missing, base.path(), log.sink(), 1);

        const auto first = awaitOutcome(backend.transcribe(streamRequest(pcm(1, 300))));
        const auto error = first.errorAs<WhisperModelDownloadError>();
        QVERIFY2(error, qPrintable(first.errorText()));
        QCOMPARE(error->kind(), WhisperModelDownloadError::Kind::notDownloaded);
        QCOMPARE(error->description(), QStringLiteral("The on-device model 'not-here' is not downloaded."));

        TinyWhisperModel::install(base.path(), missing.modelID);
        const auto second = awaitOutcome(backend.transcribe(streamRequest(pcm(1, 300))));
        qunsetenv("HF_ENDPOINT");
        QVERIFY2(second.succeeded(), qPrintable(second.errorText()));
        QCOMPARE(log.count(QStringLiteral("WhisperKit loading model 'not-here'")), 2);
        QVERIFY(hub.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(WhisperKitBackendTest)
#include "tst_WhisperKitBackend.moc"

#include "AsyncTest.h"
#include "Backends/LocalZiziveBackend.h"
#include "Foundation/Detached.h"
#include "Platform/PrivateTempFolder.h"
#include "TemporaryHome.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {
// Small stand-ins for torch and transformers: they accept exactly the calls the runner makes and answer
// according to LUMO_TEST_RUNNER_MODE, so the real runner script runs under the real interpreter.
const char* const torchStub = R"PY(import contextlib
class _DType:
    def __init__(self, name): self.name = name
    def __str__(self): return self.name
bfloat16 = _DType("torch.bfloat16")
float32 = _DType("torch.float32")
class _Mps:
    @staticmethod
    def is_available(): return False
class backends:
    mps = _Mps
@contextlib.contextmanager
def inference_mode():
    yield
)PY";

const char* const transformersStub = R"PY(import atexit, os, subprocess, sys, time
MODE = os.environ.get("LUMO_TEST_RUNNER_MODE", "ok")
MODEL = ("syvai/zizive-v5.3", "574bc158f3e8ce91af7995be2928f529a05c24b6")

class _Inputs(dict):
    def to(self, device, dtype=None):
        return self

class AutoProcessor:
    @classmethod
    def from_pretrained(cls, model_id, revision=None, trust_remote_code=None):
        assert (model_id, revision) == MODEL and trust_remote_code is False
        if MODE == "exception":
            raise RuntimeError("model files are missing")
        if MODE == "logs":
            print("Loading checkpoint shards: 100%")
            print("")
            print("ready")
        if MODE == "huge":
            for i in range(40000):
                print("stdout log line %d ................................................" % i)
                print("stderr log line %d ................................................" % i, file=sys.stderr)
        if MODE == "trailing":
            atexit.register(lambda: print("goodbye"))
        if MODE == "missing":
            atexit.register(lambda: print('{"text": "x", "elapsed_seconds": 1.0, "device": "cpu"}'))
        if MODE == "silent-failure":
            print("partial output")
            sys.exit(1)
        return cls()

    def __call__(self, audio, sampling_rate=None, return_tensors=None, language=None):
        assert sampling_rate == 16000 and return_tensors == "pt"
        return _Inputs(input_features=audio, language=language, audio_chunk_index=[0])

    def batch_decode(self, outputs, skip_special_tokens=None, audio_chunk_index=None, language=None):
        assert skip_special_tokens is True and audio_chunk_index == [0]
        return list(outputs)

class _Model:
    device = "cpu"
    dtype = None
    def to(self, device):
        return self
    def eval(self):
        return self
    def generate(self, input_features=None, language=None, max_new_tokens=None):
        assert max_new_tokens == 256
        if MODE == "hang":
            child = subprocess.Popen(["sleep", "600"])
            with open(os.environ["LUMO_TEST_CHILD_PID_FILE"], "w") as f:
                f.write(str(child.pid))
            time.sleep(600)
        if MODE == "danish":
            return ["  Æbler, øl og blåbærgrød på én gang  "]
        return ["  %s|%s|%d|%s|%s  " % (language, os.path.basename(input_features["path"]), input_features["bytes"],
                                       os.environ["HF_HOME"], os.environ["PYTORCH_ENABLE_MPS_FALLBACK"])]

class AutoModelForSpeechSeq2Seq:
    @classmethod
    def from_pretrained(cls, model_id, revision=None, trust_remote_code=None, dtype=None):
        assert (model_id, revision) == MODEL and trust_remote_code is False
        model = _Model()
        model.dtype = dtype
        return model
)PY";

const char* const audioUtilsStub = R"PY(import os
def load_audio(path, sampling_rate=None):
    assert sampling_rate == 16000
    return {"path": path, "bytes": os.path.getsize(path)}
)PY";

const char* const processingStub = "LANGUAGES = {\"en\", \"de\"}\n";

SpeechToTextRequest streamRequest(const QByteArray& bytes, std::optional<QString> language = std::nullopt,
                                  qint64 rate = 16000)
{
    auto channel = PcmChunkChannel::create();
    channel->push(bytes);
    channel->finish();
    return SpeechToTextRequest{SpeechToTextAudio::pcm16Stream(channel, rate), std::move(language), {}};
}

// The interpreter itself, asked once. The python3 on PATH can be a version manager's shim, a script that
// starts dozens of processes before the interpreter on every call and would dominate every case here.
std::optional<QString> realInterpreter()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (onPath.isEmpty()) {
        return std::nullopt;
    }
    QProcess probe;
    probe.start(onPath, {QStringLiteral("-c"), QStringLiteral("import sys; print(sys.executable)")});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        return std::nullopt;
    }
    const QString executable = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
    if (!QFileInfo(executable).isExecutable()) {
        return std::nullopt;
    }
    return executable;
}

QStringList temporaryAudioFiles()
{
    return QDir(PrivateTempFolder::path()).entryList({QStringLiteral("lumo-hviske-*")}, QDir::Files);
}

struct LogLines {
    std::shared_ptr<QStringList> lines = std::make_shared<QStringList>();
    DiagnosticSink sink() const
    {
        return [lines = lines](const QString& line) { lines->append(line); };
    }
};
} // namespace

class LocalZiziveBackendTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_stubs;
    QUrl m_python;
    const QUrl m_hfHome = QUrl::fromLocalFile(QStringLiteral("/models/hf"));

    void writeStub(const QString& relative, const char* contents)
    {
        const QString path = m_stubs.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    LocalZiziveBackend backend(const LogLines& log = {}) const
    {
        return LocalZiziveBackend(m_python, m_hfHome, log.sink());
    }

private Q_SLOTS:
    void initTestCase()
    {
        const std::optional<QString> python = realInterpreter();
        QVERIFY2(python, "python3 is needed to run the runner script");
        m_python = QUrl::fromLocalFile(*python);
        writeStub(QStringLiteral("torch/__init__.py"), torchStub);
        writeStub(QStringLiteral("transformers/__init__.py"), transformersStub);
        writeStub(QStringLiteral("transformers/audio_utils.py"), audioUtilsStub);
        writeStub(QStringLiteral("transformers/models/__init__.py"), "");
        writeStub(QStringLiteral("transformers/models/cohere_asr/__init__.py"), "");
        writeStub(QStringLiteral("transformers/models/cohere_asr/processing_cohere_asr.py"), processingStub);
        qputenv("PYTHONPATH", m_stubs.path().toUtf8());
    }

    void cleanup()
    {
        for (const char* name :
             {"LUMO_TEST_RUNNER_MODE", "LANG", "LC_ALL", "PYTHONUTF8", "PYTHONCOERCECLOCALE"}) {
            qunsetenv(name);
        }
        QCOMPARE(temporaryAudioFiles(), QStringList());
    }

    void transcribesAStream_data()
    {
        QTest::addColumn<std::optional<QString>>("language");
        QTest::addColumn<QString>("sent");
        QTest::newRow("automatic") << std::optional<QString>() << "da";
        QTest::newRow("en") << std::optional<QString>(QStringLiteral("en")) << "en";
        QTest::newRow("EN") << std::optional<QString>(QStringLiteral("EN")) << "da";
        QTest::newRow("de") << std::optional<QString>(QStringLiteral("de")) << "da";
    }

    void transcribesAStream()
    {
        QFETCH(std::optional<QString>, language);
        QFETCH(QString, sent);
        LogLines log;
        const auto outcome =
            awaitOutcome(backend(log).transcribe(streamRequest(QByteArray(32000, '\1'), language)));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        const TranscriptionResult& result = *outcome.value;
        const QStringList fields = result.text.split(QLatin1Char('|'));
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields[0], sent);
        QVERIFY(fields[1].startsWith(QStringLiteral("lumo-hviske-")) &&
                fields[1].endsWith(QStringLiteral(".wav")));
        QCOMPARE(fields[2], QStringLiteral("32044"));
        QCOMPARE(fields[3], QStringLiteral("/models/hf"));
        QCOMPARE(fields[4], QStringLiteral("1"));
        QCOMPARE(result.detectedLanguage, std::optional<QString>(sent));
        QCOMPARE(result.audioDurationSeconds, std::optional<double>(1.0));
        QCOMPARE(result.backend, QStringLiteral("Local Zizive v5.3"));
        QVERIFY(result.rawJSON && result.rawJSON->startsWith("{\"text\": \""));
        QCOMPARE(log.lines->constFirst(),
                 QStringLiteral(
                     "Local Zizive starting. python=%1, hfHome=/models/hf, language=%2, audioDuration=1.00s")
                     .arg(m_python.toLocalFile(), sent));
        QVERIFY(log.lines->constLast().startsWith(
            QStringLiteral("Local Zizive completed. textLength=%1, device=cpu, dtype=torch.float32, elapsed=")
                .arg(result.text.size())));
    }

    void givenFileIsPassedByPathAndKept()
    {
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/given.wav");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, '\0'));
        file.close();
        const auto outcome = awaitOutcome(backend().transcribe(
            SpeechToTextRequest{SpeechToTextAudio::file(QUrl::fromLocalFile(path)), {}, {}}));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QVERIFY(outcome.value->text.startsWith(QStringLiteral("da|given.wav|100|")));
        QCOMPARE(outcome.value->audioDurationSeconds, std::optional<double>(0.0));
        QVERIFY(QFile::exists(path));
    }

    void runnerOutcomes_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("expected"); // the text, or the start of the error's description
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("log lines before the reply") << QByteArray("logs") << "da|" << true;
        QTest::newRow("huge output") << QByteArray("huge") << "da|" << true;
        QTest::newRow("line after the reply")
            << QByteArray("trailing") << "Local Zizive returned invalid output: " << false;
        QTest::newRow("missing field")
            << QByteArray("missing") << "Local Zizive returned invalid output: " << false;
        QTest::newRow("exception") << QByteArray("exception")
                                   << "Local Zizive process failed with exit code 1: Traceback" << false;
        QTest::newRow("failure without stderr")
            << QByteArray("silent-failure") << "Local Zizive process failed with exit code 1: partial output"
            << false;
    }

    void runnerOutcomes()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, expected);
        QFETCH(bool, succeeds);
        qputenv("LUMO_TEST_RUNNER_MODE", mode);
        const auto outcome = awaitOutcome(backend().transcribe(streamRequest(QByteArray(3200, '\1'))));
        QCOMPARE(outcome.succeeded(), succeeds);
        if (succeeds) {
            QVERIFY2(outcome.value->text.startsWith(expected), qPrintable(outcome.value->text));
            return;
        }
        const auto error = outcome.errorAs<LocalZiziveBackendError>();
        QVERIFY2(error, qPrintable(outcome.errorText()));
        QVERIFY2(error->description().startsWith(expected), qPrintable(error->description()));
        if (mode == "missing" || mode == "trailing") {
            QVERIFY(error->text().contains(QStringLiteral("\"dtype\": \"torch.float32\"")));
        }
        if (mode == "exception") {
            QVERIFY(error->text().contains(QStringLiteral("RuntimeError: model files are missing")));
        }
    }

    void danishSurvivesANonUtf8Locale()
    {
        qputenv("LUMO_TEST_RUNNER_MODE", "danish");
        qputenv("LANG", "C");
        qputenv("LC_ALL", "C");
        qputenv("PYTHONUTF8", "0");
        qputenv("PYTHONCOERCECLOCALE", "0");
        const auto outcome = awaitOutcome(backend().transcribe(streamRequest(QByteArray(3200, '\1'))));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->text, QStringLiteral("Æbler, øl og blåbærgrød på én gang"));
    }

    void cancellingEndsTheRunnerAndItsChildren()
    {
        QTemporaryDir folder;
        const QString pidFile = folder.path() + QStringLiteral("/child.pid");
        qputenv("LUMO_TEST_RUNNER_MODE", "hang");
        qputenv("LUMO_TEST_CHILD_PID_FILE", pidFile.toUtf8());
        CancellationToken token;
        auto done = std::make_shared<std::optional<Outcome<TranscriptionResult>>>();
        startDetached(
            [](QCoro::Task<TranscriptionResult> task, auto slot) -> QCoro::Task<void> {
                Outcome<TranscriptionResult> outcome;
                try {
                    outcome.value = co_await std::move(task);
                } catch (...) {
                    outcome.error = std::current_exception();
                }
                *slot = std::move(outcome);
            }(backend().transcribe(streamRequest(QByteArray(3200, '\1')), token), done),
            QStringLiteral("hanging runner"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile(pidFile).size() > 0, TestWait::limitMs());
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const pid_t child = pid_t(file.readAll().toInt());
        token.cancel();
        QTRY_VERIFY_WITH_TIMEOUT(done->has_value(), TestWait::limitMs());
        QVERIFY((*done)->errorAs<CancellationError>());
        QTRY_VERIFY_WITH_TIMEOUT(::kill(child, 0) != 0,
                                 TestWait::limitMs()); // the runner's own child is gone too
        qunsetenv("LUMO_TEST_CHILD_PID_FILE");
    }

    void refusesBeforeStartingAnything_data()
    {
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("description");
        QTest::newRow("44.1 kHz")
            << qint64(44100) << QByteArray(10, '\1')
            << "Local Zizive cannot transcribe this audio: expected PCM16 mono at 16000 Hz, got "
               "44100 Hz";
        QTest::newRow("empty") << qint64(16000) << QByteArray()
                               << "Local Zizive cannot transcribe this audio: recorded audio is empty";
    }

    void refusesBeforeStartingAnything()
    {
        QFETCH(qint64, rate);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, description);
        const LocalZiziveBackend missingRuntime(QUrl::fromLocalFile(QStringLiteral("/nonexistent/python")));
        const auto outcome =
            awaitOutcome(missingRuntime.transcribe(streamRequest(bytes, std::nullopt, rate)));
        QCOMPARE(outcome.errorText(), description);
    }

    void missingRuntime()
    {
        TemporaryHome home;
        const LocalZiziveBackend engine;
        const auto outcome = awaitOutcome(engine.transcribe(streamRequest(QByteArray(3200, '\1'))));
        const auto error = outcome.errorAs<LocalZiziveBackendError>();
        QVERIFY(error && error->kind() == LocalZiziveBackendError::Kind::runtimeMissing);
    }
};

QTEST_GUILESS_MAIN(LocalZiziveBackendTest)
#include "tst_LocalZiziveBackend.moc"

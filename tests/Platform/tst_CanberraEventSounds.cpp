// Event sounds on the test's sound server, played into an output of the test's own: a pipe that the test
// reads. While the test does not read, the output cannot take the sound, so its stream stays on the server
// for the test to inspect however slowly the machine runs; then reading the pipe plays it out, sample for
// sample. The sound files are our own, written on first use.
#include "Platform/CanberraEventSounds.h"
#include "Platform/EventSoundFiles.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int waitMs = 30'000;
constexpr int rate = 48'000;
// Every sound file peaks at 0.8 of full scale.
constexpr double filePeak = 0.8 * 32767;

QString pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    process.waitForFinished(waitMs);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The playback streams that play a file from `folder`, each as its `pactl list sink-inputs` block.
QStringList streamsFrom(const QString& folder)
{
    QStringList streams =
        pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")}).split(QStringLiteral("Sink Input #"));
    streams.removeIf([&folder](const QString& stream) { return !stream.contains(folder); });
    return streams;
}

// The stream's volume in decibels as the server reports it ("Volume: mono: 41285 / 63% / -12.04 dB").
double decibels(const QString& stream)
{
    static const QRegularExpression volume(QStringLiteral("Volume: \\S+: +\\d+ / +\\d+% / ([-0-9.]+) dB"));
    return volume.match(stream).captured(1).toDouble();
}

// An output of the sound server that writes what it plays, 16-bit mono, into a pipe.
class PipeOutput {
public:
    PipeOutput()
    {
        const QByteArray fifo = QFile::encodeName(m_folder.filePath(QStringLiteral("output")));
        if (mkfifo(fifo.constData(), 0600) != 0) {
            return;
        }
        m_module = pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-sink"),
                          QStringLiteral("sink_name=lumo_sound_probe"),
                          QStringLiteral("file=") + QFile::decodeName(fifo), QStringLiteral("format=s16le"),
                          QStringLiteral("rate=%1").arg(rate), QStringLiteral("channels=1")});
        m_fd = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        fillPipe(fifo);
    }
    ~PipeOutput()
    {
        ::close(m_fd);
        pactl({QStringLiteral("unload-module"), m_module});
    }

    bool isOpen() const { return !m_module.isEmpty() && m_fd >= 0; }

    // Reads the pipe until the streams from `folder` have played out; answers the loudest sample read.
    int readUntilPlayed(const QString& folder)
    {
        QByteArray data;
        const bool played = QTest::qWaitFor(
            [&] {
                const bool finished = streamsFrom(folder).isEmpty();
                data += readAvailable();
                return finished;
            },
            waitMs);
        int peak = 0;
        for (qsizetype byte = 0; played && byte + 1 < data.size(); byte += 2) {
            peak = std::max(peak, std::abs(int(sample(data, byte))));
        }
        return peak;
    }

private:
    // A full pipe holds the output back: nothing played reaches the pipe until the test reads from it.
    static void fillPipe(const QByteArray& fifo)
    {
        const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        fcntl(writer, F_SETPIPE_SZ, 4096);
        const QByteArray silence(4096, '\0');
        while (::write(writer, silence.constData(), silence.size()) > 0) {
        }
        ::close(writer);
    }

    QByteArray readAvailable() const
    {
        QByteArray data;
        char buffer[65536];
        for (ssize_t size; (size = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            data.append(buffer, size);
        }
        return data;
    }

    static qint16 sample(const QByteArray& data, qsizetype byte)
    {
        qint16 value = 0;
        std::memcpy(&value, data.constData() + byte, sizeof value);
        return value;
    }

    QTemporaryDir m_folder;
    QString m_module;
    int m_fd = -1;
};
} // namespace

class CanberraEventSoundsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Streams that name no output go to this one.
        qputenv("PULSE_SINK", "lumo_sound_probe");
    }

    void playsItsOwnFileAtTheVolumeAsked_data()
    {
        QTest::addColumn<EventSound>("sound");
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("file");
        QTest::newRow("recording started")
            << EventSound::recordingStarted << 0.25 << "recording-started-1.wav";
        QTest::newRow("failed") << EventSound::failed << 0.25 << "failed-1.wav";
        QTest::newRow("completed") << EventSound::completed << 0.3 << "completed-1.wav";
        QTest::newRow("full volume") << EventSound::completed << 1.0 << "completed-1.wav";
    }

    void playsItsOwnFileAtTheVolumeAsked()
    {
        QFETCH(EventSound, sound);
        QFETCH(double, volume);
        QFETCH(QString, file);
        PipeOutput output;
        QVERIFY(output.isOpen());
        QTemporaryDir folder;
        CanberraEventSounds sounds(folder.path());

        sounds.play(sound, volume);
        QTRY_COMPARE_WITH_TIMEOUT(streamsFrom(folder.path()).size(), 1, waitMs);
        const QString stream = streamsFrom(folder.path()).constFirst();
        QVERIFY2(stream.contains(QStringLiteral("media.filename = \"%1/%2\"").arg(folder.path(), file)),
                 qPrintable(stream));
        QVERIFY2(stream.contains(QStringLiteral("application.name = \"Lumo\"")), qPrintable(stream));
        // The volume is a factor on the amplitude: 0.25 is 20·log10(0.25) = -12.04 dB.
        QCOMPARE(qRound(decibels(stream) * 10), qRound(20 * std::log10(volume) * 10));

        const double peak = output.readUntilPlayed(folder.path()) / filePeak;
        QVERIFY2(qAbs(peak - volume) < 0.02, qPrintable(QStringLiteral("peak %1").arg(peak)));
    }

    void filesAreShortWavsOfTheirOwn()
    {
        QTemporaryDir folder;
        QSet<QByteArray> contents;
        for (const EventSound sound :
             {EventSound::recordingStarted, EventSound::failed, EventSound::completed}) {
            const QString path = EventSoundFiles::ensure(sound, folder.path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray data = file.readAll();
            QVERIFY(data.startsWith("RIFF") && data.mid(8, 4) == "WAVE");
            // Under half a second of 16-bit mono.
            QVERIFY(data.size() < rate);
            contents.insert(data);
            // Written once: a second call finds the file.
            QCOMPARE(EventSoundFiles::ensure(sound, folder.path()), path);
        }
        QCOMPARE(contents.size(), 3);
    }
};

QTEST_GUILESS_MAIN(CanberraEventSoundsTest)
#include "tst_CanberraEventSounds.moc"

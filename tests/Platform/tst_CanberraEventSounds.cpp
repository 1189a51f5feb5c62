// lumo-test-resource: sound-output
// Event sounds on the test's sound server: the sound reaches the output at the volume asked for, heard on
// the output's monitor; and the sound files are our own, written on first use.
#include "Platform/CanberraEventSounds.h"
#include "Platform/EventSoundFiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>

namespace {
constexpr int waitMs = 30'000;
constexpr int rate = 48000;
constexpr int bytesPerSecond = rate * 2;

// Records what the sound server plays, as 16-bit mono samples.
class OutputMonitor {
public:
    OutputMonitor()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("parec"),
                        {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--format=s16le"),
                         QStringLiteral("--channels=1"), QStringLiteral("--rate=%1").arg(rate),
                         QStringLiteral("--raw")});
    }
    ~OutputMonitor()
    {
        m_process.kill();
        m_process.waitForFinished(10'000);
    }

    // Waits until the recording runs: the idle output delivers silence.
    bool waitUntilRecording()
    {
        return QTest::qWaitFor(
            [this] { return (m_data += m_process.readAll()).size() >= bytesPerSecond / 10; }, waitMs);
    }

    // The loudest sample of the next sound: waits for a sample above the noise, then for half a second more.
    int nextSoundPeak()
    {
        m_data.clear();
        qsizetype start = -1;
        QTest::qWaitFor(
            [&] {
                m_data += m_process.readAll();
                if (start < 0) {
                    start = firstLoudSample();
                }
                return start >= 0 && m_data.size() - start >= bytesPerSecond / 2;
            },
            waitMs);
        return start < 0 ? 0 : peak(start);
    }

private:
    qint16 sample(qsizetype byte) const
    {
        qint16 value = 0;
        std::memcpy(&value, m_data.constData() + byte, sizeof value);
        return value;
    }

    qsizetype firstLoudSample() const
    {
        for (qsizetype byte = 0; byte + 1 < m_data.size(); byte += 2) {
            if (std::abs(sample(byte)) > 300) {
                return byte;
            }
        }
        return -1;
    }

    int peak(qsizetype from) const
    {
        int loudest = 0;
        for (qsizetype byte = from; byte + 1 < m_data.size(); byte += 2) {
            loudest = std::max(loudest, std::abs(int(sample(byte))));
        }
        return loudest;
    }

    QProcess m_process;
    QByteArray m_data;
};
} // namespace

class CanberraEventSoundsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void playsAtTheVolumeAsked_data()
    {
        QTest::addColumn<EventSound>("sound");
        QTest::addColumn<double>("volume");
        QTest::newRow("recording started") << EventSound::recordingStarted << 0.25;
        QTest::newRow("failed") << EventSound::failed << 0.25;
        QTest::newRow("completed") << EventSound::completed << 0.3;
    }

    void playsAtTheVolumeAsked()
    {
        QFETCH(EventSound, sound);
        QFETCH(double, volume);
        QTemporaryDir folder;
        CanberraEventSounds sounds(folder.path());
        OutputMonitor monitor;
        QVERIFY(monitor.waitUntilRecording());

        sounds.play(sound, 1.0);
        const int full = monitor.nextSoundPeak();
        QVERIFY2(full > 10'000, qPrintable(QStringLiteral("peak %1").arg(full)));
        sounds.play(sound, volume);
        const int quieter = monitor.nextSoundPeak();
        const double ratio = double(quieter) / full;
        QVERIFY2(qAbs(ratio - volume) < 0.05, qPrintable(QStringLiteral("ratio %1").arg(ratio)));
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
            QVERIFY(data.size() < bytesPerSecond / 2);
            contents.insert(data);
            // Written once: a second call finds the file.
            QCOMPARE(EventSoundFiles::ensure(sound, folder.path()), path);
        }
        QCOMPARE(contents.size(), 3);
    }
};

QTEST_GUILESS_MAIN(CanberraEventSoundsTest)
#include "tst_CanberraEventSounds.moc"

#include "AsyncTest.h"
#include "AudioReader.h"
#include "Foundation/FileError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sndfile.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {
constexpr double amplitude = 0.5;
constexpr double toneHz = 440;

// Writes `seconds` of a 440 Hz tone at half scale on every channel, in the given libsndfile format.
QString writeTone(const QString& path, int format, int sampleRate, int channels, double seconds)
{
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file) {
        qFatal("cannot write %s: %s", qPrintable(path), sf_strerror(nullptr));
    }
    const auto frames = std::size_t(std::lround(seconds * sampleRate));
    std::vector<float> samples(frames * std::size_t(channels));
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const float value = float(amplitude * std::sin(2 * M_PI * toneHz * double(frame) / sampleRate));
        for (int channel = 0; channel < channels; ++channel) {
            samples[frame * std::size_t(channels) + std::size_t(channel)] = value;
        }
    }
    sf_writef_float(file, samples.data(), sf_count_t(frames));
    sf_close(file);
    return path;
}

QString writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    file.write(bytes);
    return path;
}

// Root mean square of the middle of the signal, away from the resampler's edges, as a fraction of full scale.
double middleRms(const QByteArray& pcm)
{
    const qsizetype samples = pcm.size() / 2;
    double sum = 0;
    qsizetype count = 0;
    for (qsizetype index = samples / 4; index < samples * 3 / 4; ++index) {
        const double value = qFromLittleEndian<qint16>(pcm.constData() + index * 2) / 32768.0;
        sum += value * value;
        ++count;
    }
    return count == 0 ? 0 : std::sqrt(sum / double(count));
}
} // namespace

class AudioReaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void convertsToMono16Bit_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("sampleRate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("targetRate");
        QTest::newRow("WAV 44.1 kHz stereo")
            << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 44100 << 2 << 1.0 << 16000.0;
        QTest::newRow("float WAV 48 kHz mono")
            << (SF_FORMAT_WAV | SF_FORMAT_FLOAT) << 48000 << 1 << 1.0 << 16000.0;
        QTest::newRow("FLAC 22.05 kHz mono")
            << (SF_FORMAT_FLAC | SF_FORMAT_PCM_16) << 22050 << 1 << 0.5 << 16000.0;
        QTest::newRow("WAV already 16 kHz mono")
            << (SF_FORMAT_WAV | SF_FORMAT_PCM_16) << 16000 << 1 << 1.0 << 16000.0;
        QTest::newRow("WAV 48 kHz to 8 kHz")
            << (SF_FORMAT_WAV | SF_FORMAT_PCM_24) << 48000 << 2 << 1.0 << 8000.0;
    }
    void convertsToMono16Bit()
    {
        QFETCH(int, format);
        QFETCH(int, sampleRate);
        QFETCH(int, channels);
        QFETCH(double, seconds);
        QFETCH(double, targetRate);
        const QString extension = (format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC ? ".flac" : ".wav";
        const QString path =
            writeTone(m_dir.filePath("tone" + extension), format, sampleRate, channels, seconds);

        const Outcome read = awaitOutcome(AudioReader::readPCM16(QUrl::fromLocalFile(path), targetRate));
        QVERIFY2(read.succeeded(), qPrintable(read.errorText()));
        const QByteArray& pcm = *read.value;
        QCOMPARE(pcm.size() % 2, 0);
        const double expectedFrames = seconds * targetRate;
        QVERIFY2(std::abs(double(pcm.size() / 2) - expectedFrames) <= expectedFrames * 0.01,
                 qPrintable(QString::number(pcm.size() / 2)));
        // The tone keeps its level: channels are averaged, not summed, and the resampler passes 440 Hz.
        QVERIFY2(std::abs(middleRms(pcm) - amplitude / std::sqrt(2.0)) < 0.01,
                 qPrintable(QString::number(middleRms(pcm))));
    }

    void fileWithoutFramesGivesNoBytes()
    {
        const QString path =
            writeTone(m_dir.filePath("empty.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 0);
        const Outcome read = awaitOutcome(AudioReader::readPCM16(QUrl::fromLocalFile(path), 16000));
        QVERIFY2(read.succeeded(), qPrintable(read.errorText()));
        QCOMPARE(read.value->size(), 0);
    }

    void filesThatCannotBeOpenedFailWithTheDecodersReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("exists");
        QTest::newRow("text file") << "notes.wav" << QByteArray("these are not audio samples\n").repeated(20)
                                   << true;
        QTest::newRow("zero bytes") << "zero.wav" << QByteArray() << true;
        QTest::newRow("missing") << "missing.wav" << QByteArray() << false;
    }
    void filesThatCannotBeOpenedFailWithTheDecodersReason()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(bool, exists);
        const QString path = m_dir.filePath(name);
        if (exists) {
            writeBytes(path, contents);
        }
        const Outcome read = awaitOutcome(AudioReader::readPCM16(QUrl::fromLocalFile(path), 16000));
        const std::optional<FileError> error = read.errorAs<FileError>();
        QVERIFY2(error, qPrintable(read.errorText()));
        QCOMPARE(error->operation(), FileError::Operation::read);
        QCOMPARE(error->path(), path);
        QVERIFY(!error->reason().isEmpty());
    }

    void unusableTargetRateFailsBeforeReading_data()
    {
        QTest::addColumn<double>("targetRate");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -16000.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }
    void unusableTargetRateFailsBeforeReading()
    {
        QFETCH(double, targetRate);
        const QString path =
            writeTone(m_dir.filePath("rate.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16000, 1, 0.1);
        const Outcome read = awaitOutcome(AudioReader::readPCM16(QUrl::fromLocalFile(path), targetRate));
        const std::optional<AudioReaderError> error = read.errorAs<AudioReaderError>();
        QVERIFY2(error, qPrintable(read.errorText()));
        QCOMPARE(error->kind(), AudioReaderError::Kind::unsupportedFormat);
        QCOMPARE(error->description(),
                 QStringLiteral("Unsupported audio format: Cannot build target PCM16 format"));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(AudioReaderTest)
#include "tst_AudioReader.moc"

// The realtime engine's 16 → 24 kHz stream: a tone cut into chunks comes out as one tone, whatever the chunk
// borders, and as it would have come out converted whole.
#include "Backends/Realtime/PcmStreamResampler.h"

#include <QTest>
#include <QtEndian>

#include <cmath>

namespace {
constexpr double amplitude = 12000;
constexpr double frequency = 1000;

// `count` samples of the tone at `rate`, as 16-bit little-endian PCM.
QByteArray tone(int count, double rate)
{
    QByteArray bytes(count * 2, Qt::Uninitialized);
    for (int index = 0; index < count; ++index) {
        const double value = amplitude * std::sin(2 * M_PI * frequency * index / rate);
        qToLittleEndian<qint16>(qint16(std::lround(value)), bytes.data() + 2 * index);
    }
    return bytes;
}

qint16 sampleAt(const QByteArray& pcm, qsizetype index)
{
    return qFromLittleEndian<qint16>(pcm.constData() + 2 * index);
}

QByteArray convertInChunks(const QByteArray& pcm, qsizetype chunkBytes)
{
    PcmStreamResampler resampler(16000, 24000);
    QByteArray out;
    for (qsizetype offset = 0; offset < pcm.size(); offset += chunkBytes) {
        out += resampler.push(pcm.mid(offset, chunkBytes));
    }
    return out + resampler.finish();
}
} // namespace

class PcmStreamResamplerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aToneComesOutWholeAcrossChunkBorders_data()
    {
        QTest::addColumn<qsizetype>("chunkBytes");
        QTest::newRow("200 ms chunks") << qsizetype(6400);
        QTest::newRow("10 ms chunks") << qsizetype(320);
        QTest::newRow("chunks that cut samples in two") << qsizetype(6401);
    }

    void aToneComesOutWholeAcrossChunkBorders()
    {
        QFETCH(qsizetype, chunkBytes);
        const QByteArray input = tone(16000, 16000);
        const QByteArray output = convertInChunks(input, chunkBytes);
        QCOMPARE(output.size(), 24000 * 2);
        QCOMPARE(output, convertInChunks(input, input.size()));

        // Against the tone itself at 24 kHz, away from the two ends where the filter starts and stops: no
        // step where the chunks meet, nor anywhere else.
        const QByteArray ideal = tone(24000, 24000);
        constexpr qsizetype edge = 200;
        int worst = 0;
        qsizetype worstAt = 0;
        for (qsizetype index = edge; index < 24000 - edge; ++index) {
            const int error = std::abs(sampleAt(output, index) - sampleAt(ideal, index));
            if (error > worst) {
                worst = error;
                worstAt = index;
            }
        }
        QVERIFY2(worst <= amplitude / 1000,
                 qPrintable(QStringLiteral("%1 off the tone at output sample %2").arg(worst).arg(worstAt)));
    }

    void rateMustBeUsable() { QVERIFY_THROWS_EXCEPTION(PcmResamplingError, PcmStreamResampler(16000, 0)); }
};

QTEST_GUILESS_MAIN(PcmStreamResamplerTest)
#include "tst_PcmStreamResampler.moc"

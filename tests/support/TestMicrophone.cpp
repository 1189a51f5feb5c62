#include "TestMicrophone.h"
#include "TestWait.h"

#include <QDebug>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QtEndian>

#include <cmath>

namespace TestMicrophone {

QString fifo()
{
    return qEnvironmentVariable("LUMO_TEST_MIC_FIFO");
}

QByteArray sine(int samples, double amplitude, double frequency)
{
    QByteArray bytes(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        const double value = amplitude * 32767.0 * std::sin(2 * M_PI * frequency * i / 16000.0);
        qToLittleEndian<qint16>(static_cast<qint16>(std::lround(value)), bytes.data() + 2 * i);
    }
    return bytes;
}

std::optional<QByteArray> speech(const QString& text)
{
    QProcess speaker;
    QProcess converter;
    speaker.setStandardOutputProcess(&converter);
    speaker.start(QStringLiteral("espeak-ng"), {QStringLiteral("--stdout"), text});
    converter.start(QStringLiteral("sox"),
                    {QStringLiteral("-t"), QStringLiteral("wav"), QStringLiteral("-"), QStringLiteral("-r"),
                     QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"),
                     QStringLiteral("16"), QStringLiteral("-e"), QStringLiteral("signed-integer"),
                     QStringLiteral("-L"), QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-")});
    const bool spoke = speaker.waitForFinished(30000) && speaker.exitCode() == 0;
    const bool converted = converter.waitForFinished(30000) && converter.exitCode() == 0;
    const QByteArray samples = converter.readAllStandardOutput();
    if (!spoke || !converted || samples.isEmpty()) {
        return std::nullopt;
    }
    return samples;
}

void feed(QByteArray bytes, QString fifo)
{
    QThread* writer = QThread::create([fifo, bytes] {
        QFile file(fifo);
        if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            file.write(bytes);
        }
    });
    QObject::connect(writer, &QThread::finished, writer, &QObject::deleteLater);
    writer->start();
}

std::optional<QString> pactl(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("pactl"), arguments);
    if (!process.waitForFinished(TestWait::limitMs()) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning() << "pactl" << arguments << process.readAllStandardError();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList sourceOutputs()
{
    return pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("source-outputs")})
        .value_or(QString())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace TestMicrophone

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The microphone of scripts/test.sh: a pipe source of the private sound server that reads 16-bit
// little-endian mono samples at 16 kHz from the fifo $LUMO_TEST_MIC_FIFO.
namespace TestMicrophone {
QString fifo();

// `samples` samples of a sine wave at `amplitude` of full scale.
QByteArray sine(int samples, double amplitude = 0.5, double frequency = 440);

// `text` spoken by espeak-ng, as the pipe source takes it (sox converts it); none when either fails.
std::optional<QByteArray> speech(const QString& text);

// Writes `bytes` to a pipe source's fifo from a thread of its own, as a sound card delivers samples.
void feed(QByteArray bytes, QString fifo = TestMicrophone::fifo());

// Runs pactl against the test's sound server: its output, or none when it failed.
std::optional<QString> pactl(const QStringList& arguments);

// The server's recording streams, one line each.
QStringList sourceOutputs();
} // namespace TestMicrophone

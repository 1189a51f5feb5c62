#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the loopback stand-ins of the providers answer, and what the end-to-end tests read back from them.
namespace LoopbackProviders {
// A transcription upload's answer: {"text": text}.
QByteArray transcriptionBody(const QString& text);
// A chat completion's answer with one assistant message.
QByteArray chatBody(const QString& text);
// The samples of the WAV file inside a multipart upload (or of a WAV file itself); empty when there is none.
QByteArray wavSamples(const QByteArray& bytes);
} // namespace LoopbackProviders

// Runs xdotool on the test's X display; false when it failed.
bool xdotool(const QStringList& arguments);

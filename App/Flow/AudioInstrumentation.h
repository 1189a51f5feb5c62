#pragma once

#include "Foundation/DiagnosticSink.h"
#include "SpeechToText/SpeechToTextAudio.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

#include <memory>

// What the diagnostics log says about the audio an engine receives: a stream's opening, its first and every
// twentieth chunk, and its end, each with byte counts and the loudest sample so far. Silence that reached the
// engine (a muted or wrong microphone) then shows as a peak of 0. Never the audio itself.
namespace AudioInstrumentation {

struct Pcm16Stats {
    // The largest absolute value of the 16-bit samples (-32768 counts as 32768); a trailing odd byte is
    // ignored.
    qint64 peak = 0;
    // Bytes that are not 0.
    qint64 nonZeroBytes = 0;
};

Pcm16Stats pcm16Stats(const QByteArray& chunk);

// A file is returned unchanged and nothing is logged. A stream is returned as a new stream that repeats it
// chunk for chunk; a relay of its own drains the input to its end whether or not the engine reads on.
SpeechToTextAudio instrument(const SpeechToTextAudio& audio, DiagnosticSink log);

} // namespace AudioInstrumentation

#pragma once

#include <QtGlobal>

// How much Lumo reads from a provider or a model. A real dictation stays far below every limit: speech runs
// at about a thousand characters a minute, so a transcript of ten minutes is some ten thousand characters,
// and a language model answers with at most 4096 tokens (about sixteen thousand characters). Anything larger
// is a fault or a hostile peer; read whole, it would only grow memory, and the history, the paste and the
// windows that show it would choke on it. What crosses a limit fails with AnswerTooLargeError.
namespace AnswerLimits {

// A transcript or a language model's answer, in UTF-16 code units (what QString counts): more than an hour of
// fast speech.
inline constexpr qsizetype textLength = 100'000;

// One answer as it arrives: an HTTP body, a WebSocket message, or one output stream of a child process. Room
// for the longest text above with JSON escaping and per-word timestamps, several times over.
inline constexpr qint64 answerBytes = 8 * 1024 * 1024;

} // namespace AnswerLimits

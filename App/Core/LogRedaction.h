#pragma once

#include <QSet>
#include <QString>

// What keeps secrets and other people's text out of the diagnostics log. Callers never log keys, transcripts
// or response bodies in the first place; these rules are the backstop for secrets that slip through.
namespace LogRedaction {
// Everything after the ": " that follows "HTTP " becomes "<N bytes redacted>", N counting UTF-8 bytes: the
// form in which a provider's failure reaches the log without its body. The lines that carry a provider's
// failure (a failed transcription, a failed dictation, a language model's failure) pass their text through
// it; other lines are left alone, whatever they say after "HTTP ". A body that is already shortened stays as
// it is, with whatever follows it.
QString redactResponseBody(const QString& text);

// The message as the log keeps it: known secrets and key-shaped tokens, bearer credentials and URL queries
// replaced, and every kind of line break (CR LF, CR, NEL, line and paragraph separators) made a line feed,
// so that a message of several lines is shown as such. The log file indents the lines after the first, so no
// message can forge an entry of its own.
QString sanitize(const QString& message, const QSet<QString>& secrets = {});
} // namespace LogRedaction

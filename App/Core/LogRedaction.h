#pragma once

#include <QSet>
#include <QString>

// What keeps secrets and other people's text out of the diagnostics log. Callers never log keys, transcripts
// or response bodies in the first place; these rules are the backstop for what slips through, and they make
// sure one message is always one line of the file.
namespace LogRedaction {
// Everything after the ": " that follows "HTTP " becomes "<N bytes redacted>", N counting UTF-8 bytes: the
// form in which a provider's failure may reach the log without its body. A body that is already shortened
// stays as it is, with whatever follows it.
QString redactResponseBody(const QString& text);

// The message as the log keeps it: known secrets and key-shaped tokens, bearer credentials and URL queries
// replaced, response bodies shortened as above, and line breaks written as the two characters "\n" (or "\r")
// so that no message can forge a line of its own.
QString sanitize(const QString& message, const QSet<QString>& secrets = {});
} // namespace LogRedaction

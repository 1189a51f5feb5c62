#include "Core/LogRedaction.h"

#include <QRegularExpression>

namespace {
// Secrets shorter than this are too likely to match ordinary words to be replaced blindly.
constexpr qsizetype minimumSecretLength = 8;

const QString redactedKey = QStringLiteral("<redacted key>");

QString replaceLineBreaks(QString text)
{
    text.replace(QStringLiteral("\r"), QStringLiteral("\\r"));
    text.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    // Separators that some viewers also break lines at.
    text.replace(QChar(0x2028), QStringLiteral("\\u2028"));
    text.replace(QChar(0x2029), QStringLiteral("\\u2029"));
    text.replace(QChar(0x0085), QStringLiteral("\\u0085"));
    return text;
}
} // namespace

QString LogRedaction::redactResponseBody(const QString& text)
{
    const qsizetype http = text.indexOf(QStringLiteral("HTTP "));
    if (http < 0) {
        return text;
    }
    const qsizetype separator = text.indexOf(QStringLiteral(": "), http);
    if (separator < 0) {
        return text;
    }
    const qsizetype bodyStart = separator + 2;
    // Already shortened by the caller, who may have said more after it (where a recovery copy was kept).
    static const QRegularExpression redacted(QStringLiteral("<\\d+ bytes redacted>"));
    if (redacted
            .match(text, bodyStart, QRegularExpression::NormalMatch,
                   QRegularExpression::AnchorAtOffsetMatchOption)
            .hasMatch()) {
        return text;
    }
    const qsizetype bytes = text.mid(bodyStart).toUtf8().size();
    return text.left(bodyStart) + QStringLiteral("<%1 bytes redacted>").arg(bytes);
}

QString LogRedaction::sanitize(const QString& message, const QSet<QString>& secrets)
{
    // Providers' key formats: OpenAI and Anthropic "sk-", ElevenLabs "sk_", Groq "gsk_", Google "AIza".
    static const QRegularExpression keyShaped(QStringLiteral("\\b(?:sk-|sk_|gsk_|AIza)[A-Za-z0-9_\\-]{16,}"));
    static const QRegularExpression bearer(QStringLiteral("\\b(Bearer|Basic)\\s+\\S+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression query(QStringLiteral("\\b((?:https?|wss?)://[^\\s?#]*)\\?[^\\s#]*"),
                                          QRegularExpression::CaseInsensitiveOption);

    QString text = message;
    for (const QString& secret : secrets) {
        if (secret.size() >= minimumSecretLength) {
            text.replace(secret, redactedKey);
        }
    }
    text.replace(keyShaped, redactedKey);
    text.replace(bearer, QStringLiteral("\\1 <redacted>"));
    text.replace(query, QStringLiteral("\\1?<query redacted>"));
    return replaceLineBreaks(redactResponseBody(text));
}

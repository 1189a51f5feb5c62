#include "Core/LogRedaction.h"

#include <QRegularExpression>

namespace {
// Secrets shorter than this are too likely to match ordinary words to be replaced blindly.
constexpr qsizetype minimumSecretLength = 8;

const QString redactedKey = QStringLiteral("<redacted key>");

// Separators that some viewers break lines at count as line breaks too.
QString unifiedLineBreaks(QString text)
{
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n?|[\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    return text.replace(breaks, QStringLiteral("\n"));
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
    return unifiedLineBreaks(text);
}

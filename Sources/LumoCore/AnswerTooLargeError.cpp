#include "AnswerTooLargeError.h"

#include "AnswerLimits.h"

#include <QLocale>

namespace {
QString bytes(qint64 count)
{
    return QLocale::c().formattedDataSize(count, 0, QLocale::DataSizeTraditionalFormat);
}
} // namespace

AnswerTooLargeError::AnswerTooLargeError(Kind kind, qint64 limit)
    : m_kind(kind)
    , m_limit(limit)
{
}

void AnswerTooLargeError::checkTranscript(const QString& text)
{
    if (text.size() > AnswerLimits::textLength) {
        throw AnswerTooLargeError(Kind::transcript, AnswerLimits::textLength);
    }
}

QString AnswerTooLargeError::description() const
{
    switch (m_kind) {
    case Kind::httpBody:
        return QStringLiteral("The server's answer is larger than %1; it was not read.").arg(bytes(m_limit));
    case Kind::webSocketMessage:
        return QStringLiteral(
                   "The server sent a WebSocket message larger than %1; the connection was closed.")
            .arg(bytes(m_limit));
    case Kind::processOutput:
        return QStringLiteral("The program wrote more than %1 of output; it was stopped.")
            .arg(bytes(m_limit));
    case Kind::transcript:
        return QStringLiteral("The transcript is longer than %1 characters; it was not used.").arg(m_limit);
    case Kind::completion:
        return QStringLiteral("The language model's answer is longer than %1 characters; it was not used.")
            .arg(m_limit);
    }
    Q_UNREACHABLE();
    return {};
}

#pragma once

#include <QDateTime>
#include <QString>

// How far the on-device engine has been prepared for its first dictation. Compared by case and payload.
class WhisperKitWarmState {
public:
    enum class Kind { notNeeded, warming, warm, failed };

    static WhisperKitWarmState notNeeded() { return WhisperKitWarmState(Kind::notNeeded); }
    static WhisperKitWarmState warming(QDateTime since) { return WhisperKitWarmState(Kind::warming, since); }
    static WhisperKitWarmState warm() { return WhisperKitWarmState(Kind::warm); }
    static WhisperKitWarmState failed(QString message)
    {
        return WhisperKitWarmState(Kind::failed, {}, std::move(message));
    }

    Kind kind() const { return m_kind; }
    // The start of warming(since:); invalid for the other cases.
    const QDateTime& since() const { return m_since; }
    // The error text of failed; empty for the other cases.
    const QString& message() const { return m_message; }

    friend bool operator==(const WhisperKitWarmState&, const WhisperKitWarmState&) = default;

private:
    explicit WhisperKitWarmState(Kind kind, QDateTime since = {}, QString message = {})
        : m_kind(kind)
        , m_since(std::move(since))
        , m_message(std::move(message))
    {
    }

    Kind m_kind;
    QDateTime m_since;
    QString m_message;
};

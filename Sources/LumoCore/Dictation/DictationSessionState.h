#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Where a dictation stands. Only the payload of the current case is set, so equality compares the case and
// its payload.
class DictationSessionState {
public:
    enum class Kind { idle, recording, transcribing, inserting, failed };

    static DictationSessionState idle() { return DictationSessionState(Kind::idle); }
    static DictationSessionState recording(QDateTime startedAt);
    static DictationSessionState transcribing() { return DictationSessionState(Kind::transcribing); }
    static DictationSessionState inserting() { return DictationSessionState(Kind::inserting); }
    static DictationSessionState failed(QString message);

    Kind kind() const { return m_kind; }
    const QDateTime& startedAt() const { return m_startedAt; } // recording only
    const QString& message() const { return m_message; }       // failed only
    // Recording, transcribing or inserting.
    bool isBusy() const;

    bool operator==(const DictationSessionState&) const = default;

private:
    explicit DictationSessionState(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind;
    QDateTime m_startedAt;
    QString m_message;
};

// What one session command did. Only the payload of the current case is set.
class DictationSessionCommandResult {
public:
    enum class Kind { startedRecording, ignored, cancelled, completed, failed };

    static DictationSessionCommandResult startedRecording()
    {
        return DictationSessionCommandResult(Kind::startedRecording);
    }
    static DictationSessionCommandResult ignored() { return DictationSessionCommandResult(Kind::ignored); }
    static DictationSessionCommandResult cancelled()
    {
        return DictationSessionCommandResult(Kind::cancelled);
    }
    // The trimmed text handed to the text sink, or none when the transcript was blank.
    static DictationSessionCommandResult completed(std::optional<QString> insertedText);
    static DictationSessionCommandResult failed(QString message);

    Kind kind() const { return m_kind; }
    const std::optional<QString>& insertedText() const { return m_insertedText; } // completed only
    const QString& message() const { return m_message; }                          // failed only

    bool operator==(const DictationSessionCommandResult&) const = default;

private:
    explicit DictationSessionCommandResult(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind;
    std::optional<QString> m_insertedText;
    QString m_message;
};

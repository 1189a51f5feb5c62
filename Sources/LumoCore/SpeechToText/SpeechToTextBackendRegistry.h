#pragma once

#include "Foundation/LumoError.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <QHash>
#include <QList>

class SpeechToTextBackendRegistryError : public LumoError {
public:
    enum class Kind { duplicateBackendID, unknownBackendID };

    static SpeechToTextBackendRegistryError duplicateBackendID(QString id);
    static SpeechToTextBackendRegistryError unknownBackendID(QString id);

    Kind kind() const { return m_kind; }
    const QString& id() const { return m_id; }
    QString description() const override;

private:
    SpeechToTextBackendRegistryError(Kind kind, QString id);
    Kind m_kind;
    QString m_id;
};

// A set of engines keyed by their identifiers; two engines with one identifier are refused.
class SpeechToTextBackendRegistry {
public:
    // Throws duplicateBackendID for the first identifier seen twice.
    explicit SpeechToTextBackendRegistry(const QList<SharedSpeechToTextBackend>& backends);

    // Every engine, ordered by display name (plain, case-sensitive comparison).
    QList<SharedSpeechToTextBackend> backends() const;
    // The engine with exactly this identifier; throws unknownBackendID.
    SharedSpeechToTextBackend backend(const QString& id) const;

private:
    QHash<QString, SharedSpeechToTextBackend> m_backendsByID;
};

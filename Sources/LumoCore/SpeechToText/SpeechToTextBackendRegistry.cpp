#include "SpeechToText/SpeechToTextBackendRegistry.h"

#include <algorithm>

SpeechToTextBackendRegistryError::SpeechToTextBackendRegistryError(Kind kind, QString id)
    : m_kind(kind)
    , m_id(std::move(id))
{
}

SpeechToTextBackendRegistryError SpeechToTextBackendRegistryError::duplicateBackendID(QString id)
{
    return SpeechToTextBackendRegistryError(Kind::duplicateBackendID, std::move(id));
}

SpeechToTextBackendRegistryError SpeechToTextBackendRegistryError::unknownBackendID(QString id)
{
    return SpeechToTextBackendRegistryError(Kind::unknownBackendID, std::move(id));
}

QString SpeechToTextBackendRegistryError::description() const
{
    switch (m_kind) {
    case Kind::duplicateBackendID:
        return QStringLiteral("Duplicate speech-to-text backend id: ") + m_id;
    case Kind::unknownBackendID:
        return QStringLiteral("Unknown speech-to-text backend id: ") + m_id;
    }
    return {};
}

SpeechToTextBackendRegistry::SpeechToTextBackendRegistry(const QList<SharedSpeechToTextBackend>& backends)
{
    for (const SharedSpeechToTextBackend& backend : backends) {
        const QString id = backend->id();
        if (m_backendsByID.contains(id)) {
            throw SpeechToTextBackendRegistryError::duplicateBackendID(id);
        }
        m_backendsByID.insert(id, backend);
    }
}

QList<SharedSpeechToTextBackend> SpeechToTextBackendRegistry::backends() const
{
    QList<SharedSpeechToTextBackend> sorted = m_backendsByID.values();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a->displayName() < b->displayName(); });
    return sorted;
}

SharedSpeechToTextBackend SpeechToTextBackendRegistry::backend(const QString& id) const
{
    const auto found = m_backendsByID.constFind(id);
    if (found == m_backendsByID.constEnd()) {
        throw SpeechToTextBackendRegistryError::unknownBackendID(id);
    }
    return found.value();
}

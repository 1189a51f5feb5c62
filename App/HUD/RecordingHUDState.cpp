#include "HUD/RecordingHUDState.h"

namespace {

// Stores value and runs notify only when it differs from what is stored.
template <typename T, typename Notify> void recordingHUDStateAssign(T& stored, T value, Notify notify)
{
    if (stored == value) {
        return;
    }
    stored = std::move(value);
    notify();
}

} // namespace

RecordingHUDState::RecordingHUDState(QObject* parent)
    : QObject(parent)
{
}

void RecordingHUDState::setPhase(Phase phase)
{
    ++m_phaseToken;
    recordingHUDStateAssign(m_phase, std::move(phase), [this] { Q_EMIT phaseChanged(); });
}

void RecordingHUDState::setLevels(QList<double> levels)
{
    recordingHUDStateAssign(m_levels, std::move(levels), [this] { Q_EMIT levelsChanged(); });
}

void RecordingHUDState::setRecordingStartedAt(std::optional<QDateTime> startedAt)
{
    recordingHUDStateAssign(m_recordingStartedAt, std::move(startedAt),
                            [this] { Q_EMIT recordingStartedAtChanged(); });
}

void RecordingHUDState::setModeTitle(QString title)
{
    recordingHUDStateAssign(m_modeTitle, std::move(title), [this] { Q_EMIT modeTitleChanged(); });
}

void RecordingHUDState::setModeSymbol(QString symbol)
{
    recordingHUDStateAssign(m_modeSymbol, std::move(symbol), [this] { Q_EMIT modeSymbolChanged(); });
}

void RecordingHUDState::setTranscriptPreview(QString preview)
{
    recordingHUDStateAssign(m_transcriptPreview, std::move(preview),
                            [this] { Q_EMIT transcriptPreviewChanged(); });
}

void RecordingHUDState::setForgePreparingModel(bool preparing)
{
    recordingHUDStateAssign(m_forgePreparingModel, preparing,
                            [this] { Q_EMIT forgePreparingModelChanged(); });
}

void RecordingHUDState::setEngineName(QString name)
{
    recordingHUDStateAssign(m_engineName, std::move(name), [this] { Q_EMIT engineNameChanged(); });
}

void RecordingHUDState::setEngineRunsLocally(bool runsLocally)
{
    recordingHUDStateAssign(m_engineRunsLocally, runsLocally, [this] { Q_EMIT engineRunsLocallyChanged(); });
}

void RecordingHUDState::setKeyHints(QString recording, QString forging)
{
    // Read when a phase is drawn; every start sets them before its phase.
    m_recordingHint = std::move(recording);
    m_forgingHint = std::move(forging);
}

void RecordingHUDState::pushLevel(double level)
{
    m_levels.append(level);
    if (m_levels.size() > maximumLevels) {
        m_levels.remove(0, m_levels.size() - maximumLevels);
    }
    Q_EMIT levelsChanged();
}

void RecordingHUDState::beginRecording(QDateTime startedAt)
{
    m_levels.clear();
    Q_EMIT levelsChanged();
    setTranscriptPreview(QString());
    setForgePreparingModel(false);
    setRecordingStartedAt(std::move(startedAt));
    setPhase(Phase::recording());
}

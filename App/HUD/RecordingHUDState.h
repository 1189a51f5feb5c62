#pragma once

#include "LinuxWording.h"
#include "Settings/LumoSettingsSection.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The model of the recording HUD: the phase of the dictation, the live input levels, when recording started,
// the mode and engine of this dictation and the text just inserted. The application state is its only writer;
// the HUD view redraws from its change signals. A signal fires only when a stored value differs, except that
// pushLevel() and beginRecording() always announce levels.
class RecordingHUDState : public QObject {
    Q_OBJECT
public:
    class Phase {
    public:
        enum class Kind { hidden, recording, forging, inserted, notPasted, heardNothing, cancelled, error };

        static Phase hidden() { return Phase(Kind::hidden); }
        static Phase recording() { return Phase(Kind::recording); }
        static Phase forging() { return Phase(Kind::forging); }
        // `note`: what the user still has to do, shown in place of the word count.
        static Phase inserted(qint64 words, QString note = {})
        {
            return Phase(Kind::inserted, words, std::move(note));
        }
        // The text was meant for the cursor and did not get there; it is in the history (the preview shows
        // it).
        static Phase notPasted() { return Phase(Kind::notPasted); }
        static Phase heardNothing() { return Phase(Kind::heardNothing); }
        static Phase cancelled() { return Phase(Kind::cancelled); }
        // `settingsSection`: the settings page that mends the failure, offered as "Open Settings".
        static Phase error(QString message, std::optional<LumoSettingsSection> settingsSection = std::nullopt)
        {
            Phase phase(Kind::error, 0, std::move(message));
            phase.m_settingsSection = settingsSection;
            return phase;
        }

        Kind kind() const { return m_kind; }
        // The value of inserted(words:), 0 otherwise.
        qint64 words() const { return m_words; }
        // The value of error(message:) or inserted(note:), empty otherwise.
        QString message() const { return m_message; }
        // The page an error offers to open; none for every other phase.
        std::optional<LumoSettingsSection> settingsSection() const { return m_settingsSection; }

        friend bool operator==(const Phase&, const Phase&) = default;

    private:
        explicit Phase(Kind kind, qint64 words = 0, QString message = {})
            : m_kind(kind)
            , m_words(words)
            , m_message(std::move(message))
        {
        }

        Kind m_kind;
        qint64 m_words;
        QString m_message;
        std::optional<LumoSettingsSection> m_settingsSection;
    };

    // Which assignment of the phase an outcome belongs to: a delayed hide remembers it and takes the panel
    // down only while no later phase (not even an equal one from a newer dictation) was assigned.
    using PhaseToken = quint64;

    static constexpr qsizetype maximumLevels = 48;

    explicit RecordingHUDState(QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    QList<double> levels() const { return m_levels; }
    std::optional<QDateTime> recordingStartedAt() const { return m_recordingStartedAt; }
    QString modeTitle() const { return m_modeTitle; }
    QString modeSymbol() const { return m_modeSymbol; }
    QString transcriptPreview() const { return m_transcriptPreview; }
    bool forgePreparingModel() const { return m_forgePreparingModel; }
    QString engineName() const { return m_engineName; }
    bool engineRunsLocally() const { return m_engineRunsLocally; }
    PhaseToken phaseToken() const { return m_phaseToken; }
    // The hints while recording and while forging: the keys that act on the dictation on this desktop, for
    // the way it was started (DesktopWording). Set by the dictation flow at each start, before the HUD shows;
    // X11's keys for a held key until then.
    QString recordingHint() const { return m_recordingHint; }
    QString forgingHint() const { return m_forgingHint; }
    void setKeyHints(QString recording, QString forging);

    void setPhase(Phase phase);
    void setLevels(QList<double> levels);
    void setRecordingStartedAt(std::optional<QDateTime> startedAt);
    void setModeTitle(QString title);
    void setModeSymbol(QString symbol);
    void setTranscriptPreview(QString preview);
    void setForgePreparingModel(bool preparing);
    void setEngineName(QString name);
    void setEngineRunsLocally(bool runsLocally);

    // Appends a level as it is (no clamping), keeping only the newest 48.
    void pushLevel(double level);
    // Clears what the last dictation left and enters the recording phase.
    void beginRecording(QDateTime startedAt);

Q_SIGNALS:
    void phaseChanged();
    void levelsChanged();
    void recordingStartedAtChanged();
    void modeTitleChanged();
    void modeSymbolChanged();
    void transcriptPreviewChanged();
    void forgePreparingModelChanged();
    void engineNameChanged();
    void engineRunsLocallyChanged();

private:
    Phase m_phase = Phase::hidden();
    QList<double> m_levels;
    std::optional<QDateTime> m_recordingStartedAt;
    QString m_modeTitle;
    QString m_modeSymbol = QStringLiteral("waveform");
    QString m_transcriptPreview;
    bool m_forgePreparingModel = false;
    QString m_engineName;
    bool m_engineRunsLocally = false;
    PhaseToken m_phaseToken = 0;
    QString m_recordingHint =
        LinuxWording::x11Desktop().recordingHint(KeyboardAccess{true, {}, false, {}}, true, {});
    QString m_forgingHint = LinuxWording::x11Desktop().forgingHint(KeyboardAccess{true, {}, false, {}}, {});
};

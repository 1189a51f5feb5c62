#pragma once

#include "HUD/RecordingHUDState.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class HUDActionButton;
class HUDChip;
class HUDCloseButton;
class HUDSpinner;
class HUDSymbol;
class HUDText;
class PulsingDot;
class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;
class WaveformView;

// The recording HUD card (312 x 96): what the dictation is doing, drawn from the HUD state in the HUD's own
// light palette. Its actions are the close button, which runs onCancel, the "Open Settings" of an error
// that names the settings page that mends it, which runs the handler given with setOnOpenSettings(), and the
// "Copy" of a text that was not pasted, which puts that text on the clipboard.
//
// What it says in words (its title and the line under it) is announced with announcementChanged() whenever
// that changes, for the window that tells a screen reader.
class RecordingHUDView : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 312;
    static constexpr int cardHeight = 96;
    static constexpr qreal cornerRadius = 18;

    RecordingHUDView(RecordingHUDState* state, std::function<void()> onCancel, QWidget* parent = nullptr);

    void setOnOpenSettings(std::function<void(LumoSettingsSection)> onOpenSettings);

    // Without a compositor the card cannot be translucent: it is then drawn opaque, for a window cut to
    // opaqueShape().
    void setOpaqueBackdrop(bool opaque);
    // The card's rounded shape in whole pixels (a window's shape has no partly covered pixels).
    static QRegion opaqueShape();

    QString title() const;
    QString subtitle() const;
    // What the card says under its title: the message, the text or the subtitle of an outcome, else the key
    // hint of a dictation under way.
    QString message() const;
    QColor outlineColour() const;
    static QString elapsedText(const QDateTime& from, const QDateTime& to);

Q_SIGNALS:
    void announcementChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildRows();
    void paintCard();
    void render();
    void renderTitleRow(const RecordingHUDState::Phase& phase);
    void renderMiddleRow(const RecordingHUDState::Phase& phase);
    void renderBottomRow(const RecordingHUDState::Phase& phase);
    void onPhaseChanged();
    void updateElapsed();
    void scheduleElapsedTick();

    QPointer<RecordingHUDState> m_state;
    std::function<void()> m_onCancel;
    std::function<void(LumoSettingsSection)> m_onOpenSettings;
    bool m_opaqueBackdrop = false;

    QWidget* m_plate = nullptr;
    QWidget* m_content = nullptr;
    QGraphicsOpacityEffect* m_contentOpacity = nullptr;
    QVariantAnimation* m_phaseSpring = nullptr;
    QColor m_outlineFrom;
    QColor m_outlineTo;
    qreal m_springProgress = 1;

    HUDActionButton* m_copyButton = nullptr;
    QWidget* m_glyphFrame = nullptr;
    PulsingDot* m_dot = nullptr;
    HUDSymbol* m_symbol = nullptr;
    HUDText* m_title = nullptr;
    HUDText* m_elapsed = nullptr;
    HUDCloseButton* m_closeButton = nullptr;
    QTimer* m_elapsedTimer = nullptr;

    WaveformView* m_waveform = nullptr;
    QWidget* m_forgingRow = nullptr;
    WaveformView* m_forgingWaveform = nullptr;
    HUDSpinner* m_spinner = nullptr;
    HUDText* m_message = nullptr;
    QWidget* m_emptyMiddle = nullptr;

    HUDChip* m_modeChip = nullptr;
    HUDChip* m_engineChip = nullptr;
    HUDText* m_keyHint = nullptr;
    HUDActionButton* m_settingsButton = nullptr;

    QString m_announcedTitle;
    QString m_announcedMessage;
};

#pragma once

#include <QWidget>

#include <functional>

class QPropertyAnimation;
class QTimer;
class RecordingHUDState;
class RecordingHUDView;

// The floating window that carries the HUD card. It never takes the keyboard focus (the application being
// dictated into keeps its caret), floats above other windows on every workspace and fades in and out.
//
// To a screen reader it is a notification named by the card's title and described by the line under it.
// A screen reader reads a notification out when it shows, wherever the focus is; so that a change of what
// the card says while it stays up is read out as well, the notification shows anew with each change.
class RecordingHUDPanel : public QWidget {
    Q_OBJECT
public:
    // `compositorRunning` is asked at each showing; without it the card is always opaque.
    RecordingHUDPanel(RecordingHUDState* state, std::function<void()> onCancel,
                      std::function<bool()> compositorRunning);

    RecordingHUDView* view() const { return m_view; }
    // Whether the card is drawn translucent (a compositor runs) or opaque inside a rounded shape mask.
    bool isTranslucent() const { return m_translucent; }

    // Brings the panel to full opacity over 0.16 s, showing it first when needed (without activating it).
    // A hidden panel first looks again whether a compositor runs: one may have started or stopped since.
    // Cancels a fade-out that is still running.
    void fadeIn();
    // Fades the panel out over 0.22 s, then hides it.
    void fadeOut();
    bool isFadingOut() const { return m_fadingOut; }

Q_SIGNALS:
    void fadedOut();

private:
    void setTranslucent(bool translucent);
    void announce();

    RecordingHUDView* m_view;
    QPropertyAnimation* m_fade;
    QTimer* m_announcement;
    std::function<bool()> m_compositorRunning;
    bool m_translucent = false;
    bool m_fadingOut = false;
};

#pragma once

#include "HUD/HUDPlacement.h"
#include "HUD/RecordingHUDState.h"

#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <functional>

class FocusPointLocator;
class OverlaySurface;
class RecordingHUDPanel;
class TextCaretLocator;

// Owns the one floating HUD panel: creates it at the first show(), places it beside the text caret of the
// focused application (or centred near the top of the screen the user works on), fades it in and out, and
// passes the close button on to onCancel. The panel is kept for reuse and never moves while it is visible.
class RecordingHUDWindowController : public QObject {
    Q_OBJECT
public:
    struct Placement {
        enum class Anchor { insertionPoint, menuBar };

        Anchor anchor = Anchor::insertionPoint;
        // The screen of the top position; none means the screen of the active window (or the pointer),
        // else the primary screen.
        QPointer<QScreen> screen;
        qreal topInset = 72;
    };

    // caretLocator may be null (then the top position is used), and so may focusPointLocator (then the top
    // position is on the primary screen); both must outlive the controller. compositorRunning tells the panel
    // at each showing whether it can be drawn translucent; without it the panel is always opaque.
    RecordingHUDWindowController(RecordingHUDState* state, Placement placement,
                                 TextCaretLocator* caretLocator, FocusPointLocator* focusPointLocator,
                                 std::function<bool()> compositorRunning = {}, QObject* parent = nullptr);
    ~RecordingHUDWindowController() override;

    // On a desktop that focuses every window it maps (a Wayland desktop), the HUD is drawn into pictures and
    // shown on its overlay surface, bottom-centre, never in a window of its own: the only way there that the
    // dictated-into window keeps the keyboard. Where the overlay is not available, the HUD does not show.
    // Null: a desktop whose windows may float unfocused. It must outlive the controller.
    void setOverlay(OverlaySurface* overlay);

    void show();
    void hide();
    // Whether the HUD is shown on the overlay surface now.
    bool isOnOverlay() const { return m_onOverlay; }

    std::function<void()> onCancel;
    // "Open Settings" of an error: the page to show. The panel goes away as the settings come up.
    std::function<void(LumoSettingsSection)> onOpenSettings;

    // The panel, once the first show() created it.
    RecordingHUDPanel* panel() const { return m_panel; }

private:
    RecordingHUDPanel* ensurePanel();
    void position(RecordingHUDPanel* panel);
    void drawOnOverlay();
    void clickOnOverlay(QPointF position);

    Placement m_placement;
    QPointer<RecordingHUDState> m_state;
    TextCaretLocator* m_caretLocator;
    FocusPointLocator* m_focusPointLocator;
    std::function<bool()> m_compositorRunning;
    RecordingHUDPanel* m_panel = nullptr;
    OverlaySurface* m_overlay = nullptr;
    bool m_onOverlay = false;
    // The card moves (levels, elapsed time): on the overlay it is drawn again at this pace while shown.
    QTimer m_overlayFrames;
};

#pragma once

#include "Platform/Wayland/WaylandDataControl.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class SyntheticPaste;

// Puts a text into the application the user works in on a Wayland desktop, the way a user would paste it,
// by the same rules as on X11 (ClipboardPaster): saves every format the clipboard holds, puts the text
// there, sends the paste chord, and afterwards puts the saved contents back, unless someone else has copied
// something meanwhile. The restore waits at least ClipboardPaster::minimumRestoreDelayMs and for the target
// to have taken the text, or at most ClipboardPaster::restoreCapMs; a paste while a restore is pending keeps
// the earlier saved contents.
//
// Where no chord can be sent (a desktop without a virtual keyboard or a remote-desktop portal), the text
// stays on the clipboard for the user to paste, and nothing is put back. Main thread only.
class WaylandClipboardPaster : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        // The text is on the clipboard and the chord went to the focused window.
        pasted,
        // The text is on the clipboard; the user has to paste it ("Copied — press Ctrl+V to paste").
        copiedOnly,
        // The clipboard cannot be set on this desktop; nothing changed.
        failed,
    };

    WaylandClipboardPaster(WaylandDataControl& clipboard, SyntheticPaste& keys, QObject* parent = nullptr);
    // A restore still pending runs now: the user's clipboard is not left holding a dictation.
    ~WaylandClipboardPaster() override;

    // Pastes the text as ClipboardPaster::pastableText makes it for the focused window's chord.
    Outcome pasteAtCursor(const QString& text);

    bool hasPendingRestore() const { return m_pending.has_value(); }

Q_SIGNALS:
    // The pending restore is over: the saved contents are back, or another copy was left in place.
    void restoreSettled();

private:
    struct PendingRestore {
        WaylandDataControl::Formats snapshot;
        bool targetTookText = false;
    };

    void handleTargetTookClipboard();
    void handleOwnershipLost();
    void restoreIfDue();
    void restore();
    void settle();

    WaylandDataControl& m_clipboard;
    SyntheticPaste& m_keys;
    std::optional<PendingRestore> m_pending;
    QTimer m_minimumDelay;
    QTimer m_cap;
};

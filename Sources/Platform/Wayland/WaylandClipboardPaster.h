#pragma once

#include "Platform/Wayland/WaylandClipboardSnapshot.h"
#include "Platform/Wayland/WaylandDataControl.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class SyntheticPaste;

// Puts a text into the application the user works in on a Wayland desktop, the way a user would paste it,
// by the same rules as on X11 (ClipboardPaster): saves every format the clipboard holds, puts the text
// there, sends the paste chord, and afterwards puts the saved contents back, unless someone else has copied
// something meanwhile. The restore waits at least ClipboardPaster::minimumRestoreDelayMs and for the target
// to have taken the text. A target that has not asked within ClipboardPaster::giveUpMs is given up, and the
// text stays for up to ClipboardPaster::lingerMs more, so that a late fetch gets it rather than the user's
// previous clipboard; a paste while a restore is pending keeps the earlier saved contents.
//
// The clipboard is saved when the recording starts (saveClipboard), and saved afresh by the paste only when
// it has changed since. Its owner is never waited for (WaylandClipboardSnapshot): a format that has not
// arrived by the paste may still arrive until the restore, which waits for it as it waits for the target,
// within the same time; an owner that never answers holds up neither the paste nor the restore, and what
// it did deliver comes back.
//
// A target that pastes the primary selection (the classic X terminals under Xwayland, PasteChord.h) gets the
// text there too, read at the paste and put back with the clipboard; someone else's selection made
// meanwhile stays.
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

    // `primary`: the primary selection, for the targets that paste it; may be null.
    WaylandClipboardPaster(WaylandDataControl& clipboard, SyntheticPaste& keys,
                           WaylandDataControl* primary = nullptr, QObject* parent = nullptr);
    // A restore still pending runs now: the user's clipboard is not left holding a dictation.
    ~WaylandClipboardPaster() override;

    // Starts saving what the clipboard holds now for the next paste; returns at once.
    void saveClipboard();
    // Pastes the text as ClipboardPaster::pastableText makes it for the focused window's chord.
    Outcome pasteAtCursor(const QString& text);

    // The pending paste's target has neither taken its text nor been given up.
    bool awaitsTarget() const { return m_pending && !m_pending->targetTookText && !m_pending->givenUp; }

Q_SIGNALS:
    // The target asked for the pending paste's text. Always before that paste's restoreSettled, which may
    // follow at once when the target was slower than the shortest restore delay.
    void textTaken();
    // The pending paste's target did not ask in time; its text stays on the clipboard a while longer.
    void givenUp();
    // The pending restore is over: the saved contents are back, or another copy was left in place.
    void restoreSettled();

private:
    struct PendingRestore {
        std::unique_ptr<WaylandClipboardSnapshot> snapshot;
        // What the primary selection held, when the paste wrote it too.
        std::unique_ptr<WaylandClipboardSnapshot> primary;
        bool targetTookText = false;
        bool givenUp = false;
    };

    std::unique_ptr<WaylandClipboardSnapshot> snapshotForPaste();
    std::unique_ptr<WaylandClipboardSnapshot> primarySnapshotForPaste();
    static void putBack(WaylandDataControl& selection, const WaylandClipboardSnapshot& snapshot);
    void handleClipboardChanged();
    void handleTargetTookClipboard();
    void handleOwnershipLost();
    void giveUp();
    void restoreIfDue();
    void restore();
    void settle();

    WaylandDataControl& m_clipboard;
    SyntheticPaste& m_keys;
    WaylandDataControl* m_primary;
    // Saved when the recording started; dropped once the clipboard changes.
    std::unique_ptr<WaylandClipboardSnapshot> m_saved;
    std::optional<PendingRestore> m_pending;
    QTimer m_minimumDelay;
    QTimer m_giveUp;
    QTimer m_linger;
};

#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

// What became of a paste.
enum class PasteOutcome {
    // The target application fetched the text.
    taken,
    // It had not when the paste was given up (it did not ask in time), someone else copied, or a newer paste
    // replaced it.
    notTaken,
    // No paste chord could be sent, and the clipboard holds what it held before.
    noChord,
    // No paste chord could be sent on this desktop; the text stays on the clipboard for the user to paste.
    copiedOnly,
};

// Puts a text into the application the user works in, at its text cursor, through the clipboard and the
// paste chord, and puts the user's clipboard back afterwards. Each desktop has its own. Main thread only.
class TextPaster : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Saves what the clipboard holds now for the next paste, where saving ahead of time spares the wait.
    virtual void saveClipboard() = 0;
    // Pastes the text and answers once the target has taken it, or once it is clear that it never will.
    [[nodiscard]] virtual QCoro::Task<PasteOutcome> pasteAtCursor(QString text) = 0;
    // A paste's target has neither taken its text nor been given up yet: a paste now would hand that target
    // the newer text.
    virtual bool awaitsTarget() const = 0;
    // Keys (evdev codes) a paste never lets go of: the dictation key (SyntheticPaste::keepKeysHeld).
    virtual void keepKeysHeld(const QSet<quint16>& evdevCodes) { Q_UNUSED(evdevCodes); }

Q_SIGNALS:
    // The paste that awaited its target no longer does: taken, given up, or replaced by a newer one.
    void targetSettled();
    // The pending restore is over: the saved contents are back, or another copy was left in place.
    void restoreSettled();
};

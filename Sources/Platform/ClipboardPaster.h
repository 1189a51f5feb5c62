#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <utility>

class SyntheticPaste;

// Puts a text into the application the user works in, at its text cursor, the way a user would paste it:
// saves what the clipboard holds (every format), puts the text there as plain text, sends the paste chord,
// and afterwards puts the saved contents back, unless someone else has copied something meanwhile.
//
// The restore waits for two things: at least `minimumRestoreDelayMs`, and the target having taken the text
// (SyntheticPaste::targetTookClipboard), or at most `restoreCapMs` when it never asks: a busy target that
// fetches late still gets the dictated text, not the user's previous clipboard. A paste while an earlier
// restore is pending keeps the earlier saved contents, so the user's own clipboard is what comes back.
// Main thread only.
class ClipboardPaster : public QObject {
    Q_OBJECT
public:
    static constexpr int minimumRestoreDelayMs = 600;
    static constexpr int restoreCapMs = 4000;

    ClipboardPaster(QClipboard* clipboard, SyntheticPaste* keys, QObject* parent = nullptr);
    // A restore still pending runs now: the user's clipboard is not left holding a dictation.
    ~ClipboardPaster() override;

    // Answers whether the paste chord was sent; the target's acceptance of the text cannot be seen.
    bool pasteAtCursor(const QString& text);

    bool hasPendingRestore() const { return m_pending.has_value(); }

Q_SIGNALS:
    // The pending restore is over: the saved contents are back, or another copy was left in place.
    void restoreSettled();

private:
    using Snapshot = QList<std::pair<QString, QByteArray>>;
    struct PendingRestore {
        Snapshot snapshot;
        quint64 changeCount = 0;
        bool targetTookText = false;
    };

    static Snapshot snapshotOf(const QMimeData* data);
    void handleClipboardChanged(QClipboard::Mode mode);
    void handleTargetTookClipboard();
    void restoreIfDue();
    void restore();
    void settle();

    QClipboard* m_clipboard;
    SyntheticPaste* m_keys;
    // Counts every change of the clipboard, ours included: a restore runs only if none came after our write.
    quint64 m_changeCount = 0;
    std::optional<PendingRestore> m_pending;
    QTimer m_minimumDelay;
    QTimer m_cap;
};

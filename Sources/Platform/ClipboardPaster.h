#pragma once

#include "Platform/SyntheticPaste.h"
#include "Platform/TextPaster.h"

#include "Foundation/Completion.h"

#include <QByteArray>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>
#include <utility>

// Puts a text into the application the user works in, at its text cursor, the way a user would paste it:
// saves what the clipboard holds (every format), puts the text there as plain text, sends the paste chord,
// and afterwards puts the saved contents back, unless someone else has copied something meanwhile. A
// terminal that pastes the primary selection (PasteChord.h) gets the text there too, and the primary
// selection comes back the same way.
//
// The text is pasted without control characters other than tab and line feed, and into a terminal without
// line feeds either: whether the program in the terminal reads a paste as text (bracketed paste) cannot be
// seen from outside, and for a shell that does not, a line feed is Enter and runs the line.
//
// The restore waits for two things: at least `minimumRestoreDelayMs`, and the target having taken the text
// (SyntheticPaste::targetTookClipboard). A target that has not asked within `giveUpMs` is given up (the
// paste was not taken), but the text stays on the clipboard for up to `lingerMs` more: a stopped or swamped
// target whose paste key is still queued gets the dictated text when it comes round, never the user's
// previous clipboard. The restore then follows its late fetch, the user's own next copy (which stays), or
// the end of that time. A paste while an earlier restore is pending keeps the earlier saved contents, so the
// user's own clipboard is what comes back. Main thread only.
class ClipboardPaster final : public TextPaster {
    Q_OBJECT
public:
    static constexpr int minimumRestoreDelayMs = 600;
    static constexpr int giveUpMs = 4000;
    static constexpr int lingerMs = 30000;

    // `giveUpAfterMs` replaces `giveUpMs` where a target is known to be slow to ask: a program that drives
    // targets on a machine busy with other work waits for them as long as it takes.
    ClipboardPaster(QClipboard* clipboard, SyntheticPaste* keys, int giveUpAfterMs = giveUpMs,
                    QObject* parent = nullptr);
    // A restore still pending runs now: the user's clipboard is not left holding a dictation.
    ~ClipboardPaster() override;

    // Saves what the clipboard holds now for the next paste, which then need not ask the clipboard's owner
    // for every format while the user waits for the text. Any change of the clipboard after this (a copy,
    // another paste) is counted, and the paste then saves the clipboard afresh.
    void saveClipboard() override;

    // Pastes the text and answers once the target has taken it, or once it is clear that it never will.
    [[nodiscard]] QCoro::Task<PasteOutcome> pasteAtCursor(QString text) override;

    bool awaitsTarget() const override { return m_pending && !m_pending->outcome.isSettled(); }
    void keepKeysHeld(const QSet<quint16>& evdevCodes) override { m_keys->keepKeysHeld(evdevCodes); }

    // The text as it may be pasted into a target that pastes with this chord (see above); every desktop's
    // paster pastes it so.
    static QString pastableText(const QString& text, PasteChord chord);

private:
    using Snapshot = QList<std::pair<QString, QByteArray>>;
    // Saved contents of one selection, with the change count right after our own write (or the save).
    struct Saved {
        Snapshot snapshot;
        quint64 changeCount = 0;
    };
    struct PendingRestore {
        Saved clipboard;
        // The primary selection, when a paste wrote it.
        std::optional<Saved> selection;
        // The selection the target pastes: a change of it by someone else means the text will not come.
        QClipboard::Mode pasted = QClipboard::Clipboard;
        bool targetTookText = false;
        Completion<PasteOutcome> outcome;
    };

    // Settles the pending paste's outcome, unless it is settled already.
    void settle(const PendingRestore& pending, PasteOutcome outcome);

    [[nodiscard]] static QCoro::Task<PasteOutcome> paste(QPointer<ClipboardPaster> self, QString text);
    // The synchronous part: saves, writes the text and sends the chord; the outcome to wait for.
    Completion<PasteOutcome> start(const QString& text);
    Saved savedClipboard(const std::optional<PendingRestore>& earlier);
    std::optional<Saved> savedSelection(const std::optional<PendingRestore>& earlier, bool writesSelection);
    static Snapshot snapshotOf(const QMimeData* data);
    void write(QClipboard::Mode mode, const QString& text);
    void putBack(QClipboard::Mode mode, const Saved& saved);
    quint64& changeCount(QClipboard::Mode mode);
    void handleClipboardChanged(QClipboard::Mode mode);
    void handleTargetTookClipboard();
    void giveUp();
    void restoreIfDue();
    void restore();

    QClipboard* m_clipboard;
    SyntheticPaste* m_keys;
    // Count every change of the clipboard and of the primary selection, ours included: a restore runs only
    // if none came after our write.
    quint64 m_clipboardChanges = 0;
    quint64 m_selectionChanges = 0;
    std::optional<Saved> m_saved;
    std::optional<PendingRestore> m_pending;
    QTimer m_minimumDelay;
    QTimer m_giveUp;
    QTimer m_linger;
};

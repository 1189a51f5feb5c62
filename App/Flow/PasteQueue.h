#pragma once

#include "Foundation/CancellationToken.h"
#include "Foundation/Completion.h"
#include "Foundation/DiagnosticSink.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

class TextPaster;

// Whether a dictation's text may be pasted now. This is the whole rule; nothing else in the flow decides it:
// - texts are pasted in the order they were spoken: a dictation joins the queue when it is let go, and its
//   text waits until every dictation that joined before it has settled (pasted, held back, empty, failed or
//   cancelled);
// - nothing is pasted while a dictation starts or records: the chord would take the keyboard away from the
//   recording;
// - nothing is pasted while the dictation key is held, even when its press recorded nothing (Esc cancelled
//   it, or it was refused): the target would get the chord together with the held key (Super+Ctrl+V), which
//   pastes nothing. A dictation started from the menu or by a toggle command holds no key;
// - nothing is pasted while the application pasted into last has neither fetched its text nor been given up
//   (a reinsert from the history may be that paste): it would get the newer text, and the older one never;
// - a press records nothing while `capacity` dictations are in the queue.
// Once a text's turn has come, the paste step still holds it back when its application is no longer in front.
//
// Main thread only.
class PasteQueue : public QObject {
    Q_OBJECT
public:
    // Dictations let go and not settled yet, beyond which a press records nothing: each holds a recording,
    // an engine request and a text waiting here.
    static constexpr qsizetype capacity = 3;

    // `paster` is the one every paste goes through; `log` takes a line for each reason a text waits.
    PasteQueue(const TextPaster& paster, DiagnosticSink log, QObject* parent = nullptr);

    // Dictations in the queue, and whether a press would be one too many.
    qsizetype size() const { return m_queued.size(); }
    bool isFull() const { return size() >= capacity; }

    // The dictation key went down or up (its press and release, whatever the flow made of them).
    void setKeyHeld(bool held);
    // A dictation is starting or recording.
    void setRecording(bool recording);

    // Dictation `serial` was let go: its text goes after those of every dictation let go before it.
    void join(quint64 serial);
    // Dictation `serial` pastes nothing more: the next one's turn. Harmless for one not in the queue.
    void settle(quint64 serial);

    // Ends once the text of dictation `serial` may be pasted now, or once `stop` fires. A dictation that
    // never joined waits for no other text. The caller pastes right away, with nothing awaited in between, so
    // that no new reason to wait can come up unseen.
    [[nodiscard]] QCoro::Task<void> awaitTurn(quint64 serial, CancellationToken stop);

private:
    enum class Wait { earlierText, recording, keyHeld, lastTarget };

    static QCoro::Task<void> awaitTurn(QPointer<PasteQueue> self, quint64 serial, CancellationToken stop);
    std::optional<Wait> waitOf(quint64 serial) const;
    static QString waitLine(Wait wait);
    // Something a text may wait for changed: every waiting text looks again.
    void wake();

    const TextPaster& m_paster;
    DiagnosticSink m_log;
    // Let go and not settled, in the order they were let go.
    QList<quint64> m_queued;
    bool m_keyHeld = false;
    bool m_recording = false;
    std::vector<Completion<bool>> m_waiters;
};

#include "Flow/PasteQueue.h"

#include "Platform/TextPaster.h"

#include <set>
#include <utility>

PasteQueue::PasteQueue(const TextPaster& paster, DiagnosticSink log, QObject* parent)
    : QObject(parent)
    , m_paster(paster)
    , m_log(std::move(log))
{
    connect(&paster, &TextPaster::targetSettled, this, &PasteQueue::wake);
}

void PasteQueue::setKeyHeld(bool held)
{
    if (std::exchange(m_keyHeld, held) != held) {
        wake();
    }
}

void PasteQueue::setRecording(bool recording)
{
    if (std::exchange(m_recording, recording) != recording) {
        wake();
    }
}

void PasteQueue::join(quint64 serial)
{
    m_queued.append(serial);
}

void PasteQueue::settle(quint64 serial)
{
    if (m_queued.removeOne(serial)) {
        wake();
    }
}

QCoro::Task<void> PasteQueue::awaitTurn(quint64 serial, CancellationToken stop)
{
    return awaitTurn(QPointer(this), serial, std::move(stop));
}

QCoro::Task<void> PasteQueue::awaitTurn(QPointer<PasteQueue> self, quint64 serial, CancellationToken stop)
{
    // Each reason is said once, however often the wait goes back to it.
    std::set<Wait> told;
    while (self && !stop.isCancelled()) {
        const std::optional<Wait> wait = self->waitOf(serial);
        if (!wait) {
            co_return;
        }
        if (told.insert(*wait).second) {
            self->m_log(waitLine(*wait));
        }
        const Completion<bool> changed;
        self->m_waiters.push_back(changed);
        try {
            co_await changed.wait(stop);
        } catch (const CancellationError&) {
            // The caller sees the cancelled token itself.
        }
    }
}

std::optional<PasteQueue::Wait> PasteQueue::waitOf(quint64 serial) const
{
    const qsizetype place = m_queued.indexOf(serial);
    if (place > 0) {
        return Wait::earlierText;
    }
    if (m_recording) {
        return Wait::recording;
    }
    if (m_keyHeld) {
        return Wait::keyHeld;
    }
    if (m_paster.awaitsTarget()) {
        return Wait::lastTarget;
    }
    return std::nullopt;
}

QString PasteQueue::waitLine(Wait wait)
{
    switch (wait) {
    case Wait::earlierText:
        return QStringLiteral("Text ready; it waits until the dictation spoken before it has pasted");
    case Wait::recording:
        return QStringLiteral("Text ready; it waits until the recording in progress ends");
    case Wait::keyHeld:
        return QStringLiteral("Text ready; it waits until the dictation key is up");
    case Wait::lastTarget:
        return QStringLiteral(
            "Text ready; it waits until the application pasted into last has taken its text");
    }
    return QString();
}

void PasteQueue::wake()
{
    for (const Completion<bool>& waiter : std::exchange(m_waiters, {})) {
        waiter.resolve(true);
    }
}

#include "Foundation/Detached.h"

#include "Foundation/LumoError.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QTimer>

#include <atomic>

Q_LOGGING_CATEGORY(lcDetached, "dk.tesk.lumo.async")

namespace {
// Detached tasks start and end on the main thread; the count is atomic only so that asking is always safe.
std::atomic_int running = 0;

QCoro::Task<void> guarded(QCoro::Task<void> task, QString what)
{
    ++running;
    const auto ended = qScopeGuard([] { --running; });
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qCWarning(lcDetached).noquote() << what << "failed:" << describeError(error);
    } catch (...) {
        qCWarning(lcDetached).noquote() << what << "failed";
    }
}
} // namespace

void startDetached(QCoro::Task<void> task, QString what)
{
    // Tasks start eagerly and their frames outlive a dropped handle, so the guard runs to its end on its own.
    guarded(std::move(task), std::move(what));
}

int runningDetachedTasks()
{
    return running;
}

bool drainDetachedTasks(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    // Wakes the loop when the time is up even if nothing else happens. Precise: a coarse timer may fire
    // before the deadline and leave the loop waiting for events that never come.
    QTimer wake;
    wake.setTimerType(Qt::PreciseTimer);
    wake.setSingleShot(true);
    wake.start(limit);
    QEventLoop loop;
    while (running > 0 && !deadline.hasExpired()) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return running == 0;
}

#include "Foundation/Timeout.h"

QCoro::Task<void> sleepFor(std::chrono::milliseconds duration, CancellationToken token)
{
    const Completion<bool> done;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [done] { done.resolve(true); });
    timer.start(duration);
    co_await done.wait(std::move(token));
}

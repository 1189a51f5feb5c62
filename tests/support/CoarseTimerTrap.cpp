#include "CoarseTimerTrap.h"

#include <QThread>

#include <ctime>

namespace {
// The clock that Qt's timers and QElapsedTimer read.
qint64 millisecondsPastTheSecond()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_nsec / 1'000'000;
}

// Inside the 150 ms by which a coarse 3-second timer may be moved back to the whole second, with room for the
// limit to start a little later than the clock.
constexpr qint64 windowStart = 40;
constexpr qint64 windowEnd = 90;
} // namespace

QElapsedTimer CoarseTimerTrap::startJustAfterAWholeSecond()
{
    for (;;) {
        const qint64 past = millisecondsPastTheSecond();
        if (past >= windowStart && past < windowEnd) {
            QElapsedTimer clock;
            clock.start();
            return clock;
        }
        QThread::msleep(static_cast<unsigned long>((1000 + windowStart - past) % 1000));
    }
}

#pragma once

#include <QElapsedTimer>

// Qt's default timers are coarse: their deadline may be moved to a nearby round moment of the monotonic
// clock, up to 5 % of the interval early, and a whole second is the moment they prefer. A limit of a few
// seconds whose timer starts just after a whole second is therefore cut short every time unless the timer is
// precise.
//
// startJustAfterAWholeSecond() waits for such a moment and returns a clock started there. Start the limit
// right after it: how long the limit took, measured with this clock, is a lower bound that no machine load
// can break (a busy machine only makes it longer).
namespace CoarseTimerTrap {
QElapsedTimer startJustAfterAWholeSecond();
} // namespace CoarseTimerTrap

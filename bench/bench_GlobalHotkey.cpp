// Time from a key event sent through XTest to the hotkey's onDown callback, beside the same trip to a bare
// XInput 2 listener of the bench's own (its own X connection, a blocking poll, nothing else): what the X
// server and the socket cost without any shortcut logic. Rounds of one hotkey press between two bare ones, in
// random order; the second bare one is the noise floor. Needs the X server of scripts/test.sh (DISPLAY).
#include "BareKeyListener.h"
#include "GlobalHotkey.h"
#include "GoalReport.h"
#include "Platform/X11/X11KeyboardMonitor.h"
#include "XTestKeyboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {
constexpr quint16 rightControl = 97;
constexpr int rounds = 300;
constexpr int limitMs = 60000;

template <typename Done> bool spinUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(limitMs)) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !X11KeyboardMonitor().isAvailable()) {
        std::fprintf(stderr, "bench_GlobalHotkey needs an X display with XInput 2.1 and XTest (DISPLAY)\n");
        return 1;
    }
    XTestKeyboard keyboard;
    int downs = 0;
    int ups = 0;
    GlobalHotkey hotkey(
        std::make_unique<X11KeyboardMonitor>(), GlobalHotkey::Key::rightControl, {}, [&] { ++downs; },
        [&] { ++ups; });
    hotkey.install();
    BareKeyListener bare;
    if (!bare.isListening()) {
        std::fprintf(stderr, "bench_GlobalHotkey: the bare listener could not select raw key events\n");
        return 1;
    }

    // Each press is seen by both; only the one being timed is waited for, and the other's events are
    // drained before the next press.
    const auto hotkeyPress = [&]() -> double {
        QElapsedTimer timer;
        timer.start();
        keyboard.press(rightControl);
        const bool down = spinUntil([&] { return downs == ups + 1; });
        const double elapsed = double(timer.nsecsElapsed()) / 1e3;
        keyboard.release(rightControl);
        const bool up = spinUntil([&] { return downs == ups; });
        bare.waitForKey(rightControl, false, limitMs);
        return down && up ? elapsed : -1;
    };
    const auto barePress = [&]() -> double {
        QElapsedTimer timer;
        timer.start();
        keyboard.press(rightControl);
        const bool down = bare.waitForKey(rightControl, true, limitMs);
        const double elapsed = double(timer.nsecsElapsed()) / 1e3;
        keyboard.release(rightControl);
        const bool up = bare.waitForKey(rightControl, false, limitMs);
        spinUntil([&] { return downs == ups; });
        return down && up ? elapsed : -1;
    };

    QList<double> hotkeyTimes;
    QList<double> bareTimes;
    QList<double> bareAgainTimes;
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < rounds; ++round) {
        QList<int> order{0, 1, 2};
        std::shuffle(order.begin(), order.end(), random);
        double times[3] = {};
        for (const int contestant : order) {
            times[contestant] = contestant == 0 ? hotkeyPress() : barePress();
            if (times[contestant] < 0) {
                std::fprintf(stderr, "bench_GlobalHotkey: a key event did not arrive\n");
                return 1;
            }
        }
        hotkeyTimes.append(times[0]);
        bareTimes.append(times[1]);
        bareAgainTimes.append(times[2]);
    }
    std::printf(
        "key event to onDown: %.1f us, %.2f x the bare XInput listener's %.1f us (medians of %d rounds; "
        "the bare listener against itself %.2f x)\n",
        GoalReport::quantile(hotkeyTimes, 0.5),
        GoalReport::quantile(hotkeyTimes, 0.5) / GoalReport::quantile(bareTimes, 0.5),
        GoalReport::quantile(bareTimes, 0.5), rounds,
        GoalReport::quantile(bareAgainTimes, 0.5) / GoalReport::quantile(bareTimes, 0.5));
    return 0;
}

// Time from a key event sent through XTest to the hotkey's onDown callback, beside the same trip to a bare
// XInput 2 listener of the bench's own (its own X connection, a blocking poll, nothing else): what the X
// server and the socket cost without any shortcut logic. Rounds of one hotkey press between two bare ones, in
// random order; the second bare one is the noise floor. Needs the X server of scripts/test.sh (DISPLAY).
#include "BareKeyListener.h"
#include "GlobalHotkey.h"
#include "GoalReport.h"
#include "InterleavedRounds.h"
#include "Platform/X11/X11KeyboardMonitor.h"
#include "XTestKeyboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <optional>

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
    const auto hotkeyPress = [&]() -> std::optional<double> {
        QElapsedTimer timer;
        timer.start();
        keyboard.press(rightControl);
        const bool down = spinUntil([&] { return downs == ups + 1; });
        const double elapsed = double(timer.nsecsElapsed()) / 1e3;
        keyboard.release(rightControl);
        const bool up = spinUntil([&] { return downs == ups; });
        bare.waitForKey(rightControl, false, limitMs);
        return down && up ? std::optional(elapsed) : std::nullopt;
    };
    const auto barePress = [&]() -> std::optional<double> {
        QElapsedTimer timer;
        timer.start();
        keyboard.press(rightControl);
        const bool down = bare.waitForKey(rightControl, true, limitMs);
        const double elapsed = double(timer.nsecsElapsed()) / 1e3;
        keyboard.release(rightControl);
        const bool up = bare.waitForKey(rightControl, false, limitMs);
        spinUntil([&] { return downs == ups; });
        return down && up ? std::optional(elapsed) : std::nullopt;
    };

    InterleavedRounds presses(hotkeyPress, barePress);
    if (!presses.run(rounds)) {
        std::fprintf(stderr, "bench_GlobalHotkey: a key event did not arrive\n");
        return 1;
    }
    GoalReport::comparison(QStringLiteral("key event to onDown against a bare XInput listener"),
                           presses.contestant(), presses.baseline(), presses.baselineAgain(),
                           QStringLiteral("us"));
    return 0;
}

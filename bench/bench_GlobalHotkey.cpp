// Time from a key event sent through XTest to the hotkey's onDown callback, against the same trip to a bare
// XInput2 listener (the baseline: what the X server and the socket cost without any shortcut logic).
// Needs the X server that scripts/test.sh starts (DISPLAY).
#include "GlobalHotkey.h"
#include "Platform/X11/X11KeyboardMonitor.h"
#include "XTestKeyboard.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {
constexpr quint16 rightControl = 97;
double baselineNanoseconds = 0;
double hotkeyNanoseconds = 0;

template <typename Done> void spinUntil(Done done)
{
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void BM_RawKeyEventDelivery(benchmark::State& state)
{
    XTestKeyboard keyboard;
    X11KeyboardMonitor monitor;
    monitor.open();
    int presses = 0;
    int releases = 0;
    QObject::connect(&monitor, &X11KeyboardMonitor::keyChanged, [&](quint16 code, bool pressed) {
        if (code == rightControl) {
            ++(pressed ? presses : releases);
        }
    });
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        timer.start();
        keyboard.press(rightControl);
        spinUntil([&] { return presses == releases + 1; });
        const qint64 elapsed = timer.nsecsElapsed();
        total += elapsed;
        state.SetIterationTime(static_cast<double>(elapsed) / 1e9);
        keyboard.release(rightControl);
        spinUntil([&] { return presses == releases; });
    }
    baselineNanoseconds = static_cast<double>(total) / static_cast<double>(state.iterations());
}

void BM_HotkeyKeyToOnDown(benchmark::State& state)
{
    XTestKeyboard keyboard;
    int downs = 0;
    int ups = 0;
    GlobalHotkey hotkey(
        std::make_unique<X11KeyboardMonitor>(), GlobalHotkey::Key::rightControl, {}, [&] { ++downs; },
        [&] { ++ups; });
    hotkey.install();
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        timer.start();
        keyboard.press(rightControl);
        spinUntil([&] { return downs == ups + 1; });
        const qint64 elapsed = timer.nsecsElapsed();
        total += elapsed;
        state.SetIterationTime(static_cast<double>(elapsed) / 1e9);
        keyboard.release(rightControl);
        spinUntil([&] { return downs == ups; });
    }
    hotkeyNanoseconds = static_cast<double>(total) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_RawKeyEventDelivery)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_HotkeyKeyToOnDown)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || !X11KeyboardMonitor().isAvailable()) {
        std::fprintf(stderr, "bench_GlobalHotkey needs an X display with XInput 2.1 and XTest (DISPLAY)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (baselineNanoseconds > 0 && hotkeyNanoseconds > 0) {
        std::printf("key event to onDown: %.1f us, %.2f x the bare listener's %.1f us\n",
                    hotkeyNanoseconds / 1e3, hotkeyNanoseconds / baselineNanoseconds,
                    baselineNanoseconds / 1e3);
    }
    return 0;
}

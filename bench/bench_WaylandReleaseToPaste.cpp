// Key release to the text in the target application under sway, beside the same on X11, timed from outside on
// two real `lumo`s running at once with the same provider stand-in (loopback_provider.py) and microphone: one
// on the X display, its key pressed and released through XTest, the other on the test services' headless sway
// as a Wayland session. Each dictates into a target application of its own display that owns the clipboard
// before every dictation. A side's share of a dictation is the time from the release to the text in its
// target less the provider's own time (from the whole upload in to the answer out).
//
// The Wayland key comes three ways, each timed against the X11 key in interleaved rounds of its own (the X11
// dictation twice per round: the noise floor), with the goal that the Wayland share be at most 1.2x the X11
// one: as sway's own key bindings deliver it (the lines the dictation page shows: `nop`s that sway reports
// on its IPC socket), the key pressed on a keyboard of the benchmark's own as XTest presses the X11 one; as
// the message on the session bus that a desktop's shortcut portal delivers; and as the command
// `lumo --dictation press|release` that Hyprland's bindings run, started for each (the release then
// includes the command's own start), which is also timed beside a bare bus client. Each side's share is also
// split: until the release was delivered, release to the upload's first byte at the provider (the key's way
// in, the recording's end, the request made), and the provider's answer to the text in the target (the
// paste: clipboard, chord, the target's fetch).
// Needs the services of scripts/test.sh and a build with the test hooks (scripts/bench.sh). Arguments:
// --rounds=N (default 16).
#include "GoalReport.h"
#include "InterleavedRounds.h"
#include "LoopbackProvider.h"
#include "LumoProcess.h"
#include "PacedSoundSource.h"
#include "SecondSession.h"
#include "SwayKeyboard.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "TestSway.h"
#include "X11Windows.h"
#include "XTestKeyboard.h"

#include "Settings/CompositorBindingLines.h"
#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {
constexpr int limitMs = 60000;
// The default dictation key (right Super) by its evdev code.
constexpr quint16 rightSuper = 126;
// How long the key is held: a short sentence.
constexpr int speakingMs = 800;
// The first recording of a freshly started Lumo begins late (its sound connection and first stream are made
// then): held for only a sentence, it can end before any sample came.
constexpr int firstSpeakingMs = 3000;
const QString transcript = QStringLiteral("Hello from the benchmark.");
const QString waylandTargetID = QStringLiteral("LumoBenchWaylandTarget");
// What each target copies before each dictation, and gets back after it.
const QByteArray userCopy = QByteArrayLiteral("what the user copied");

// The monotonic clock's nanoseconds, the clock the target and the provider stamp with.
qint64 now()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs();
}

// One desktop's Lumo and its target, and how a user there holds the key.
struct Side {
    QString name;
    QString dataHome;
    TargetApplication* target = nullptr;
    // The target owns the clipboard and has the keyboard.
    std::function<bool()> prepare;
    std::function<bool()> press;
    std::function<bool()> release;

    qsizetype logCount(const QString& message) const
    {
        return LumoProcess::logMessagesIn(dataHome).filter(message).size();
    }
};

// Where one dictation spent its time, in milliseconds.
struct Split {
    double share = 0;
    // Until the release had reached Lumo: for the command, its start and its call answered.
    double releaseDelivered = 0;
    double releaseToUpload = 0;
    double answerToText = 0;
};

class Bench {
public:
    explicit Bench(LoopbackProvider& provider)
        : m_provider(provider)
    {
    }

    // One dictation on `side` with the key held `holdMs`; its share, or none when it did not land.
    std::optional<double> round(Side& side, int holdMs = speakingMs)
    {
        if (!side.prepare()) {
            return fail(side, "the target did not take the clipboard and the keyboard");
        }
        const qsizetype requests = m_provider.requests().size();
        const qsizetype completed = side.logCount(QStringLiteral("Dictation completed."));
        const QString before = side.target->text();
        if (!side.press()) {
            return fail(side, "the key press did not reach Lumo");
        }
        QTest::qWait(holdMs);
        const qint64 releasedAt = now();
        if (!side.release()) {
            return fail(side, "the key release did not reach Lumo");
        }
        const qint64 deliveredAt = now();
        TargetApplication& target = *side.target;
        if (!QTest::qWaitFor(
                [&] { return target.text() == before + transcript && target.textChangedAt() > releasedAt; },
                limitMs)) {
            return fail(side, "Lumo's transcript did not land in the target");
        }
        if (!m_provider.waitForRequests(requests + 1, limitMs)) {
            return fail(side, "the provider did not see Lumo's upload");
        }
        const LoopbackProvider::Request request = m_provider.requests().constLast();
        if (!QTest::qWaitFor(
                [&] { return side.logCount(QStringLiteral("Dictation completed.")) > completed; }, limitMs)) {
            return fail(side, "Lumo's dictation did not complete");
        }
        // The dictation completes once the target has the text; the user's copy comes back at least the
        // shortest restore delay after the chord. The next round's copy waits for it: a copy racing the
        // restore is dropped by sway as older than Lumo's, while the target takes itself for the owner still.
        if (!QTest::qWaitFor(
                [&] {
                    return target.clipboard()
                               .value_or(QMap<QString, QByteArray>())
                               .value(QStringLiteral("text/plain")) == userCopy;
                },
                limitMs)) {
            return fail(side, "Lumo did not put the user's copy back");
        }
        const Split split{double(target.textChangedAt() - releasedAt) / 1e6 -
                              request.processingMilliseconds(),
                          double(deliveredAt - releasedAt) / 1e6, double(request.first - releasedAt) / 1e6,
                          double(target.textChangedAt() - request.answered) / 1e6};
        m_splits[side.name].append(split);
        return split.share;
    }

    // Drops the splits of the dictations so far (the warm-up).
    void forgetSplits() { m_splits.clear(); }

    // The medians of each side's split, as free text beside the goal.
    void printSplits() const
    {
        for (auto side = m_splits.cbegin(); side != m_splits.cend(); ++side) {
            std::printf(
                "%s (medians of %lld dictations): share %.2f ms; the release delivered %.2f ms; release "
                "to the upload's first byte %.2f ms; the answer to the text in the target %.2f ms\n",
                qPrintable(side.key()), qlonglong(side->size()), median(*side, &Split::share),
                median(*side, &Split::releaseDelivered), median(*side, &Split::releaseToUpload),
                median(*side, &Split::answerToText));
        }
    }

private:
    static std::optional<double> fail(const Side& side, const char* reason)
    {
        std::fprintf(stderr, "bench_WaylandReleaseToPaste: %s: %s (the target holds \"%s\"). Log:\n%s\n",
                     qPrintable(side.name), reason, qPrintable(side.target->text()),
                     qPrintable(LumoProcess::logMessagesIn(side.dataHome).join(u'\n')));
        return std::nullopt;
    }

    static double median(const QList<Split>& splits, double Split::*part)
    {
        QList<double> values;
        for (const Split& split : splits) {
            values.append(split.*part);
        }
        return GoalReport::quantile(values, 0.5);
    }

    LoopbackProvider& m_provider;
    QMap<QString, QList<Split>> m_splits;
};

// What a Hyprland binding runs, started as its `exec` starts it; true when it reached the instance.
bool dictationCommand(const QString& action)
{
    QProcess lumo;
    lumo.setProcessChannelMode(QProcess::ForwardedChannels);
    lumo.start(QStringLiteral(LUMO_EXECUTABLE), {QStringLiteral("--dictation"), action});
    return lumo.waitForFinished(limitMs) && lumo.exitStatus() == QProcess::NormalExit && lumo.exitCode() == 0;
}

// The bare bus client a binding could run instead of `lumo`: dbus-send of the very call the command sends,
// waiting for its answer as the command does. The command's start can come no closer to nothing than this.
bool bareBusClient(const QString& action)
{
    QProcess client;
    client.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    client.setStandardOutputFile(QProcess::nullDevice());
    client.start(QStringLiteral("dbus-send"),
                 {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                  QStringLiteral("--dest=dk.tesk.lumo"), QStringLiteral("/dk/tesk/lumo"),
                  QStringLiteral("dk.tesk.lumo.Application.Dictation"), QStringLiteral("string:") + action});
    return client.waitForFinished(limitMs) && client.exitStatus() == QProcess::NormalExit &&
           client.exitCode() == 0;
}

// The message that command sends to the running instance on `bus`, over a connection already open; true
// when the instance answered it.
bool dictationMessage(QDBusConnection& bus, const QString& action)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("dk.tesk.lumo"), QStringLiteral("/dk/tesk/lumo"),
        QStringLiteral("dk.tesk.lumo.Application"), QStringLiteral("Dictation"));
    call.setArguments({action});
    const QDBusMessage reply = bus.call(call, QDBus::Block, limitMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

QString dataHome()
{
    return qEnvironmentVariable("XDG_DATA_HOME");
}
} // namespace

int main(int argc, char** argv)
{
    // The benchmark itself needs no display: each target and each Lumo talks to its own.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER") ||
        !TestSway::isRunning()) {
        std::fprintf(stderr, "bench_WaylandReleaseToPaste needs the services of scripts/test.sh (DISPLAY, "
                             "PULSE_SERVER, the headless sway)\n");
        return 1;
    }
    const int rounds = InterleavedRounds::countFrom(QCoreApplication::arguments(), 16);
    LoopbackProvider provider(transcript);
    const PacedSoundSource microphone;
    TargetApplication x11Target;
    TargetApplication waylandTarget({waylandTargetID, false, 0, TestSway::display()});
    if (!provider.isRunning() || !microphone.isReady() || !x11Target.start() || !waylandTarget.start()) {
        std::fprintf(stderr,
                     "bench_WaylandReleaseToPaste could not set up the provider, the microphone or the "
                     "targets\n");
        return 1;
    }
    qputenv("LUMO_GROQ_API_ROOT", provider.baseUrl().toString().toUtf8());
    qputenv("GROQ_API_KEY", "gsk_bench-key-0123456789abcdef");

    // Two instances at once: each has a home of its own, and the Wayland one a second session's bus, where it
    // is the only Lumo and its command line finds it.
    const TemporaryHome x11Home;
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    LumoProcess x11Lumo(QStringLiteral(LUMO_EXECUTABLE));
    XTestKeyboard keyboard;
    Side x11{QStringLiteral("X11"),
             dataHome(),
             &x11Target,
             [&] {
                 return x11Target.copy({{QStringLiteral("text/plain"), userCopy}}) && x11Target.activate();
             },
             [&] {
                 keyboard.press(rightSuper);
                 return true;
             },
             [&] {
                 keyboard.release(rightSuper);
                 return true;
             }};

    const TemporaryHome waylandHome;
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    SecondSession waylandSession;
    if (!waylandSession.start(limitMs)) {
        return 1;
    }
    QDBusConnection waylandBus =
        QDBusConnection::connectToBus(QString::fromUtf8(waylandSession.address()), QStringLiteral("wayland"));
    qputenv("XDG_SESSION_TYPE", "wayland");
    qputenv("WAYLAND_DISPLAY", TestSway::display().toUtf8());
    qputenv("SWAYSOCK", TestSway::ipcSocket().toUtf8());
    LumoProcess waylandLumo(QStringLiteral(LUMO_EXECUTABLE));
    // Lumo's main window may have taken the focus; the copy is made on a key typed into the target.
    const auto prepareWayland = [&] {
        return TestSway::focus(waylandTargetID) &&
               waylandTarget.copy({{QStringLiteral("text/plain"), userCopy}});
    };
    // sway's bindings as the dictation page shows them for the default key, in its configuration as a user
    // puts them, and a keyboard to set them off.
    const QStringList bindings = CompositorBindingLines::sway(LumoShortcutChoice::rightCommand);
    if (!TestSway::configure(bindings)) {
        return 1;
    }
    SwayKeyboard waylandKeyboard(TestSway::display());
    if (!waylandKeyboard.isReady()) {
        std::fprintf(stderr, "bench_WaylandReleaseToPaste: sway gave the benchmark no keyboard\n");
        return 1;
    }
    Side waylandBinding{QStringLiteral("Wayland (sway), the key through sway's bindings"),
                        dataHome(),
                        &waylandTarget,
                        prepareWayland,
                        [&] { return waylandKeyboard.press(); },
                        [&] { return waylandKeyboard.release(); }};
    Side waylandCommand{QStringLiteral("Wayland (sway), the key as the command"),
                        dataHome(),
                        &waylandTarget,
                        prepareWayland,
                        [] { return dictationCommand(QStringLiteral("press")); },
                        [] { return dictationCommand(QStringLiteral("release")); }};
    Side waylandBare{QStringLiteral("Wayland (sway), the key as a bare bus client (dbus-send)"),
                     dataHome(),
                     &waylandTarget,
                     prepareWayland,
                     [] { return bareBusClient(QStringLiteral("press")); },
                     [] { return bareBusClient(QStringLiteral("release")); }};
    Side waylandMessage{QStringLiteral("Wayland (sway), the key as the bus message"),
                        dataHome(),
                        &waylandTarget,
                        prepareWayland,
                        [&] { return dictationMessage(waylandBus, QStringLiteral("press")); },
                        [&] { return dictationMessage(waylandBus, QStringLiteral("release")); }};

    if (!x11Lumo.start() || !waylandLumo.start() ||
        !QTest::qWaitFor(
            [&] {
                return x11.logCount(QStringLiteral("Hotkey installed")) > 0 &&
                       waylandCommand.logCount(QStringLiteral("Hotkey handed over by the desktop")) > 0;
            },
            limitMs)) {
        std::fprintf(stderr, "bench_WaylandReleaseToPaste: a Lumo did not take its dictation key\n");
        return 1;
    }
    // Without a tray each shows its main window once it is up, and a window that comes up during a round
    // takes the keyboard from the target: the rounds begin once both are there.
    X11Windows x11Windows;
    if (!QTest::qWaitFor(
            [&] {
                const std::optional<QByteArray> tree =
                    TestSway::swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")});
                return !x11Windows.viewableWindows(QStringLiteral("lumo"), QStringLiteral("Lumo"))
                            .isEmpty() &&
                       tree && tree->contains("\"dk.tesk.lumo\"");
            },
            limitMs)) {
        std::fprintf(stderr, "bench_WaylandReleaseToPaste: a Lumo did not show its main window\n");
        return 1;
    }

    Bench bench(provider);
    // A first dictation of each outside the rounds: connections, libraries and caches are warm in both.
    if (!bench.round(x11, firstSpeakingMs) || !bench.round(waylandBinding, firstSpeakingMs) ||
        !bench.round(waylandMessage) || !bench.round(waylandCommand) || !bench.round(waylandBare)) {
        return 1;
    }
    bench.forgetSplits();
    for (Side* wayland : {&waylandBinding, &waylandMessage}) {
        InterleavedRounds dictations([&] { return bench.round(*wayland); }, [&] { return bench.round(x11); });
        if (!dictations.run(rounds)) {
            return 1;
        }
        GoalReport::ratio(QStringLiteral("release to paste under sway beside X11, Lumo's share, ") +
                              wayland->name.section(QStringLiteral(", "), 1),
                          dictations.contestant(), dictations.baseline(), dictations.baselineAgain(), 1.2,
                          QStringLiteral("ms"));
    }
    // The command beside the bare client that a binding could run instead, in rounds of their own: what is
    // left of the command's start once the bus call itself is paid.
    InterleavedRounds commandAndBare([&] { return bench.round(waylandCommand); },
                                     [&] { return bench.round(waylandBare); });
    if (!commandAndBare.run(rounds)) {
        return 1;
    }
    GoalReport::ratio(
        QStringLiteral("release to paste under sway, Lumo's share, the key as the command a Hyprland binding "
                       "runs beside the same binding running a bare bus client (dbus-send)"),
        commandAndBare.contestant(), commandAndBare.baseline(), commandAndBare.baselineAgain(), 1.2,
        QStringLiteral("ms"));
    bench.printSplits();
    x11Lumo.terminate();
    waylandLumo.terminate();
    TestSway::unconfigure(bindings);
    return 0;
}

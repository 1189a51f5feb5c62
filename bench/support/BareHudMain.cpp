// The bare HUD that bench_KeyToHUD measures Lumo's against: a Qt program that shows a small frameless window,
// made as Lumo's HUD is made (one the window manager leaves alone and that takes no focus), while the right
// Alt key is held (a key of its own, so that Lumo, running beside it, does not start a dictation for it). The
// key is heard the barest way, by BareKeyListener on a thread of its own, which hands each press and release
// to the window's thread as Lumo's listener does.
#include "BareKeyListener.h"

#include <QApplication>
#include <QWidget>

#include <thread>

namespace {
// Right Alt, by its evdev code.
constexpr quint16 rightAlt = 100;
constexpr int foreverMs = 24 * 3600 * 1000;
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumo-bare-hud"));
    QWidget hud(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
    hud.setAttribute(Qt::WA_ShowWithoutActivating);
    hud.setGeometry(800, 72, 320, 56);
    // Ends with the process, which the benchmark terminates.
    std::thread([&hud] {
        BareKeyListener keys;
        while (keys.isListening()) {
            for (const bool pressed : {true, false}) {
                if (keys.waitForKey(rightAlt, pressed, foreverMs)) {
                    QMetaObject::invokeMethod(&hud, [&hud, pressed] { hud.setVisible(pressed); });
                }
            }
        }
    }).detach();
    return QApplication::exec();
}

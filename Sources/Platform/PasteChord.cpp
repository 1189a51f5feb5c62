#include "Platform/PasteChord.h"

#include <QSet>

PasteChord pasteChordForWindowClass(const QString& windowClass)
{
    // The window classes of the common terminal emulators, and the app_ids their Wayland windows carry where
    // those differ, in lower case.
    static const QSet<QString> terminals{
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("konsole"),
        QStringLiteral("yakuake"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("guake"),
        QStringLiteral("tilda"),
        QStringLiteral("sakura"),
        QStringLiteral("terminology"),
        QStringLiteral("kitty"),
        QStringLiteral("alacritty"),
        QStringLiteral("st"),
        QStringLiteral("st-256color"),
        QStringLiteral("foot"),
        QStringLiteral("footclient"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("com.mitchellh.ghostty"),
        QStringLiteral("org.gnome.terminal"),
        QStringLiteral("org.gnome.ptyxis"),
        QStringLiteral("org.kde.konsole"),
        QStringLiteral("org.kde.yakuake"),
        QStringLiteral("com.gexperts.tilix"),
        QStringLiteral("io.elementary.terminal"),
    };
    return terminals.contains(windowClass.toLower()) ? PasteChord::controlShiftV : PasteChord::controlV;
}

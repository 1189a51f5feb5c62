#include "Platform/PasteChord.h"

#include <QSet>

PasteChord pasteChordForWindowClass(const QString& windowClass)
{
    // The window classes, in lower case, of the terminals whose only paste key is Shift+Insert (for the
    // primary selection), and of the other common terminal emulators with the app_ids their Wayland windows
    // carry where those differ.
    static const QSet<QString> selectionTerminals{
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
    };
    static const QSet<QString> terminals{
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
    const QString lowerCase = windowClass.toLower();
    if (selectionTerminals.contains(lowerCase)) {
        return PasteChord::shiftInsert;
    }
    return terminals.contains(lowerCase) ? PasteChord::controlShiftV : PasteChord::controlV;
}

bool pastesIntoTerminal(PasteChord chord)
{
    return chord != PasteChord::controlV;
}

bool pastesPrimarySelection(PasteChord chord)
{
    return chord == PasteChord::shiftInsert;
}

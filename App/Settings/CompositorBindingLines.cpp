#include "Settings/CompositorBindingLines.h"

#include "Platform/Wayland/SwayBindingEvents.h"

#include <QRegularExpression>

#include <optional>

namespace CompositorBindingLines {

namespace {
using BindingKey = GlobalHotkey::Key;

struct Binding {
    // The modifier keys held before the bound key goes down: the Super key of a pair.
    QList<BindingKey> held;
    BindingKey key;
};

std::optional<Binding> bindingOf(LumoShortcutChoice shortcut)
{
    const std::set<BindingKey> keys = shortcutKeys(shortcut);
    if (keys.contains(BindingKey::function)) {
        return std::nullopt;
    }
    const auto isSuper = [](BindingKey key) {
        return key == BindingKey::leftCommand || key == BindingKey::rightCommand;
    };
    if (keys.size() == 1) {
        return Binding{{}, *keys.begin()};
    }
    QList<BindingKey> held;
    std::optional<BindingKey> bound;
    for (const BindingKey key : keys) {
        if (isSuper(key)) {
            held.append(key);
        } else {
            bound = key;
        }
    }
    return bound ? std::optional<Binding>(Binding{held, *bound}) : std::nullopt;
}

// The key's xkb keysym name, which both compositors read.
QString keysym(BindingKey key)
{
    switch (key) {
    case BindingKey::rightCommand:
        return QStringLiteral("Super_R");
    case BindingKey::leftCommand:
        return QStringLiteral("Super_L");
    case BindingKey::rightOption:
        return QStringLiteral("Alt_R");
    case BindingKey::leftOption:
        return QStringLiteral("Alt_L");
    case BindingKey::rightControl:
        return QStringLiteral("Control_R");
    case BindingKey::function:
        break;
    }
    Q_UNREACHABLE();
}

enum class Notation { sway, hyprland };

// The modifier a key sets once it is down.
QString modifier(BindingKey key, Notation notation)
{
    const bool sway = notation == Notation::sway;
    switch (key) {
    case BindingKey::rightCommand:
    case BindingKey::leftCommand:
        return sway ? QStringLiteral("Mod4") : QStringLiteral("SUPER");
    case BindingKey::rightOption:
    case BindingKey::leftOption:
        return sway ? QStringLiteral("Mod1") : QStringLiteral("ALT");
    case BindingKey::rightControl:
        return sway ? QStringLiteral("Ctrl") : QStringLiteral("CTRL");
    case BindingKey::function:
        break;
    }
    Q_UNREACHABLE();
}

QStringList modifiers(const QList<BindingKey>& keys, Notation notation)
{
    QStringList names;
    for (const BindingKey key : keys) {
        const QString name = modifier(key, notation);
        if (!names.contains(name)) {
            names.append(name);
        }
    }
    return names;
}

QString action(const QString& lumoCommand, const QString& name)
{
    return lumoCommand + QStringLiteral(" --dictation ") + name;
}
} // namespace

QString lumoCommand(bool installedOnPath, const QString& applicationFilePath)
{
    if (installedOnPath) {
        return QStringLiteral("lumo");
    }
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    if (plain.match(applicationFilePath).hasMatch()) {
        return applicationFilePath;
    }
    QString quoted = applicationFilePath;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QStringList sway(LumoShortcutChoice shortcut)
{
    const std::optional<Binding> binding = bindingOf(shortcut);
    if (!binding) {
        return {};
    }
    const QStringList held = modifiers(binding->held, Notation::sway);
    const QString keys = (held + QStringList{keysym(binding->key)}).join(u'+');
    const QStringList whileHeld = modifiers(binding->held + QList<BindingKey>{binding->key}, Notation::sway);
    return {
        QStringLiteral("bindsym --no-repeat %1 %2")
            .arg(keys, SwayBindingEvents::bindingCommand(QStringLiteral("press"))),
        QStringLiteral("bindsym --release %1 %2")
            .arg(keys, SwayBindingEvents::bindingCommand(QStringLiteral("release"))),
        QStringLiteral("bindsym %1 %2")
            .arg((whileHeld + QStringList{QStringLiteral("Escape")}).join(u'+'),
                 SwayBindingEvents::bindingCommand(QStringLiteral("cancel"))),
        // sway runs no --release binding after another key went down while the key was held.
        QStringLiteral("# Lumo hears the key's release through this bar"),
        QStringLiteral("bar {"),
        QStringLiteral("    id %1").arg(SwayBindingEvents::keyBarID),
        // Hidden unless the modifier is held (its hidden state is sway's default, hide), drawing nothing.
        QStringLiteral("    mode hide"),
        QStringLiteral("    modifier %1").arg(whileHeld.join(u'+')),
        QStringLiteral("    swaybar_command true"),
        QStringLiteral("}"),
    };
}

// Hyprland matches a binding against the modifiers held when the key event arrives: on the press the bound
// key's own modifier is not set yet, on the release it still is.
QStringList hyprland(LumoShortcutChoice shortcut, const QString& lumoCommand)
{
    const std::optional<Binding> binding = bindingOf(shortcut);
    if (!binding) {
        return {};
    }
    const QString key = keysym(binding->key);
    const QString pressed = modifiers(binding->held, Notation::hyprland).join(u' ');
    const QString releasing =
        modifiers(binding->held + QList<BindingKey>{binding->key}, Notation::hyprland).join(u' ');
    return {
        QStringLiteral("bind = %1, %2, exec, %3")
            .arg(pressed, key, action(lumoCommand, QStringLiteral("press"))),
        QStringLiteral("bindr = %1, %2, exec, %3")
            .arg(releasing, key, action(lumoCommand, QStringLiteral("release"))),
        QStringLiteral("bind = %1, Escape, exec, %2")
            .arg(releasing, action(lumoCommand, QStringLiteral("cancel"))),
    };
}

} // namespace CompositorBindingLines

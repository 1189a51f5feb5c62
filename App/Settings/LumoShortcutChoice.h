#pragma once

#include "GlobalHotkey.h"

#include <QList>
#include <QString>

#include <optional>
#include <set>

// The dictation key or key pair chosen in the settings. Stored by raw value (the case name, which keeps the
// original key names: Command is the Super key here, Option the Alt key).
enum class LumoShortcutChoice {
    rightCommand,
    leftCommand,
    rightOption,
    leftOption,
    functionKey,
    leftCommandLeftOption,
    leftCommandRightOption,
    rightCommandLeftOption,
    rightCommandRightOption,
};

const QList<LumoShortcutChoice>& allShortcutChoices();
QString rawValue(LumoShortcutChoice choice);
std::optional<LumoShortcutChoice> shortcutChoiceFromRaw(const QString& raw);
// The keys as this keyboard names them ("Right Super").
QString title(LumoShortcutChoice choice);
// The short name of the keys to hold, as the ready status and the guide write it ("Super", "Super+Alt").
QString shortcutGlyph(LumoShortcutChoice choice);

// The keys that must all be held for the choice.
std::set<GlobalHotkey::Key> shortcutKeys(LumoShortcutChoice choice);
// The one choice whose keys are exactly `keys`, none for any other set (right Control is no choice's key).
std::optional<LumoShortcutChoice> shortcutChoiceFromKeys(const std::set<GlobalHotkey::Key>& keys);
// The keys the shortcut recorder listens to: both Super keys, both Alt keys and the function key.
const std::set<GlobalHotkey::Key>& recordableShortcutKeys();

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
// The choices the settings offer: every one a desktop Lumo runs on can deliver. The function key is not among
// them: the keyboard's firmware handles Fn, and X11 never sees it. A stored functionKey still decodes and is
// shown for what it is.
const QList<LumoShortcutChoice>& offeredShortcutChoices();
QString rawValue(LumoShortcutChoice choice);
std::optional<LumoShortcutChoice> shortcutChoiceFromRaw(const QString& raw);
// The keys as this keyboard names them, with their side ("Right Super").
QString title(LumoShortcutChoice choice);
// The keys to hold in one short text for key caps and sentences ("Right Super", "Left Super + Right Alt",
// "fn"): the side always named, since only that one of the two keys works.
QString shortcutGlyph(LumoShortcutChoice choice);
// The keys to hold, for sentences and key caps: the trigger the desktop assigned to dictation when it did
// (its own shortcut settings decide the key then), else shortcutGlyph.
QString dictationTrigger(LumoShortcutChoice choice, const QString& assignedTrigger);
// One key of a shortcut as its key cap shows it ("Right Super").
QString keyName(GlobalHotkey::Key key);

// The same keys on the keyboard's other side (Left Super for Right Super); the function key has no other.
LumoShortcutChoice otherSide(LumoShortcutChoice choice);
// The keys that must all be held for the choice.
std::set<GlobalHotkey::Key> shortcutKeys(LumoShortcutChoice choice);
// The one choice whose keys are exactly `keys`, none for any other set (right Control is no choice's key).
std::optional<LumoShortcutChoice> shortcutChoiceFromKeys(const std::set<GlobalHotkey::Key>& keys);
// The keys the shortcut recorder listens to: both Super keys, both Alt keys and the function key.
const std::set<GlobalHotkey::Key>& recordableShortcutKeys();

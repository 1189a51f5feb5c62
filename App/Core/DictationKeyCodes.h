#pragma once

#include <QtGlobal>

#include <optional>
#include <set>

// The keys that mean something while a dictation runs, by virtual key code (KeyCodes.h): Esc cancels, and the
// digits 1 to 9 of the main row pick a mode. The dictation key's listener passes these on and no other key.
namespace DictationKeyCodes {
constexpr quint16 escape = 53;

// 1 to 9 for the digit keys of the main row; none for every other key, the numeric keypad included.
std::optional<int> digit(quint16 keyCode);
// Esc or a digit.
bool isDictationKey(quint16 keyCode);
// The keys that must not reach the focused application: Esc and the digits, while a dictation records (the
// dictation key's modifiers are held then, and a desktop may bind them with a digit). Once the text is being
// forged Esc still cancels, but it reaches the application as well.
std::set<quint16> reservedKeys(bool recording);
} // namespace DictationKeyCodes

#pragma once

#include <QtGlobal>

#include <optional>

// The keys that mean something while a dictation runs, by virtual key code (KeyCodes.h): Esc cancels, and the
// digits 1 to 9 of the main row pick a mode. The dictation key's listener passes these on and no other key.
namespace DictationKeyCodes {
constexpr quint16 escape = 53;

// 1 to 9 for the digit keys of the main row; none for every other key, the numeric keypad included.
std::optional<int> digit(quint16 keyCode);
// Esc or a digit.
bool isDictationKey(quint16 keyCode);
} // namespace DictationKeyCodes

#pragma once

#include <QString>

// The key chord that pastes in a window. Terminal emulators keep Ctrl+V for the program running in them
// (it reads ^V) and paste with Ctrl+Shift+V; the classic X terminals (xterm, rxvt and their Unicode
// variants) have no key for the clipboard at all and paste the primary selection with Shift+Insert; every
// other application pastes with Ctrl+V.
enum class PasteChord { controlV, controlShiftV, shiftInsert };

// The chord for a window of this WM_CLASS class, or of this app_id on Wayland (compared without regard to
// case).
PasteChord pasteChordForWindowClass(const QString& windowClass);

// Whether the chord pastes into a terminal, where a line feed is the Enter key of the program running in it.
bool pastesIntoTerminal(PasteChord chord);
// Whether the chord pastes the primary selection rather than the clipboard.
bool pastesPrimarySelection(PasteChord chord);

#pragma once

#include <QString>

// The key chord that pastes in a window. Terminal emulators keep Ctrl+V for the program running in them
// (it reads ^V) and paste with Ctrl+Shift+V; every other application pastes with Ctrl+V.
enum class PasteChord { controlV, controlShiftV };

// The chord for a window of this WM_CLASS class, or of this app_id on Wayland (compared without regard to
// case).
PasteChord pasteChordForWindowClass(const QString& windowClass);

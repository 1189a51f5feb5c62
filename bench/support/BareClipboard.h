#pragma once

#include <QString>

// The clipboard as a bare application uses it for a baseline paste: the text claimed by this process, with a
// fresh time from the X server first. A claim made on a command rather than on an input event would carry
// the time of the last event this process saw, and the X server ignores a claim older than the current
// owner's (the test's target application copies before every round).
namespace BareClipboard {
// False when the X server's time did not come back.
bool setText(const QString& text);
} // namespace BareClipboard

#pragma once

#include <QStringList>

// Runs xdotool on the test's X display with these arguments, as a user's keys and pointer; false when it
// failed. Bound every `search --sync` with a time-out: it waits for ever for a window that never comes.
bool xdotool(const QStringList& arguments);

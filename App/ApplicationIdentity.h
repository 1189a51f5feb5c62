#pragma once

// Who the application is to Qt and the desktop: its organisation, name and version (which name its settings
// and folders), the name its windows show, the desktop entry it belongs to, and that closing its last window
// leaves it running. Given once the QApplication exists, by whichever part of the start makes that.
namespace ApplicationIdentity {
void apply();
} // namespace ApplicationIdentity

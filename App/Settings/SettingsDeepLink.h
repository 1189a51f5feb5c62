#pragma once

#include "Settings/LumoSettingsSection.h"

#include <optional>

// How the menu and the dashboard open the settings window on a given section: they store the section's raw
// value under the pending-section key and post lumoShowSettingsSection; the settings window takes it from
// there both when it is shown and when the notification arrives. The request is removed on the first read, so
// exactly one of the two paths acts on it, and it survives a relaunch until some window takes it.
namespace SettingsDeepLink {
// Asks the settings window to show `section`: stores it as pending and posts lumoShowSettingsSection. The
// caller then opens the settings window.
void request(LumoSettingsSection section);
// The pending section, removed as it is read; none when nothing (or no known section) was pending.
std::optional<LumoSettingsSection> consumePending();
} // namespace SettingsDeepLink

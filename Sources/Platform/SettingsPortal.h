#pragma once

#include <QVariant>

#include <optional>

class QObject;
class QString;

// The XDG desktop portal's read-only settings (org.freedesktop.portal.Settings) on the session bus: the
// desktop's appearance preferences.
namespace SettingsPortal {

// The setting's value, unwrapped; none without a portal, without the setting, or when the portal does not
// answer within half a second (the windows are built at start-up and wait for it).
std::optional<QVariant> read(const QString& nameSpace, const QString& key);
// Calls `slot` of `receiver` (a slot taking QString, QString, QDBusVariant) for every SettingChanged.
void watch(QObject* receiver, const char* slot);
// A value as SettingChanged or Read carries it, without its variant wrappings.
QVariant unwrapped(QVariant value);

} // namespace SettingsPortal

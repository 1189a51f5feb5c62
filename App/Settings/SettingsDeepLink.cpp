#include "Settings/SettingsDeepLink.h"

#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"

#include "Platform/NotificationCenter.h"

#include "Platform/UserDefaults.h"

namespace SettingsDeepLink {

void request(LumoSettingsSection section)
{
    UserDefaults::standard().setString(LumoDefaultsKeys::pendingSettingsSection(), rawValue(section));
    NotificationCenter::instance().post(lumoShowSettingsSection());
}

std::optional<LumoSettingsSection> consumePending()
{
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = LumoDefaultsKeys::pendingSettingsSection();
    if (!defaults.contains(key)) {
        return std::nullopt;
    }
    const std::optional<QString> raw = defaults.string(key);
    defaults.remove(key);
    return raw ? settingsSectionFromRaw(*raw) : std::nullopt;
}

} // namespace SettingsDeepLink

#include "Settings/LumoSettingsStore.h"

#include "Settings/LumoDefaultsKeys.h"

#include "Foundation/Json.h"
#include "Platform/UserDefaults.h"

LumoSettingsStore::LumoSettingsStore()
    : m_defaults(&UserDefaults::standard())
    , m_key(LumoDefaultsKeys::settings())
{
}

void LumoSettingsStore::save(const LumoAppSettings& settings) const
{
    m_defaults->setData(m_key, settings.encode());
}

LumoAppSettings LumoSettingsStore::load() const
{
    const std::optional<QByteArray> document = m_defaults->data(m_key);
    if (!document) {
        return LumoAppSettings::defaults();
    }
    try {
        return LumoAppSettings::decode(*document);
    } catch (const JsonError&) {
        return LumoAppSettings::defaults();
    }
}

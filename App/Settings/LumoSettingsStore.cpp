#include "Settings/LumoSettingsStore.h"

#include "Settings/LumoDefaultsKeys.h"

#include "Foundation/DamagedCopy.h"
#include "Foundation/FileError.h"
#include "Foundation/Json.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>

QString LumoSettingsStore::UnreadableRecord::logLine() const
{
    if (copy) {
        return QStringLiteral("Settings could not be read; defaults in use (a copy is kept at %1)")
            .arg(*copy);
    }
    return QStringLiteral("Settings could not be read; defaults in use (no copy could be kept: %1)")
        .arg(copyFailure);
}

qint64 LumoSettingsStore::Reading::historyCap() const
{
    if (unreadable || unreadableMembers.contains(QStringLiteral("historyLimit"))) {
        return LumoSettingsDraft::maximumHistoryLimit;
    }
    return settings.historyLimit;
}

LumoSettingsStore::LumoSettingsStore()
    : m_defaults(&UserDefaults::standard())
    , m_key(LumoDefaultsKeys::settings())
{
}

void LumoSettingsStore::save(const LumoAppSettings& settings) const
{
    m_defaults->setData(m_key, settings.encode());
}

LumoSettingsStore::Reading LumoSettingsStore::read() const
{
    Reading reading{LumoAppSettings::defaults(), std::nullopt, {}};
    const std::optional<QByteArray> document = m_defaults->data(m_key);
    if (!document) {
        return reading;
    }
    try {
        reading.settings = LumoAppSettings::decode(*document, reading.unreadableMembers);
    } catch (const JsonError& error) {
        reading.unreadable = keepAside(*document, error.description());
    }
    return reading;
}

LumoSettingsStore::UnreadableRecord LumoSettingsStore::keepAside(const QByteArray& record,
                                                                 QString reason) const
{
    UnreadableRecord unreadable{std::move(reason), std::nullopt, {}};
    // Named after the key, beside the settings file: "dk.tesk.lumo.settings.v1-damaged-<stamp>.json".
    const QString original =
        QFileInfo(m_defaults->filePath()).dir().filePath(m_key + QStringLiteral(".json"));
    unreadable.copy = DamagedCopy::existingCopy(original, record);
    if (unreadable.copy) {
        return unreadable;
    }
    try {
        unreadable.copy = DamagedCopy::write(original, record);
    } catch (const FileError& error) {
        unreadable.copyFailure = error.description();
    }
    return unreadable;
}

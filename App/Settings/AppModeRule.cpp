#include "Settings/AppModeRule.h"

#include "Foundation/Json.h"
#include "Foundation/UuidText.h"

QJsonObject AppModeRule::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), UuidText::write(id)},
                       {QStringLiteral("bundleID"), bundleID},
                       {QStringLiteral("appName"), appName},
                       {QStringLiteral("modeID"), UuidText::write(modeID)}};
}

AppModeRule AppModeRule::fromJson(const QJsonValue& value)
{
    const QJsonObject object = Json::object(value, QStringLiteral("appModeRule"));
    return AppModeRule{
        UuidText::read(object, QStringLiteral("id")), Json::string(object, QStringLiteral("bundleID")),
        Json::string(object, QStringLiteral("appName")), UuidText::read(object, QStringLiteral("modeID"))};
}

size_t qHash(const AppModeRule& rule, size_t seed) noexcept
{
    return qHashMulti(seed, rule.id, rule.bundleID, rule.appName, rule.modeID);
}

#pragma once

#include <QString>

// Every key the application keeps in its user defaults.
namespace LumoDefaultsKeys {
// Data: the settings record as JSON.
inline QString settings()
{
    return QStringLiteral("dk.tesk.lumo.settings.v1");
}
// Boolean: the first-run guide was finished; absent counts as false.
inline QString onboardingCompleted()
{
    return QStringLiteral("dk.tesk.lumo.onboarding.completed.v1");
}
// Boolean: the data of the former product has been carried over.
inline QString formerProductMigrated()
{
    return QStringLiteral("dk.tesk.lumo.migration.murel.v1");
}
// Boolean: the user has been told, on closing the main window, that Lumo keeps running and how to quit it.
inline QString closeHintShown()
{
    return QStringLiteral("dk.tesk.lumo.window.closeHintShown.v1");
}
} // namespace LumoDefaultsKeys

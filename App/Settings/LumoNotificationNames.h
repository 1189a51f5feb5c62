#pragma once

#include <QString>

// Names posted on the NotificationCenter, always without anything attached.
// The settings record was written: reload the configuration.
inline QString lumoSettingsDidChange()
{
    return QStringLiteral("dk.tesk.lumo.settingsDidChange");
}
// An API key was saved or removed: reload the configuration.
inline QString lumoCredentialsDidChange()
{
    return QStringLiteral("dk.tesk.lumo.credentialsDidChange");
}

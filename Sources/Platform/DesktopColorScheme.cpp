#include "Platform/DesktopColorScheme.h"

#include "Platform/SettingsPortal.h"

#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace {

const QString appearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

DesktopColorScheme::Preference preferenceFrom(const QVariant& value)
{
    bool ok = false;
    const uint raw = value.toUInt(&ok);
    if (!ok || raw > 2) {
        return DesktopColorScheme::Preference::noPreference;
    }
    return static_cast<DesktopColorScheme::Preference>(raw);
}

} // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent)
    : QObject(parent)
    , m_paletteIsDark(QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5)
{
    SettingsPortal::watch(this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (const std::optional<QVariant> scheme = SettingsPortal::read(appearanceNamespace, colorSchemeKey)) {
        m_preference = preferenceFrom(*scheme);
    }
}

bool DesktopColorScheme::prefersDark() const
{
    switch (m_preference) {
    case Preference::dark:
        return true;
    case Preference::light:
        return false;
    case Preference::noPreference:
        break;
    }
    return m_paletteIsDark;
}

void DesktopColorScheme::onSettingChanged(const QString& nameSpace, const QString& key,
                                          const QDBusVariant& value)
{
    if (nameSpace != appearanceNamespace || key != colorSchemeKey) {
        return;
    }
    const Preference preference = preferenceFrom(SettingsPortal::unwrapped(value.variant()));
    if (preference == m_preference) {
        return;
    }
    m_preference = preference;
    Q_EMIT changed();
}

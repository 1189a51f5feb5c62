#include "Platform/DesktopMotionPreference.h"

#include "Platform/SettingsPortal.h"

#include <QDBusVariant>

namespace {

const QString motionAppearanceNamespace = QStringLiteral("org.freedesktop.appearance");
const QString reducedMotionKey = QStringLiteral("reduced-motion");
const QString gnomeInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString enableAnimationsKey = QStringLiteral("enable-animations");

// 1 asks for reduced motion; 0 and any value the portal may add later mean no preference.
bool asksForReducedMotion(const QVariant& value)
{
    bool ok = false;
    return value.toUInt(&ok) == 1 && ok;
}

// Only a boolean false switches the animations off: a value of another type says nothing.
bool animationsEnabled(const QVariant& value)
{
    return value.userType() != QMetaType::Bool || value.toBool();
}

} // namespace

DesktopMotionPreference::DesktopMotionPreference(QObject* parent)
    : QObject(parent)
{
    SettingsPortal::watch(this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    if (const std::optional<QVariant> reduced =
            SettingsPortal::read(motionAppearanceNamespace, reducedMotionKey)) {
        m_reducedMotion = asksForReducedMotion(*reduced);
    }
    if (const std::optional<QVariant> enabled =
            SettingsPortal::read(gnomeInterfaceNamespace, enableAnimationsKey)) {
        m_animationsEnabled = animationsEnabled(*enabled);
    }
}

void DesktopMotionPreference::onSettingChanged(const QString& nameSpace, const QString& key,
                                               const QDBusVariant& value)
{
    const bool before = reducesMotion();
    if (nameSpace == motionAppearanceNamespace && key == reducedMotionKey) {
        m_reducedMotion = asksForReducedMotion(SettingsPortal::unwrapped(value.variant()));
    } else if (nameSpace == gnomeInterfaceNamespace && key == enableAnimationsKey) {
        m_animationsEnabled = animationsEnabled(SettingsPortal::unwrapped(value.variant()));
    } else {
        return;
    }
    if (reducesMotion() != before) {
        Q_EMIT changed();
    }
}

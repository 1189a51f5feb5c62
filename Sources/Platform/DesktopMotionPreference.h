#pragma once

#include <QObject>

class QDBusVariant;

// Whether the desktop asks applications for less motion: the XDG desktop portal's "reduced-motion" setting,
// or, where the desktop's portal does not offer it yet, GNOME's "enable-animations" switched off (what its
// accessibility settings call reducing animation). Follows changes of either; without a portal nothing is
// reduced.
class DesktopMotionPreference : public QObject {
    Q_OBJECT
public:
    explicit DesktopMotionPreference(QObject* parent = nullptr);

    bool reducesMotion() const { return m_reducedMotion || !m_animationsEnabled; }

Q_SIGNALS:
    // The answer of reducesMotion() changed.
    void changed();

private Q_SLOTS:
    void onSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    bool m_reducedMotion = false;
    bool m_animationsEnabled = true;
};

#include "Theme/KMMotion.h"

#include "Platform/DesktopMotionPreference.h"

#include <QAbstractAnimation>

KMMotion& KMMotion::instance()
{
    static KMMotion motion;
    return motion;
}

void KMMotion::setReduced(bool reduced)
{
    if (reduced == m_reduced) {
        return;
    }
    m_reduced = reduced;
    Q_EMIT changed();
}

int KMMotion::duration(int milliseconds)
{
    return instance().isReduced() ? 0 : milliseconds;
}

void KMMotion::run(QAbstractAnimation* animation)
{
    if (!instance().isReduced()) {
        animation->start();
        return;
    }
    animation->stop();
    const int total = animation->totalDuration();
    if (total >= 0) {
        animation->setCurrentTime(total);
    }
}

void KMMotion::follow(const DesktopMotionPreference& preference)
{
    instance().setReduced(preference.reducesMotion());
    QObject::connect(&preference, &DesktopMotionPreference::changed, &instance(),
                     [&preference] { instance().setReduced(preference.reducesMotion()); });
}

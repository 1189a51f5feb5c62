#include "Theme/SpringAnimation.h"

#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr qreal responsesPerRun = 1.5;

qreal criticallyDamped(qreal progress)
{
    // The angular frequency times the run's length: 2π per response, over 1.5 responses.
    constexpr qreal omega = 2 * M_PI * responsesPerRun;
    const qreal x = omega * progress;
    const qreal end = 1 - (1 + omega) * std::exp(-omega);
    return (1 - (1 + x) * std::exp(-x)) / end;
}
} // namespace

int SpringAnimation::durationMs(qreal responseSeconds)
{
    return int(std::lround(responseSeconds * responsesPerRun * 1000));
}

QEasingCurve SpringAnimation::curve()
{
    QEasingCurve curve;
    curve.setCustomType(&criticallyDamped);
    return curve;
}

QVariantAnimation* SpringAnimation::make(qreal responseSeconds, QObject* parent)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(durationMs(responseSeconds));
    animation->setEasingCurve(curve());
    return animation;
}

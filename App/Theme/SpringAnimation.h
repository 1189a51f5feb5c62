#pragma once

#include <QEasingCurve>

class QObject;
class QVariantAnimation;

// The springs the interface moves with: critically damped (damping fraction 1) and given by their response,
// the period the spring would swing with undamped. A spring runs for one and a half responses, by when less
// than a thousandth of the way is left, so one easing curve serves every response.
namespace SpringAnimation {
int durationMs(qreal responseSeconds);
QEasingCurve curve();
// A stopped animation from 0 to 1 along the spring.
QVariantAnimation* make(qreal responseSeconds, QObject* parent);
} // namespace SpringAnimation

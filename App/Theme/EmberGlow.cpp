#include "Theme/EmberGlow.h"

#include "Theme/KMMotion.h"
#include "Theme/KMTheme.h"

#include <QGraphicsDropShadowEffect>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace {

constexpr int emberGlowBreathMs = 900;
constexpr int settleMs = 300;
constexpr qreal restingOpacity = 0.25;
constexpr qreal fullOpacity = 0.55;
constexpr qreal restingRadius = 8;
constexpr qreal fullRadius = 14;
constexpr qreal stillPulse = 0.5;
// The glow is drawn again only when the pulse has moved a sixteenth of its swing: a blurred shadow looks no
// different in between, and every drawing blurs the element again and repaints what lies around it (a new
// radius repaints the element's whole parent). Drawn at the animation's every frame, the glows of an open
// guide kept a fifth of a core busy.
constexpr qreal pulseSteps = 16;

QVariantAnimation* pulseAnimation(qreal from, qreal to, int durationMs, QEasingCurve curve, QObject* parent)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(durationMs);
    animation->setEasingCurve(curve);
    return animation;
}

} // namespace

EmberGlow* EmberGlow::of(QWidget* view)
{
    if (auto* existing = view->findChild<EmberGlow*>(QString(), Qt::FindDirectChildrenOnly)) {
        return existing;
    }
    return new EmberGlow(view);
}

EmberGlow::EmberGlow(QWidget* view)
    : QObject(view)
    , m_effect(new QGraphicsDropShadowEffect(view))
    , m_breathing(new QSequentialAnimationGroup(this))
{
    m_effect->setOffset(0, 0);
    view->setGraphicsEffect(m_effect);

    auto* inhale = pulseAnimation(0, 1, emberGlowBreathMs, QEasingCurve::InOutSine, m_breathing);
    auto* exhale = pulseAnimation(1, 0, emberGlowBreathMs, QEasingCurve::InOutSine, m_breathing);
    m_breathing->addAnimation(inhale);
    m_breathing->addAnimation(exhale);
    m_breathing->setLoopCount(-1);
    for (QVariantAnimation* animation : {inhale, exhale}) {
        connect(animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setPulse(value.toReal()); });
    }
    m_settle = pulseAnimation(0, 0, settleMs, QEasingCurve::OutCubic, this);
    connect(m_settle, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setPulse(value.toReal()); });
    connect(&KMMotion::instance(), &KMMotion::changed, this, &EmberGlow::followMotion);
    apply();
}

// An active glow breathes, or holds still while motion is reduced.
void EmberGlow::followMotion()
{
    if (!m_active) {
        return;
    }
    if (KMMotion::instance().isReduced()) {
        m_breathing->stop();
        setPulse(stillPulse);
    } else if (!isBreathing()) {
        m_breathing->start();
    }
}

void EmberGlow::setActive(bool active)
{
    if (active == m_active) {
        return;
    }
    m_active = active;
    if (active) {
        m_settle->stop();
        followMotion();
    } else {
        m_breathing->stop();
        m_settle->setStartValue(m_pulse);
        m_settle->setDuration(KMMotion::duration(settleMs));
        m_settle->start();
    }
    apply();
}

bool EmberGlow::isBreathing() const
{
    return m_breathing->state() == QAbstractAnimation::Running;
}

qreal EmberGlow::opacity() const
{
    // Going inactive hides the glow at once; only its size settles.
    return m_active ? restingOpacity + (fullOpacity - restingOpacity) * m_drawnPulse : 0;
}

qreal EmberGlow::blurRadius() const
{
    return restingRadius + (fullRadius - restingRadius) * m_drawnPulse;
}

void EmberGlow::setPulse(qreal pulse)
{
    m_pulse = pulse;
    const qreal drawn = std::round(pulse * pulseSteps) / pulseSteps;
    if (drawn != m_drawnPulse) {
        m_drawnPulse = drawn;
        apply();
    }
}

void EmberGlow::apply()
{
    if (!m_effect) {
        return;
    }
    QColor colour = KMTheme::emberGlow.resolved(KMAppearance::light);
    colour.setAlphaF(float(opacity()));
    m_effect->setColor(colour);
    m_effect->setBlurRadius(blurRadius());
    m_effect->setEnabled(m_active);
}

EmberGlow* emberGlow(QWidget* view, bool active)
{
    EmberGlow* glow = EmberGlow::of(view);
    glow->setActive(active);
    return glow;
}

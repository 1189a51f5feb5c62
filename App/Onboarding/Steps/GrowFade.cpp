#include "Onboarding/Steps/GrowFade.h"

#include "Onboarding/Steps/RevealEffect.h"
#include "Theme/KMMotion.h"
#include "Theme/SpringAnimation.h"

#include <QVariantAnimation>
#include <QWidget>

namespace {
// "Almost nothing": a scale of zero would draw nothing at all, and the spring's start would be lost.
constexpr qreal growFadeSmallestScale = 0.001;
} // namespace

GrowFade::GrowFade(QWidget* target, qreal responseSeconds)
    : QObject(target)
    , m_target(target)
    , m_effect(new RevealEffect(target))
    , m_spring(SpringAnimation::make(responseSeconds, this))
    , m_shown(!target->isHidden())
{
    target->setGraphicsEffect(m_effect);
    connect(m_spring, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setProgress(value.toReal()); });
    connect(m_spring, &QVariantAnimation::finished, this, [this] {
        if (!m_shown && m_target) {
            m_target->hide();
        }
    });
}

bool GrowFade::isRunning() const
{
    return m_spring->state() == QAbstractAnimation::Running;
}

void GrowFade::setShown(bool shown)
{
    if (shown == m_shown || !m_target) {
        return;
    }
    m_shown = shown;
    const bool onScreen = m_target->parentWidget() && m_target->parentWidget()->isVisible();
    if (!onScreen || KMMotion::instance().isReduced()) {
        m_spring->stop();
        setProgress(1);
        m_target->setVisible(shown);
        return;
    }
    // From wherever a transition the other way had got to.
    const qreal from = isRunning() ? m_spring->currentValue().toReal() : (shown ? 0.0 : 1.0);
    m_spring->stop();
    m_spring->setStartValue(from);
    m_spring->setEndValue(shown ? 1.0 : 0.0);
    m_target->show();
    setProgress(from);
    m_spring->start();
}

void GrowFade::setProgress(qreal progress)
{
    m_effect->setOpacity(progress);
    m_effect->setScale(growFadeSmallestScale + (1 - growFadeSmallestScale) * progress);
}

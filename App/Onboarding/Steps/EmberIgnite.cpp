#include "Onboarding/Steps/EmberIgnite.h"

#include "Onboarding/Steps/EmberParticles.h"
#include "Theme/KMMotion.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"
#include "Theme/SpringAnimation.h"

#include <QPainter>
#include <QRadialGradient>
#include <QSequentialAnimationGroup>
#include <QVariantAnimation>

namespace {
constexpr int emberIgniteParticleCount = 10;
constexpr qreal emberIgniteParticleDiameter = 6;
constexpr qreal emberIgniteParticleDistance = 56;
constexpr qreal diskDiameter = 108;
constexpr qreal emberIgniteCheckmarkSize = 42;
constexpr int emberIgniteBreathMs = 900;

// The glow's swing, as the theme's ember glow has it: opacity 0.25 to 0.55, radius 8 to 14.
qreal glowOpacity(qreal pulse)
{
    return 0.25 + 0.3 * pulse;
}
qreal glowRadius(qreal pulse)
{
    return 8 + 6 * pulse;
}

QVariantAnimation* emberIgniteBreath(qreal from, qreal to, QObject* parent)
{
    auto* animation = new QVariantAnimation(parent);
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setDuration(emberIgniteBreathMs);
    animation->setEasingCurve(QEasingCurve::InOutSine);
    return animation;
}
} // namespace

EmberIgnite::EmberIgnite(QWidget* parent)
    : QWidget(parent)
    , m_ignite(SpringAnimation::make(0.6, this))
    , m_breathing(new QSequentialAnimationGroup(this))
{
    setObjectName(QStringLiteral("emberIgnite"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_ignite, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_ignition = value.toReal();
        update();
    });
    for (QVariantAnimation* half :
         {emberIgniteBreath(0, 1, m_breathing), emberIgniteBreath(1, 0, m_breathing)}) {
        m_breathing->addAnimation(half);
        connect(half, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_glowPulse = value.toReal();
            update();
        });
    }
    m_breathing->setLoopCount(-1);
}

void EmberIgnite::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_ignition = 0;
    m_ignite->stop();
    KMMotion::run(m_ignite);
    KMMotion::run(m_breathing);
}

void EmberIgnite::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_breathing->stop();
}

void EmberIgnite::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor ember = KMTheme::ember.resolved(this);
    const QColor glow = KMTheme::emberGlow.resolved(this);

    EmberParticles::paint(painter, centre, emberIgniteParticleCount, emberIgniteParticleDiameter,
                          emberIgniteParticleDistance, m_ignition, glow, ember);

    const qreal diskScale = 0.7 + 0.3 * m_ignition;
    const qreal radius = diskDiameter / 2 * diskScale;
    // The glow is a soft amber halo around the disk's edge, breathing in width and strength.
    const qreal halo = glowRadius(m_glowPulse) * diskScale;
    QRadialGradient gradient(centre, radius + halo);
    QColor inner = glow;
    inner.setAlphaF(glowOpacity(m_glowPulse));
    QColor outer = glow;
    outer.setAlphaF(0);
    gradient.setColorAt(radius / (radius + halo), inner);
    gradient.setColorAt(1, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius + halo, radius + halo);

    QColor disk = ember;
    disk.setAlphaF(0.16);
    painter.setBrush(KMTheme::background.resolved(this));
    painter.drawEllipse(centre, radius, radius);
    painter.setBrush(disk);
    painter.drawEllipse(centre, radius, radius);

    const qreal mark = emberIgniteCheckmarkSize * diskScale * (0.3 + 0.7 * m_ignition);
    KMSymbols::paint(painter, QStringLiteral("checkmark"),
                     QRectF(centre.x() - mark / 2, centre.y() - mark / 2, mark, mark), glow);
}

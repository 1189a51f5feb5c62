#include "Onboarding/Steps/EmberBurst.h"

#include "Onboarding/Steps/EmberParticles.h"
#include "Theme/KMMotion.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"
#include "Theme/SpringAnimation.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr int emberBurstParticleCount = 8;
constexpr qreal emberBurstParticleDiameter = 5;
constexpr qreal emberBurstParticleDistance = 18;
constexpr qreal emberBurstCheckmarkSize = 22;
} // namespace

EmberBurst::EmberBurst(QWidget* parent)
    : QWidget(parent)
    , m_animation(SpringAnimation::make(0.6, this))
{
    setObjectName(QStringLiteral("emberBurst"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_burst = value.toReal();
        update();
    });
}

void EmberBurst::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_burst = 0;
    m_animation->stop();
    KMMotion::run(m_animation);
}

void EmberBurst::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor tealLight = KMTheme::tealLight.resolved(this);
    EmberParticles::paint(painter, centre, emberBurstParticleCount, emberBurstParticleDiameter,
                          emberBurstParticleDistance, m_burst, KMTheme::emberGlow.resolved(this), tealLight);
    const qreal mark = emberBurstCheckmarkSize * (0.4 + 0.6 * m_burst);
    KMSymbols::paint(painter, QStringLiteral("checkmark.circle.fill"),
                     QRectF(centre.x() - mark / 2, centre.y() - mark / 2, mark, mark), tealLight);
}

#include "Onboarding/Steps/RevealEffect.h"

#include <QPainter>

RevealEffect::RevealEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void RevealEffect::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void RevealEffect::setOffset(qreal offset)
{
    m_offset = offset;
    updateBoundingRect();
}

void RevealEffect::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

QRectF RevealEffect::boundingRectFor(const QRectF& sourceRect) const
{
    return sourceRect.adjusted(0, 0, 0, std::max(m_offset, 0.0));
}

void RevealEffect::draw(QPainter* painter)
{
    if (m_opacity <= 0 || m_scale <= 0) {
        return;
    }
    QPoint origin;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &origin);
    const QRectF target(origin, pixmap.deviceIndependentSize());
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    const QPointF centre = target.center();
    painter->translate(centre.x(), centre.y() + m_offset);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(target.topLeft(), pixmap);
    painter->restore();
}

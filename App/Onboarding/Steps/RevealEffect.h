#pragma once

#include <QGraphicsEffect>

// How the guide's recap rows and success line come in: the widget drawn faded, shifted down or shrunk about
// its centre, without moving it in its layout (so nothing around it jumps while it arrives).
class RevealEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit RevealEffect(QObject* parent = nullptr);

    qreal opacity() const { return m_opacity; }
    qreal offset() const { return m_offset; }
    qreal scale() const { return m_scale; }
    void setOpacity(qreal opacity);
    // Points downwards; the drawing may reach this far below the widget.
    void setOffset(qreal offset);
    void setScale(qreal scale);

    QRectF boundingRectFor(const QRectF& sourceRect) const override;

protected:
    void draw(QPainter* painter) override;

private:
    qreal m_opacity = 1;
    qreal m_offset = 0;
    qreal m_scale = 1;
};

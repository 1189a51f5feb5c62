#pragma once

#include <QStringList>
#include <QWidget>

// A row of keyboard key caps joined by "+", e.g. Super + Alt.
class KeyCapView : public QWidget {
    Q_OBJECT
public:
    KeyCapView(QStringList keys, qreal size, QWidget* parent = nullptr);

    QStringList keys() const { return m_keys; }
    void setKeys(QStringList keys);
    qreal capSize() const { return m_size; }

    // A key that breathes: the caps are drawn scaled about their centre. The view keeps room around the
    // caps for scales up to `headroom`, so a grown cap is never cut off.
    void setScaleHeadroom(qreal headroom);
    void setScale(qreal scale);
    qreal scale() const { return m_scale; }

    // The caps' rectangles and the "+" signs' rectangles, left to right, in widget coordinates.
    QList<QRectF> capRects() const;
    QList<QRectF> plusRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void nameKeys();
    void layoutEntries(QPointF origin, QList<QRectF>* caps, QList<QRectF>* pluses) const;
    // The caps with their shadow, unscaled, and the room kept around them for the headroom.
    QSizeF capsSize() const;
    QPointF margin() const;

    QStringList m_keys;
    qreal m_size;
    qreal m_headroom = 1;
    qreal m_scale = 1;
};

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

    // The caps' rectangles and the "+" signs' rectangles, left to right, in widget coordinates.
    QList<QRectF> capRects() const;
    QList<QRectF> plusRects() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void layoutEntries(QList<QRectF>* caps, QList<QRectF>* pluses) const;

    QStringList m_keys;
    qreal m_size;
};

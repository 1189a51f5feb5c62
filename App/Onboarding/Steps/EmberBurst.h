#pragma once

#include <QWidget>

class QVariantAnimation;

// The small burst beside "Lumo is ready.": a check mark that grows in while eight sparks fly out and fade,
// once each time the view comes on screen. Painted here.
class EmberBurst : public QWidget {
    Q_OBJECT
public:
    explicit EmberBurst(QWidget* parent = nullptr);

    // 0 before the burst, 1 once it has run.
    qreal burst() const { return m_burst; }

    QSize sizeHint() const override { return QSize(44, 44); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_animation;
    qreal m_burst = 0;
};

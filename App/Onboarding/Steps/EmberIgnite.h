#pragma once

#include <QWidget>

class QSequentialAnimationGroup;
class QVariantAnimation;

// The recap's celebration: a check mark on an amber disk that grows to full size while ten sparks fly out
// and fade, each time the view comes on screen. The disk keeps breathing its amber glow afterwards. All of
// it is painted here; nothing is layered on top.
class EmberIgnite : public QWidget {
    Q_OBJECT
public:
    explicit EmberIgnite(QWidget* parent = nullptr);

    // 0 before the burst, 1 once it has run.
    qreal ignition() const { return m_ignition; }
    // 0 resting, 1 at the glow's brightest.
    qreal glowPulse() const { return m_glowPulse; }

    // The 120-point burst with room around it for the glow, which reaches past the disk's edge.
    QSize sizeHint() const override { return QSize(148, 148); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation* m_ignite;
    QSequentialAnimationGroup* m_breathing;
    qreal m_ignition = 0;
    qreal m_glowPulse = 0;
};

#pragma once

#include <QObject>
#include <QPointer>

class QGraphicsDropShadowEffect;
class QSequentialAnimationGroup;
class QVariantAnimation;
class QWidget;

// The breathing amber glow around an active element: while active it swings between a faint, tight glow and
// a brighter, wider one, one way every 0.9 s; while inactive it is invisible. While the desktop asks for
// reduced motion an active glow holds still halfway.
//
// The glow is the shadow of what the element draws: an element drawn translucent casts a faint one, so an
// element meant to glow draws its shape opaque (its own fill over the ground it sits on).
class EmberGlow : public QObject {
    Q_OBJECT
public:
    // The glow of view (created on first use and owned by view).
    static EmberGlow* of(QWidget* view);

    bool isActive() const { return m_active; }
    void setActive(bool active);

    // 0 = resting (opacity 0.25, radius 8), 1 = full (opacity 0.55, radius 14); the glow is drawn at the
    // nearest sixteenth of it.
    qreal pulse() const { return m_pulse; }
    bool isBreathing() const;
    qreal opacity() const;
    qreal blurRadius() const;

private:
    explicit EmberGlow(QWidget* view);
    void setPulse(qreal pulse);
    void apply();
    void followMotion();

    QPointer<QGraphicsDropShadowEffect> m_effect;
    QSequentialAnimationGroup* m_breathing;
    QVariantAnimation* m_settle;
    bool m_active = false;
    qreal m_pulse = 0;
    // The pulse the glow is drawn at.
    qreal m_drawnPulse = 0;
};

// Gives view the ember glow, active or not, and returns it.
EmberGlow* emberGlow(QWidget* view, bool active);

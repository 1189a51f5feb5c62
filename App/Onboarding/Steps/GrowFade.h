#pragma once

#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;
class RevealEffect;

// Shows and hides a widget the way the guide's confirmations come and go: growing from almost nothing about
// its centre while fading in, and leaving the reverse way, along a spring. A widget that is not on screen,
// or a desktop that asks for reduced motion, gets the end state at once.
class GrowFade : public QObject {
    Q_OBJECT
public:
    GrowFade(QWidget* target, qreal responseSeconds);

    // Whether the widget is (or is becoming) shown.
    bool isShown() const { return m_shown; }
    void setShown(bool shown);
    bool isRunning() const;

private:
    void setProgress(qreal progress);

    QPointer<QWidget> m_target;
    RevealEffect* m_effect;
    QVariantAnimation* m_spring;
    bool m_shown;
};

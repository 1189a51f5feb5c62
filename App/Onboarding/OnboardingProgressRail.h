#pragma once

#include "Onboarding/OnboardingStep.h"

#include <QWidget>

class QVariantAnimation;

// How far the guide has come: a thin track, an ember fill up to the current step and a glowing head on the
// fill's end. The head is centred on the end, so on the first step half of it lies before the track; the
// widget keeps room around the track for it and its glow. A change of step moves the fill smoothly unless
// the duration is 0.
class OnboardingProgressRail : public QWidget {
    Q_OBJECT
public:
    static constexpr double railWidth = 160;
    static constexpr double railHeight = 12;

    explicit OnboardingProgressRail(QWidget* parent = nullptr);

    void setStep(OnboardingStep step);
    void setAnimationDuration(int milliseconds);
    // The fill's width now, in the track's coordinates (animated values included).
    double fillWidth() const { return m_fillWidth; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void placeHead();

    QWidget* m_head;
    QVariantAnimation* m_move;
    double m_fillWidth;
    double m_headCentre = 0;
};

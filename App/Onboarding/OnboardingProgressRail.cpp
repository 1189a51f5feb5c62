#include "Onboarding/OnboardingProgressRail.h"

#include "Onboarding/OnboardingStepMachine.h"
#include "Theme/EmberGlow.h"
#include "Theme/KMMotion.h"
#include "Theme/KMTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace {
// Room beside and above the track for the head hanging over its ends and for its glow.
constexpr int marginX = 16;
constexpr int marginY = 14;
constexpr double onboardingProgressRailTrackHeight = 3;
constexpr double headSize = 9;

class RailHead : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(KMTheme::emberGlow.resolved(this));
        painter.drawEllipse(QRectF(0, 0, headSize, headSize));
    }
};

void drawCapsule(QPainter& painter, const QRectF& rect, const QColor& colour)
{
    QPainterPath path;
    path.addRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    painter.fillPath(path, colour);
}
} // namespace

OnboardingProgressRail::OnboardingProgressRail(QWidget* parent)
    : QWidget(parent)
    , m_head(new RailHead(this))
    , m_move(new QVariantAnimation(this))
    , m_fillWidth(OnboardingStepMachine::railFillWidth(OnboardingStep::welcome, railWidth))
{
    setObjectName(QStringLiteral("progressRail"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_head->setFixedSize(static_cast<int>(headSize), static_cast<int>(headSize));
    emberGlow(m_head, true);
    m_move->setDuration(350);
    m_move->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_headCentre = value.toDouble();
        m_fillWidth = std::max(m_headCentre, OnboardingStepMachine::railMinimumFill);
        placeHead();
        update();
    });
    placeHead();
}

void OnboardingProgressRail::setStep(OnboardingStep step)
{
    const double target = railWidth * OnboardingStepMachine::railFraction(step);
    m_move->stop();
    if (m_move->duration() == 0 || KMMotion::instance().isReduced()) {
        m_headCentre = target;
        m_fillWidth = OnboardingStepMachine::railFillWidth(step, railWidth);
        placeHead();
        update();
        return;
    }
    m_move->setStartValue(m_headCentre);
    m_move->setEndValue(target);
    m_move->start();
}

void OnboardingProgressRail::setAnimationDuration(int milliseconds)
{
    m_move->setDuration(milliseconds);
}

QSize OnboardingProgressRail::sizeHint() const
{
    return {static_cast<int>(railWidth) + 2 * marginX, static_cast<int>(railHeight) + 2 * marginY};
}

void OnboardingProgressRail::placeHead()
{
    const double x = marginX + m_headCentre - headSize / 2;
    const double y = marginY + (railHeight - headSize) / 2;
    m_head->move(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
}

void OnboardingProgressRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double top = marginY + (railHeight - onboardingProgressRailTrackHeight) / 2;
    QColor track = KMTheme::teal.resolved(this);
    track.setAlphaF(0.25);
    drawCapsule(painter, QRectF(marginX, top, railWidth, onboardingProgressRailTrackHeight), track);
    drawCapsule(painter, QRectF(marginX, top, m_fillWidth, onboardingProgressRailTrackHeight),
                KMTheme::ember.resolved(this));
}

#include "Onboarding/SlidingStackedWidget.h"

#include "Theme/KMMotion.h"
#include "Theme/KMTheme.h"

#include <QPainter>
#include <QVariantAnimation>

// Covers the stack while it slides, drawing the two pictures at the animation's progress.
class SlidingStackedWidget::Curtain : public QWidget {
public:
    using QWidget::QWidget;

    QPixmap leaving;
    QPixmap entering;
    qreal progress = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The live new page lies under the curtain: hide it behind the guide's own background.
        painter.fillRect(rect(), KMTheme::background.resolved(this));
        const qreal distance = width() * progress;
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        const qreal direction = rightToLeft ? -1 : 1;
        painter.setOpacity(1 - progress);
        painter.drawPixmap(QPointF(-direction * distance, 0), leaving);
        painter.setOpacity(progress);
        painter.drawPixmap(QPointF(direction * (width() - distance), 0), entering);
    }
};

SlidingStackedWidget::SlidingStackedWidget(QWidget* parent)
    : QStackedWidget(parent)
    , m_curtain(new Curtain(this))
    , m_animation(new QVariantAnimation(this))
{
    m_curtain->hide();
    m_curtain->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_curtain->progress = value.toReal();
        m_curtain->update();
    });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_curtain->hide();
        m_curtain->leaving = {};
        m_curtain->entering = {};
    });
}

void SlidingStackedWidget::slideTo(QWidget* page)
{
    QWidget* previous = currentWidget();
    m_animation->stop();
    const int duration = KMMotion::duration(m_duration);
    if (duration == 0 || previous == nullptr || previous == page || !isVisible()) {
        m_curtain->hide();
        setCurrentWidget(page);
        return;
    }
    m_curtain->leaving = previous->grab();
    page->resize(size());
    setCurrentWidget(page);
    m_curtain->entering = page->grab();
    m_curtain->progress = 0;
    m_curtain->setGeometry(rect());
    m_curtain->raise();
    m_curtain->show();
    m_animation->setDuration(duration);
    m_animation->start();
}

void SlidingStackedWidget::setDuration(int milliseconds)
{
    m_duration = milliseconds;
}

bool SlidingStackedWidget::isSliding() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

#include "HUD/RecordingHUDPanel.h"

#include "HUD/RecordingHUDView.h"
#include "Platform/X11/X11Compositor.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr int fadeInMs = 160;
constexpr int fadeOutMs = 220;

bool compositorRuns()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") && X11Compositor::isRunning();
}

// The card's rounded outline as a one-bit mask, for a window that cannot be translucent.
QBitmap roundedMask(QSize size, qreal radius)
{
    QBitmap mask(size);
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    painter.fillPath(shape, Qt::color1);
    return mask;
}

} // namespace

RecordingHUDPanel::RecordingHUDPanel(RecordingHUDState* state, std::function<void()> onCancel)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                           Qt::NoDropShadowWindowHint)
    , m_view(new RecordingHUDView(state, std::move(onCancel), this))
    , m_fade(new QPropertyAnimation(this, "windowOpacity", this))
    , m_translucent(compositorRuns())
{
    setObjectName(QStringLiteral("RecordingHUDPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(RecordingHUDView::cardWidth, RecordingHUDView::cardHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    if (m_translucent) {
        setAttribute(Qt::WA_TranslucentBackground);
    } else {
        // Without a compositor transparent corners would show black: cut the window to the card's shape.
        m_view->setOpaqueBackdrop(true);
        setMask(roundedMask(size(), RecordingHUDView::cornerRadius));
    }
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (m_fadingOut) {
            m_fadingOut = false;
            hide();
            Q_EMIT fadedOut();
        }
    });
}

void RecordingHUDPanel::fadeIn()
{
    m_fade->stop();
    m_fadingOut = false;
    if (!isVisible()) {
        setWindowOpacity(0);
        show();
        raise();
    }
    m_fade->setDuration(fadeInMs);
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(1.0);
    m_fade->start();
}

void RecordingHUDPanel::fadeOut()
{
    m_fade->stop();
    m_fadingOut = true;
    m_fade->setDuration(fadeOutMs);
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(0.0);
    m_fade->start();
}

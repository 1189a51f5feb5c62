#include "HUD/RecordingHUDPanel.h"

#include "HUD/RecordingHUDView.h"
#include "Theme/KMMotion.h"

#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

constexpr int fadeInMs = 160;
constexpr int fadeOutMs = 220;

} // namespace

RecordingHUDPanel::RecordingHUDPanel(RecordingHUDState* state, std::function<void()> onCancel,
                                     std::function<bool()> compositorRunning)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint |
                           Qt::NoDropShadowWindowHint)
    , m_view(new RecordingHUDView(state, std::move(onCancel), this))
    , m_fade(new QPropertyAnimation(this, "windowOpacity", this))
    , m_compositorRunning(std::move(compositorRunning))
{
    setObjectName(QStringLiteral("RecordingHUDPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(RecordingHUDView::cardWidth, RecordingHUDView::cardHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The window gets a visual with alpha whether or not a compositor runs now, so that it can turn
    // translucent when one starts; without one its pixels are simply shown opaque. Which of the two it is
    // gets decided each time the panel is shown.
    setAttribute(Qt::WA_TranslucentBackground);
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
        setTranslucent(m_compositorRunning && m_compositorRunning());
        setWindowOpacity(0);
        show();
        raise();
    }
    m_fade->setDuration(KMMotion::duration(fadeInMs));
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(1.0);
    m_fade->start();
}

void RecordingHUDPanel::fadeOut()
{
    m_fade->stop();
    m_fadingOut = true;
    m_fade->setDuration(KMMotion::duration(fadeOutMs));
    m_fade->setStartValue(windowOpacity());
    m_fade->setEndValue(0.0);
    m_fade->start();
}

void RecordingHUDPanel::setTranslucent(bool translucent)
{
    m_translucent = translucent;
    m_view->setOpaqueBackdrop(!translucent);
    if (translucent) {
        clearMask();
    } else {
        // Without a compositor transparent corners would show black: cut the window to the card's shape.
        setMask(RecordingHUDView::opaqueShape());
    }
}

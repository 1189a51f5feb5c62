#include "HUD/RecordingHUDPanel.h"

#include "HUD/RecordingHUDView.h"
#include "Theme/KMAccessibility.h"
#include "Theme/KMMotion.h"

#include <QAccessible>
#include <QPropertyAnimation>
#include <QTimer>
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
    , m_announcement(new QTimer(this))
    , m_compositorRunning(std::move(compositorRunning))
{
    setObjectName(QStringLiteral("RecordingHUDPanel"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
    setFocusPolicy(Qt::NoFocus);
    // Given before anything the bus hears of.
    KMAccessibility::setRole(this, QAccessible::Notification);
    setFixedSize(RecordingHUDView::cardWidth, RecordingHUDView::cardHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The window gets a visual with alpha whether or not a compositor runs now, so that it can turn
    // translucent when one starts; without one its pixels are simply shown opaque. Which of the two it is
    // gets decided each time the panel is shown.
    setAttribute(Qt::WA_TranslucentBackground);
    // A change comes as a few writes of the state in a row (a new recording clears the last text before it
    // says it listens): what the card says once they are done is announced, once.
    m_announcement->setSingleShot(true);
    m_announcement->setInterval(0);
    connect(m_announcement, &QTimer::timeout, this, &RecordingHUDPanel::announce);
    connect(m_view, &RecordingHUDView::announcementChanged, m_announcement, qOverload<>(&QTimer::start));
    announce();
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
        // Shown with what the card says now: showing is what announces it.
        announce();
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

void RecordingHUDPanel::announce()
{
    m_announcement->stop();
    if (accessibleName() == m_view->title() && accessibleDescription() == m_view->message()) {
        return;
    }
    setAccessibleName(m_view->title());
    setAccessibleDescription(m_view->message());
    // A hidden panel is announced when it is shown.
    if (isVisible()) {
        QAccessibleEvent shown(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&shown);
    }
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

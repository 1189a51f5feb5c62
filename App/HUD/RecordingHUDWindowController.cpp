#include "HUD/RecordingHUDWindowController.h"

#include "HUD/RecordingHUDPanel.h"
#include "HUD/RecordingHUDState.h"
#include "HUD/RecordingHUDView.h"
#include "Platform/FocusPointLocator.h"
#include "Platform/OverlaySurface.h"
#include "Platform/TextCaretLocator.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLayout>

namespace {

constexpr int overlayFrameMs = 33;

QList<HUDScreenArea> screenAreas()
{
    QList<HUDScreenArea> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.append({QRectF(screen->geometry()), QRectF(screen->availableGeometry())});
    }
    return areas;
}

std::optional<HUDScreenArea> areaOf(const QScreen* screen)
{
    if (!screen) {
        return std::nullopt;
    }
    return HUDScreenArea{QRectF(screen->geometry()), QRectF(screen->availableGeometry())};
}

} // namespace

RecordingHUDWindowController::RecordingHUDWindowController(RecordingHUDState* state, Placement placement,
                                                           TextCaretLocator* caretLocator,
                                                           FocusPointLocator* focusPointLocator,
                                                           std::function<bool()> compositorRunning,
                                                           QObject* parent)
    : QObject(parent)
    , m_placement(std::move(placement))
    , m_state(state)
    , m_caretLocator(caretLocator)
    , m_focusPointLocator(focusPointLocator)
    , m_compositorRunning(std::move(compositorRunning))
{
    m_overlayFrames.setInterval(overlayFrameMs);
    connect(&m_overlayFrames, &QTimer::timeout, this, &RecordingHUDWindowController::drawOnOverlay);
}

void RecordingHUDWindowController::setOverlay(OverlaySurface* overlay)
{
    m_overlay = overlay;
    if (m_overlay) {
        connect(m_overlay, &OverlaySurface::pointerReleased, this,
                &RecordingHUDWindowController::clickOnOverlay);
        connect(m_overlay, &OverlaySurface::closed, this, [this] {
            m_onOverlay = false;
            m_overlayFrames.stop();
        });
    }
}

RecordingHUDWindowController::~RecordingHUDWindowController()
{
    delete m_panel;
}

RecordingHUDPanel* RecordingHUDWindowController::ensurePanel()
{
    if (!m_panel) {
        QPointer<RecordingHUDWindowController> self(this);
        m_panel = new RecordingHUDPanel(
            m_state,
            [self] {
                if (self && self->onCancel) {
                    self->onCancel();
                }
            },
            m_compositorRunning);
        m_panel->view()->setOnOpenSettings([self](LumoSettingsSection section) {
            if (self && self->onOpenSettings) {
                self->hide();
                self->onOpenSettings(section);
            }
        });
    }
    return m_panel;
}

void RecordingHUDWindowController::show()
{
    RecordingHUDPanel* panel = ensurePanel();
    if (m_overlay) {
        // The desktop focuses every window that maps: a window of ours would take the keyboard from the
        // application the text is meant for. Without the overlay the HUD does not show at all.
        if (m_overlay->isAvailable()) {
            m_onOverlay = true;
            drawOnOverlay();
        }
        if (m_onOverlay) {
            m_overlayFrames.start();
        }
        return;
    }
    // A visible panel (also one still fading out) stays where it is; only a hidden one is placed anew.
    if (!panel->isVisible()) {
        position(panel);
    }
    panel->fadeIn();
}

void RecordingHUDWindowController::hide()
{
    if (m_onOverlay) {
        m_onOverlay = false;
        m_overlayFrames.stop();
        m_overlay->hide();
        return;
    }
    if (!m_panel || !m_panel->isVisible()) {
        return;
    }
    m_panel->fadeOut();
}

void RecordingHUDWindowController::position(RecordingHUDPanel* panel)
{
    const QSizeF size(panel->size());
    if (m_placement.anchor == Placement::Anchor::insertionPoint && m_caretLocator) {
        if (const std::optional<QRectF> caret = m_caretLocator->caretRect()) {
            const QPointF origin = HUDPlacement::besideCaret(*caret, size, screenAreas(),
                                                             areaOf(QGuiApplication::primaryScreen()));
            panel->move(origin.toPoint());
            return;
        }
    }
    std::optional<HUDScreenArea> area;
    if (m_placement.screen) {
        area = areaOf(m_placement.screen);
    } else {
        const std::optional<QPointF> focusPoint =
            m_focusPointLocator ? m_focusPointLocator->focusPoint() : std::nullopt;
        area = HUDPlacement::screenAt(focusPoint, screenAreas(), areaOf(QGuiApplication::primaryScreen()));
    }
    const QPointF origin = HUDPlacement::topPosition(
        area ? std::optional<QRectF>(area->visibleFrame) : std::nullopt, size, m_placement.topInset);
    panel->move(origin.toPoint());
}

// The panel is never shown as a window here: it is laid out and drawn off screen.
void RecordingHUDWindowController::drawOnOverlay()
{
    m_panel->ensurePolished();
    m_panel->layout()->activate();
    if (!m_overlay->show(m_panel->grab().toImage())) {
        // The compositor refused the surface: nothing shows.
        m_onOverlay = false;
        m_overlayFrames.stop();
    }
}

// Only the card's buttons act on a click (the close button, "Open Settings"): the click goes to the
// button under it, as it would in the window.
void RecordingHUDWindowController::clickOnOverlay(QPointF position)
{
    if (!m_onOverlay) {
        return;
    }
    for (QWidget* widget = m_panel->childAt(position.toPoint()); widget && widget != m_panel;
         widget = widget->parentWidget()) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            if (button->isVisibleTo(m_panel) && button->isEnabled()) {
                button->click();
            }
            return;
        }
    }
}

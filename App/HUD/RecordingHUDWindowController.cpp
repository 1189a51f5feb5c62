#include "HUD/RecordingHUDWindowController.h"

#include "HUD/RecordingHUDPanel.h"
#include "HUD/RecordingHUDState.h"
#include "Platform/FocusPointLocator.h"
#include "Platform/TextCaretLocator.h"

#include <QGuiApplication>

namespace {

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
    }
    return m_panel;
}

void RecordingHUDWindowController::show()
{
    RecordingHUDPanel* panel = ensurePanel();
    // A visible panel (also one still fading out) stays where it is; only a hidden one is placed anew.
    if (!panel->isVisible()) {
        position(panel);
    }
    panel->fadeIn();
}

void RecordingHUDWindowController::hide()
{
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

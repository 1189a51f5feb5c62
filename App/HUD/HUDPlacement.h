#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// One screen as the placement sees it: its whole frame and the part that panels and docks leave free.
// Coordinates are the desktop's, with y growing downwards.
struct HUDScreenArea {
    QRectF frame;
    QRectF visibleFrame;
};

// Where the HUD panel goes: beside the text caret, or centred near the top of a screen.
namespace HUDPlacement {

constexpr qreal caretGap = 10;
constexpr qreal screenMargin = 10;

// The first screen whose visible frame meets rect, else the first whose frame does.
std::optional<HUDScreenArea> screenContaining(const QRectF& rect, const QList<HUDScreenArea>& screens);

// The panel's origin beside the caret: right of it with a gap when it fits, else left of it; centred on it
// vertically; kept inside the screen's visible frame with a margin (when the frame is too small for that, the
// panel keeps to its right and top margins).
QPointF besideCaret(const QRectF& caret, const QSizeF& panel, const QList<HUDScreenArea>& screens,
                    const std::optional<HUDScreenArea>& mainScreen);

// The screen of the top position: the one that holds the point where the user works (the middle of the
// active window, or the pointer), else the main screen.
std::optional<HUDScreenArea> screenAt(const std::optional<QPointF>& focusPoint,
                                      const QList<HUDScreenArea>& screens,
                                      const std::optional<HUDScreenArea>& mainScreen);

// The panel's origin centred horizontally, topInset below the top of the visible frame.
QPointF topPosition(const std::optional<QRectF>& visibleFrame, const QSizeF& panel, qreal topInset);

} // namespace HUDPlacement

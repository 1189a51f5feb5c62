#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the tray popup goes: centred under the tray icon (or under the click when the tray does not say
// where its icon is), above it when there is no room below, and always inside the screen's free area.
namespace MenuPopupPlacement {
constexpr int gap = 4;

// `icon` may be null; `available` is the free area of the screen the icon or click is on.
QPoint topLeft(QSize popup, const QRect& icon, QPoint click, const QRect& available);
} // namespace MenuPopupPlacement

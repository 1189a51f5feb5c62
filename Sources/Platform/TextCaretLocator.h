#pragma once

#include <QRectF>

#include <optional>

// Finds the text caret (or selection) of whatever application has the keyboard focus, in Qt's desktop
// coordinates (device-independent pixels, y growing downwards). Every failure is silent: the answer is then
// "no caret".
class TextCaretLocator {
public:
    virtual ~TextCaretLocator() = default;

    // Begins following the focus, once the application's start is done: reaching the desktop's services
    // takes a few milliseconds that the first window should not wait for. Until then there is no caret.
    virtual void start() {}

    // The caret as a bar at least 2 wide and 18 high, or the rectangle of a non-empty selection.
    virtual std::optional<QRectF> caretRect() = 0;
};

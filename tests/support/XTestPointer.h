#pragma once

#include <QPoint>

#include <memory>

// Moves the pointer and clicks on the test's X display through XTest, as a mouse would. Every call returns
// once the server has processed it.
class XTestPointer {
public:
    // Connects to $DISPLAY; isConnected() says whether that worked.
    XTestPointer();
    ~XTestPointer();
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    bool isConnected() const;
    // To `position` on the root window (global coordinates).
    void moveTo(QPoint position);
    // Presses and releases the left button where the pointer is.
    void click();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

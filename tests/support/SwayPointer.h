#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

#include <memory>

class WaylandConnection;
struct zwlr_virtual_pointer_manager_v1;
struct zwlr_virtual_pointer_v1;

// A pointer of the test's own on a wlroots compositor (`zwlr_virtual_pointer_manager_v1`), moved and clicked
// as a user moves and clicks a mouse: the headless compositor has no pointer, and its seat offers programs
// none until this one is there. Positions are in the layout of the compositor's outputs.
class SwayPointer {
public:
    // `display` as WaylandConnection takes it; `layout`: the size of the outputs' layout.
    SwayPointer(const QString& display, QSize layout);
    ~SwayPointer();
    SwayPointer(const SwayPointer&) = delete;
    SwayPointer& operator=(const SwayPointer&) = delete;

    bool isReady() const;
    // Each returns once the compositor has handled it; false when the connection failed.
    bool moveTo(QPoint position);
    bool click();

private:
    bool button(bool down);

    std::unique_ptr<WaylandConnection> m_connection;
    QSize m_layout;
    zwlr_virtual_pointer_manager_v1* m_manager = nullptr;
    zwlr_virtual_pointer_v1* m_pointer = nullptr;
};

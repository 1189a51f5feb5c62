#include "SwayPointer.h"

#include "Platform/Wayland/WaylandConnection.h"

#include <QElapsedTimer>

#include <wayland-client.h>

#include "wlr-virtual-pointer-unstable-v1-client.h"

namespace {
// BTN_LEFT of the kernel's input codes, which a pointer's buttons are named by.
constexpr quint32 leftButton = 0x110;

quint32 now()
{
    static QElapsedTimer clock;
    if (!clock.isValid()) {
        clock.start();
    }
    return quint32(clock.elapsed());
}
} // namespace

SwayPointer::SwayPointer(const QString& display, QSize layout)
    : m_connection(std::make_unique<WaylandConnection>(display))
    , m_layout(layout)
{
    wl_seat* seat = m_connection->seat();
    m_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        m_connection->bind(&zwlr_virtual_pointer_manager_v1_interface, 1));
    if (seat && m_manager) {
        m_pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(m_manager, seat);
        m_connection->roundtrip();
    }
}

SwayPointer::~SwayPointer()
{
    if (m_pointer) {
        zwlr_virtual_pointer_v1_destroy(m_pointer);
    }
    if (m_manager) {
        zwlr_virtual_pointer_manager_v1_destroy(m_manager);
    }
    m_connection->flush();
}

bool SwayPointer::isReady() const
{
    return m_pointer && m_connection->isOpen();
}

bool SwayPointer::moveTo(QPoint position)
{
    if (!isReady()) {
        return false;
    }
    zwlr_virtual_pointer_v1_motion_absolute(m_pointer, now(), quint32(position.x()), quint32(position.y()),
                                            quint32(m_layout.width()), quint32(m_layout.height()));
    zwlr_virtual_pointer_v1_frame(m_pointer);
    return m_connection->roundtrip();
}

bool SwayPointer::click()
{
    return button(true) && button(false);
}

bool SwayPointer::button(bool down)
{
    if (!isReady()) {
        return false;
    }
    zwlr_virtual_pointer_v1_button(m_pointer, now(), leftButton,
                                   down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    zwlr_virtual_pointer_v1_frame(m_pointer);
    return m_connection->roundtrip();
}

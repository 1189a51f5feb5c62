#include "Platform/Wayland/WaylandLayerSurface.h"

#include "Platform/Wayland/WaylandConnection.h"

#include <QPainter>

#include <wayland-client.h>

#include "wlr-layer-shell-unstable-v1-client.h"

#include <cmath>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace {
constexpr quint32 layerOverlay = 3;
constexpr quint32 anchorBottom = 2;
constexpr quint32 noKeyboard = 0;
constexpr quint32 buttonPressed = 1;
constexpr quint32 seatHasPointer = 1;

const wl_buffer_listener bufferListener{
    // Each picture gets a buffer of its own, given back once the compositor no longer reads it.
    [](void*, wl_buffer* buffer) { wl_buffer_destroy(buffer); },
};
} // namespace

struct WaylandLayerSurface::Listeners {
    static void configure(void* data, zwlr_layer_surface_v1*, uint32_t serial, uint32_t, uint32_t)
    {
        static_cast<WaylandLayerSurface*>(data)->configure(serial);
    }
    static void closed(void* data, zwlr_layer_surface_v1*)
    {
        auto* self = static_cast<WaylandLayerSurface*>(data);
        self->destroySurface();
        Q_EMIT self->closed();
    }
    static void seatCapabilities(void* data, wl_seat* seat, uint32_t capabilities)
    {
        auto* self = static_cast<WaylandLayerSurface*>(data);
        if ((capabilities & seatHasPointer) && !self->m_pointer) {
            self->m_pointer = wl_seat_get_pointer(seat);
            wl_pointer_add_listener(self->m_pointer, &pointer, self);
        }
    }
    static void enter(void* data, wl_pointer*, uint32_t, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
    {
        auto* self = static_cast<WaylandLayerSurface*>(data);
        self->m_pointerInside = surface == self->m_surface;
        self->m_pointerPosition = {wl_fixed_to_double(x), wl_fixed_to_double(y)};
    }
    static void leave(void* data, wl_pointer*, uint32_t, wl_surface*)
    {
        static_cast<WaylandLayerSurface*>(data)->m_pointerInside = false;
    }
    static void motion(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
    {
        static_cast<WaylandLayerSurface*>(data)->m_pointerPosition = {wl_fixed_to_double(x),
                                                                      wl_fixed_to_double(y)};
    }
    static void button(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state)
    {
        auto* self = static_cast<WaylandLayerSurface*>(data);
        if (!self->m_pointerInside) {
            return;
        }
        if (state == buttonPressed) {
            Q_EMIT self->pointerPressed(self->m_pointerPosition);
        } else {
            Q_EMIT self->pointerReleased(self->m_pointerPosition);
        }
    }
    static void axis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}

    static constexpr zwlr_layer_surface_v1_listener layerSurface{&configure, &closed};
    // The seat and the pointer are bound at their first version: only these events come.
    static inline const wl_seat_listener seat = [] {
        wl_seat_listener listener{};
        listener.capabilities = &seatCapabilities;
        return listener;
    }();
    static inline const wl_pointer_listener pointer = [] {
        wl_pointer_listener listener{};
        listener.enter = &enter;
        listener.leave = &leave;
        listener.motion = &motion;
        listener.button = &button;
        listener.axis = &axis;
        return listener;
    }();
};

WaylandLayerSurface::WaylandLayerSurface(QString display, int bottomMargin, QObject* parent)
    : OverlaySurface(parent)
    , m_displayName(std::move(display))
    , m_bottomMargin(bottomMargin)
{
}

WaylandLayerSurface::~WaylandLayerSurface()
{
    disconnect();
}

bool WaylandLayerSurface::isAvailable()
{
    return (m_connection && m_connection->isOpen() && m_layerShell) || connect();
}

bool WaylandLayerSurface::connect()
{
    disconnect();
    m_connection = std::make_unique<WaylandConnection>(m_displayName);
    m_compositor = static_cast<wl_compositor*>(m_connection->bind(&wl_compositor_interface, 4));
    m_shm = static_cast<wl_shm*>(m_connection->bind(&wl_shm_interface, 1));
    m_layerShell = static_cast<zwlr_layer_shell_v1*>(m_connection->bind(&zwlr_layer_shell_v1_interface, 4));
    if (!m_compositor || !m_shm || !m_layerShell) {
        disconnect();
        return false;
    }
    if (wl_seat* seat = m_connection->seat()) {
        wl_seat_add_listener(seat, &Listeners::seat, this);
    }
    return m_connection->roundtrip();
}

void WaylandLayerSurface::disconnect()
{
    destroySurface();
    if (m_pointer) {
        wl_pointer_destroy(m_pointer);
        m_pointer = nullptr;
    }
    if (m_layerShell) {
        // Its destroy request came with version 3; an older one is only let go of here.
        if (zwlr_layer_shell_v1_get_version(m_layerShell) >= 3) {
            zwlr_layer_shell_v1_destroy(m_layerShell);
        } else {
            wl_proxy_destroy(reinterpret_cast<wl_proxy*>(m_layerShell));
        }
        m_layerShell = nullptr;
    }
    if (m_shm) {
        wl_shm_destroy(m_shm);
        m_shm = nullptr;
    }
    if (m_compositor) {
        wl_compositor_destroy(m_compositor);
        m_compositor = nullptr;
    }
    if (m_connection) {
        m_connection->flush();
    }
    m_connection.reset();
}

bool WaylandLayerSurface::show(const QImage& picture)
{
    if (picture.isNull() || !isAvailable()) {
        return false;
    }
    const int scale = qMax(1, int(std::ceil(picture.devicePixelRatio())));
    const QSize size((picture.width() + scale - 1) / scale, (picture.height() + scale - 1) / scale);
    m_pending = picture;
    m_scale = scale;
    if (!m_surface) {
        return createSurface(size) && m_connection->roundtrip();
    }
    if (size != m_size) {
        // A new size is the compositor's to confirm before a picture of that size may be shown.
        m_size = size;
        m_configured = false;
        zwlr_layer_surface_v1_set_size(m_layerSurface, quint32(size.width()), quint32(size.height()));
        wl_surface_commit(m_surface);
        return m_connection->roundtrip();
    }
    return m_configured ? attach(m_pending) : true;
}

bool WaylandLayerSurface::createSurface(QSize size)
{
    m_size = size;
    m_configured = false;
    m_surface = wl_compositor_create_surface(m_compositor);
    // No output named: the compositor puts it on the one the user works on.
    m_layerSurface =
        zwlr_layer_shell_v1_get_layer_surface(m_layerShell, m_surface, nullptr, layerOverlay, "lumo-hud");
    zwlr_layer_surface_v1_add_listener(m_layerSurface, &Listeners::layerSurface, this);
    zwlr_layer_surface_v1_set_size(m_layerSurface, quint32(size.width()), quint32(size.height()));
    zwlr_layer_surface_v1_set_anchor(m_layerSurface, anchorBottom);
    zwlr_layer_surface_v1_set_margin(m_layerSurface, 0, 0, m_bottomMargin, 0);
    zwlr_layer_surface_v1_set_keyboard_interactivity(m_layerSurface, noKeyboard);
    // The first commit carries no picture: it asks the compositor where and how large the surface is.
    wl_surface_commit(m_surface);
    return true;
}

void WaylandLayerSurface::destroySurface()
{
    if (m_layerSurface) {
        zwlr_layer_surface_v1_destroy(m_layerSurface);
        m_layerSurface = nullptr;
    }
    if (m_surface) {
        wl_surface_destroy(m_surface);
        m_surface = nullptr;
    }
    m_configured = false;
    m_shown = false;
}

void WaylandLayerSurface::hide()
{
    destroySurface();
    m_pending = QImage();
    if (m_connection) {
        m_connection->flush();
    }
}

void WaylandLayerSurface::configure(quint32 serial)
{
    zwlr_layer_surface_v1_ack_configure(m_layerSurface, serial);
    m_configured = true;
    if (!m_pending.isNull()) {
        attach(m_pending);
    }
}

bool WaylandLayerSurface::attach(const QImage& picture)
{
    const QSize pixels = m_size * m_scale;
    const int stride = pixels.width() * 4;
    const int bytes = stride * pixels.height();
    const int fd = memfd_create("lumo-hud", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, bytes) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    void* memory = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        ::close(fd);
        return false;
    }
    // ARGB8888 is premultiplied 32-bit ARGB in the machine's byte order: Qt's ARGB32_Premultiplied.
    QImage target(static_cast<uchar*>(memory), pixels.width(), pixels.height(), stride,
                  QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        // Pixel for pixel: the compositor scales by the buffer scale.
        QImage pixelsOnly = picture;
        pixelsOnly.setDevicePixelRatio(1);
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), pixelsOnly);
    }
    wl_shm_pool* pool = wl_shm_create_pool(m_shm, fd, bytes);
    wl_buffer* buffer =
        wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(), stride, WL_SHM_FORMAT_ARGB8888);
    wl_shm_pool_destroy(pool);
    munmap(memory, size_t(bytes));
    ::close(fd);
    wl_buffer_add_listener(buffer, &bufferListener, nullptr);

    wl_surface_set_buffer_scale(m_surface, m_scale);
    wl_surface_attach(m_surface, buffer, 0, 0);
    wl_surface_damage(m_surface, 0, 0, m_size.width(), m_size.height());
    wl_surface_commit(m_surface);
    m_connection->flush();
    m_shown = true;
    return true;
}

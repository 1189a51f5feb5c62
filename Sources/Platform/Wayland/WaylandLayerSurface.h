#pragma once

#include "Platform/OverlaySurface.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <memory>

class WaylandConnection;
struct wl_buffer;
struct wl_compositor;
struct wl_pointer;
struct wl_shm;
struct wl_surface;
struct zwlr_layer_shell_v1;
struct zwlr_layer_surface_v1;

// A small picture shown bottom-centre of the output the user works on, above every window, through the
// layer-shell protocol (`zwlr_layer_shell_v1`: sway, Hyprland, KDE). It never takes the keyboard focus, so
// the window the user dictates into keeps it, and the compositor places it: no window of the desktop
// moves out of its way.
//
// Qt 6.4's Wayland plugin gives every window of a process the same kind of surface (the desktop's windows)
// and has no public way to make one of them a layer surface, so this surface is our own, on a connection of
// its own, and shows whatever picture it is handed (a widget rendered into an image). The pointer's presses
// and releases on it are reported in the picture's coordinates, so the widget can act on them.
class WaylandLayerSurface final : public OverlaySurface {
    Q_OBJECT
public:
    // `display` as for WaylandConnection; `bottomMargin` in the picture's device-independent pixels.
    explicit WaylandLayerSurface(QString display = {}, int bottomMargin = 48, QObject* parent = nullptr);
    ~WaylandLayerSurface() override;

    // Whether the compositor offers layer surfaces (and shared-memory pictures) to this program.
    bool isAvailable() override;
    // Shows the picture, or replaces the one shown. Its device pixel ratio is the output scale it was
    // drawn for (rounded up to a whole number, as the compositor takes it). False when unavailable.
    bool show(const QImage& picture) override;
    void hide() override;
    // Whether the compositor has placed the surface and shows the last picture.
    bool isShown() const { return m_shown; }

private:
    struct Listeners;
    bool connect();
    void disconnect();
    bool createSurface(QSize size);
    void destroySurface();
    bool attach(const QImage& picture);
    void configure(quint32 serial);

    QString m_displayName;
    int m_bottomMargin;
    std::unique_ptr<WaylandConnection> m_connection;
    wl_compositor* m_compositor = nullptr;
    wl_shm* m_shm = nullptr;
    zwlr_layer_shell_v1* m_layerShell = nullptr;
    wl_pointer* m_pointer = nullptr;
    wl_surface* m_surface = nullptr;
    zwlr_layer_surface_v1* m_layerSurface = nullptr;
    QSize m_size;
    int m_scale = 1;
    bool m_configured = false;
    bool m_shown = false;
    QImage m_pending;
    QPointF m_pointerPosition;
    bool m_pointerInside = false;
};

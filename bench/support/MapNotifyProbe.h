#pragma once

#include <QElapsedTimer>
#include <QString>

#include <memory>
#include <optional>

// Hears the display's top-level windows being mapped, on an X connection of its own: the moment a window
// comes on screen is the moment the X server reports it, read as it arrives, not found later by walking the
// window tree. Both a benchmark's contestant and its bare baseline are timed this way.
class MapNotifyProbe {
public:
    MapNotifyProbe();
    ~MapNotifyProbe();
    MapNotifyProbe(const MapNotifyProbe&) = delete;
    MapNotifyProbe& operator=(const MapNotifyProbe&) = delete;

    bool isConnected() const;
    // Forgets what was mapped so far.
    void clear();
    // Waits until a window of `windowClass` that the window manager leaves alone (override-redirect) is
    // mapped, other than `except`, and answers when that was heard, on `clock`, in milliseconds; none after
    // `limitMs`.
    std::optional<double> millisecondsUntilMapped(const QElapsedTimer& clock, const QString& windowClass,
                                                  int limitMs, quint32 except = 0);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

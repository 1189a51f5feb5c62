#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSocketNotifier;
class WaylandEventThread;
struct wl_display;
struct wl_event_queue;
struct wl_interface;
struct wl_registry;
struct wl_seat;

// A connection of our own to the Wayland compositor, apart from the one Qt's platform plugin may hold: the
// clipboard and the keys need no window of ours, so they work whatever Qt draws on (even the offscreen
// platform of the tests), their events are read on the main thread through a socket notifier without
// touching Qt's queue, and a compositor that drops this connection takes nothing of Qt's with it.
//
// The globals the compositor announces are known once the constructor returns. After a protocol error or a
// lost compositor the connection stays closed (connectionLost): its owners destroy their proxies and make a
// new one. Every proxy made on it must be destroyed before it is.
//
// Proxies whose events must be handled while the main thread is busy go on the queue of eventThread(); from
// its first use on, that thread reads the socket and the main thread dispatches what came for it.
class WaylandConnection : public QObject {
    Q_OBJECT
public:
    struct Global {
        quint32 name = 0;
        QByteArray interface;
        quint32 version = 0;
    };

    // Connects to `display` (a socket name in XDG_RUNTIME_DIR or a full path), or to the session's
    // compositor (WAYLAND_DISPLAY) when it is empty.
    explicit WaylandConnection(const QString& display = {}, QObject* parent = nullptr);
    ~WaylandConnection() override;
    WaylandConnection(const WaylandConnection&) = delete;
    // Whether the compositor of `display` (as above) accepts a connection; needs no event loop, so it can be
    // asked before the application exists.
    static bool isReachable(const QString& display = {});
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    bool isOpen() const { return m_display != nullptr && !m_failed; }
    wl_display* display() const { return m_display; }
    QList<Global> globals() const { return m_globals; }
    bool offers(const char* interface) const { return global(interface).has_value(); }

    // Binds the compositor's first global of `interface` at its version but at most `maxVersion`; null when
    // it offers none. The caller owns the proxy.
    void* bind(const wl_interface* interface, quint32 maxVersion);
    // The compositor's first seat, bound once and owned by the connection; null when there is none.
    wl_seat* seat();

    // The thread that handles the events of the proxies on its queue, made on first use; null when the
    // connection is not open.
    WaylandEventThread* eventThread();

    // Sends what is queued and waits until the compositor has handled it, dispatching every event that
    // came meanwhile, those of the event thread's queue included. False when the connection failed (it is
    // then closed).
    bool roundtrip();
    // Sends what is queued without waiting.
    void flush();

    // Reads what the socket holds now without waiting for more, in turn with any other thread that reads it,
    // and dispatches the events that came for `queue` (the main queue when null). False when the connection
    // failed. Any thread.
    static bool readAvailable(wl_display* display, wl_event_queue* queue);

Q_SIGNALS:
    // Emitted from the event loop; the connection is closed by then.
    void connectionLost(const QString& reason);

private:
    std::optional<Global> global(const char* interface) const;
    void readEvents();
    void dispatchPending();
    bool checkError();
    void close();

    static void handleGlobal(void* data, wl_registry* registry, quint32 name, const char* interface,
                             quint32 version);
    static void handleGlobalRemove(void* data, wl_registry* registry, quint32 name);

    wl_display* m_display = nullptr;
    wl_registry* m_registry = nullptr;
    wl_seat* m_seat = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    std::unique_ptr<WaylandEventThread> m_eventThread;
    QList<Global> m_globals;
    bool m_failed = false;
};

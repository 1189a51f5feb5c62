#pragma once

#include <QObject>
#include <QThread>

#include <functional>

struct wl_display;
struct wl_event_queue;

// A thread of its own that reads a Wayland connection's socket and handles the events of the proxies put
// on its queue, while the main thread may be busy: a Qt field of this very process reads a clipboard offer
// synchronously on the main thread, and the clipboard it reads may be one this process serves. Once it
// runs, it is the only one that reads the socket in the background: after each read, `mainQueueReady` is
// called on this thread so that the main thread dispatches the events that came for it.
//
// The queue's events are handled here, one at a time, never on the main thread; objects that work with
// them (a write to a reader's pipe) live on this thread under `context()`. Made and ended on the main thread;
// every proxy on the queue must be destroyed before it is.
class WaylandEventThread final : public QObject {
    Q_OBJECT
public:
    WaylandEventThread(wl_display* display, std::function<void()> mainQueueReady, QObject* parent = nullptr);
    ~WaylandEventThread() override;
    WaylandEventThread(const WaylandEventThread&) = delete;
    WaylandEventThread& operator=(const WaylandEventThread&) = delete;

    wl_event_queue* queue() const { return m_queue; }
    // An object of this thread: the parent of what works with the queue's events.
    QObject* context() const;
    // Handles on this thread every event already read for the queue, and returns once that is done. The
    // thread waits on nothing, so this is as quick as the handlers are. Main thread only.
    void drain();

private:
    class Reader;

    wl_event_queue* m_queue;
    QThread m_thread;
    Reader* m_reader;
};

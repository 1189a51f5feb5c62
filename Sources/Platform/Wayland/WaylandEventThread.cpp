#include "Platform/Wayland/WaylandEventThread.h"

#include "Platform/Wayland/WaylandConnection.h"

#include <QSocketNotifier>

#include <wayland-client.h>

class WaylandEventThread::Reader final : public QObject {
public:
    Reader(wl_display* display, wl_event_queue* queue, std::function<void()> mainQueueReady)
        : m_display(display)
        , m_queue(queue)
        , m_mainQueueReady(std::move(mainQueueReady))
    {
    }

    // On the thread: the notifier belongs to the thread that reads with it.
    void start()
    {
        m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &Reader::read);
    }

    void dispatch() { wl_display_dispatch_queue_pending(m_display, m_queue); }

private:
    void read()
    {
        const bool open = WaylandConnection::readAvailable(m_display, m_queue);
        // A failed connection stays readable for ever: reading stops, and the main thread learns of the
        // failure when it dispatches.
        if (!open) {
            m_notifier->setEnabled(false);
        }
        m_mainQueueReady();
    }

    wl_display* m_display;
    wl_event_queue* m_queue;
    std::function<void()> m_mainQueueReady;
    QSocketNotifier* m_notifier = nullptr;
};

WaylandEventThread::WaylandEventThread(wl_display* display, std::function<void()> mainQueueReady,
                                       QObject* parent)
    : QObject(parent)
    , m_queue(wl_display_create_queue(display))
    , m_reader(new Reader(display, m_queue, std::move(mainQueueReady)))
{
    m_thread.setObjectName(QStringLiteral("wayland events"));
    m_reader->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(m_reader, &Reader::start, Qt::QueuedConnection);
}

WaylandEventThread::~WaylandEventThread()
{
    // Deleted on its own thread, with what works there (a write still under way ends with it).
    QMetaObject::invokeMethod(
        m_reader, [reader = m_reader] { delete reader; }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    wl_event_queue_destroy(m_queue);
}

QObject* WaylandEventThread::context() const
{
    return m_reader;
}

void WaylandEventThread::drain()
{
    QMetaObject::invokeMethod(m_reader, &Reader::dispatch, Qt::BlockingQueuedConnection);
}

#include "BareClipboard.h"

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {
constexpr int limitMs = 60000;

// A window of this process whose property it touches to get the server's time back in a PropertyNotify.
class TimeSource : public QAbstractNativeEventFilter {
public:
    TimeSource()
        : m_connection(qApp->nativeInterface<QNativeInterface::QX11Application>()->connection())
    {
        m_window.setAttribute(Qt::WA_DontShowOnScreen);
        m_window.winId();
        const QByteArray name = QByteArrayLiteral("_LUMO_BENCH_TIME");
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, name.size(), name.constData()), nullptr);
        m_atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_connection, xcb_window_t(m_window.winId()), XCB_CW_EVENT_MASK,
                                     &events);
    }

    bool refresh()
    {
        m_arrived = false;
        qApp->installNativeEventFilter(this);
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, xcb_window_t(m_window.winId()), m_atom,
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_connection);
        const QDeadlineTimer deadline(limitMs);
        while (!m_arrived && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        qApp->removeNativeEventFilter(this);
        return m_arrived;
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
            m_arrived =
                m_arrived || (notify->window == xcb_window_t(m_window.winId()) && notify->atom == m_atom);
        }
        return false;
    }

private:
    xcb_connection_t* m_connection;
    QWidget m_window;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    bool m_arrived = false;
};
} // namespace

namespace BareClipboard {
bool setText(const QString& text)
{
    static std::unique_ptr<TimeSource> source = std::make_unique<TimeSource>();
    if (!source->refresh()) {
        return false;
    }
    QGuiApplication::clipboard()->setText(text);
    return true;
}
} // namespace BareClipboard

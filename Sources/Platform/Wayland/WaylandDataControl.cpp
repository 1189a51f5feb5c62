#include "Platform/Wayland/WaylandDataControl.h"

#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandEventThread.h"
#include "Platform/Wayland/WaylandSourceServer.h"

#include <wayland-client.h>

#include "ext-data-control-v1-client.h"
#include "wlr-data-control-unstable-v1-client.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

// The calls the two protocols share, whatever their names; one implementation serves both.
class WaylandDataControl::Protocol {
public:
    virtual ~Protocol() = default;
    virtual QString name() const = 0;
    // A source whose events come on `queue` to `server`.
    virtual void* createSource(const QStringList& mimeTypes, wl_event_queue* queue,
                               WaylandSourceServer* server) = 0;
    virtual void destroySource(void* source) = 0;
    virtual void setSelection(Selection selection, void* source) = 0;
    virtual void receive(void* offer, const QString& mimeType, int fd) = 0;
    virtual void destroyOffer(void* offer) = 0;

protected:
    static void offered(void* data, void* offer, const char* mimeType)
    {
        static_cast<WaylandDataControl*>(data)->handleOffer(offer, QString::fromUtf8(mimeType));
    }
    static void selected(void* data, Selection selection, void* offer)
    {
        static_cast<WaylandDataControl*>(data)->handleSelection(selection, offer);
    }
    // On the event thread.
    static void sendRequested(void* server, void* source, const char* mimeType, int fd)
    {
        static_cast<WaylandSourceServer*>(server)->send(source, QString::fromUtf8(mimeType), fd);
    }
    static void cancelled(void* server, void* source)
    {
        static_cast<WaylandSourceServer*>(server)->cancel(source);
    }
    static void finished(void* data) { static_cast<WaylandDataControl*>(data)->handleFinished(); }
};

namespace {

// The generated names of one of the protocols, gathered under the same names for the template below.
#define LUMO_DATA_CONTROL_NAMES(Names, prefix)                                                               \
    struct Names {                                                                                           \
        using Manager = prefix##_manager_v1;                                                                 \
        using Device = prefix##_device_v1;                                                                   \
        using Source = prefix##_source_v1;                                                                   \
        using Offer = prefix##_offer_v1;                                                                     \
        using DeviceListener = prefix##_device_v1_listener;                                                  \
        using SourceListener = prefix##_source_v1_listener;                                                  \
        using OfferListener = prefix##_offer_v1_listener;                                                    \
        static const wl_interface* managerInterface() { return &prefix##_manager_v1_interface; }             \
        static Device* device(Manager* manager, wl_seat* seat)                                               \
        {                                                                                                    \
            return prefix##_manager_v1_get_data_device(manager, seat);                                       \
        }                                                                                                    \
        static Source* source(Manager* manager) { return prefix##_manager_v1_create_data_source(manager); }  \
        static void offer(Source* source, const char* type) { prefix##_source_v1_offer(source, type); }      \
        static void setSelection(Device* device, Source* source)                                             \
        {                                                                                                    \
            prefix##_device_v1_set_selection(device, source);                                                \
        }                                                                                                    \
        static void setPrimarySelection(Device* device, Source* source)                                      \
        {                                                                                                    \
            prefix##_device_v1_set_primary_selection(device, source);                                        \
        }                                                                                                    \
        static void receive(Offer* offer, const char* type, int fd)                                          \
        {                                                                                                    \
            prefix##_offer_v1_receive(offer, type, fd);                                                      \
        }                                                                                                    \
        static void listen(Device* device, const DeviceListener* listener, void* data)                       \
        {                                                                                                    \
            prefix##_device_v1_add_listener(device, listener, data);                                         \
        }                                                                                                    \
        static void listen(Source* source, const SourceListener* listener, void* data)                       \
        {                                                                                                    \
            prefix##_source_v1_add_listener(source, listener, data);                                         \
        }                                                                                                    \
        static void listen(Offer* offer, const OfferListener* listener, void* data)                          \
        {                                                                                                    \
            prefix##_offer_v1_add_listener(offer, listener, data);                                           \
        }                                                                                                    \
        static void destroy(Manager* manager) { prefix##_manager_v1_destroy(manager); }                      \
        static void destroy(Device* device) { prefix##_device_v1_destroy(device); }                          \
        static void destroy(Source* source) { prefix##_source_v1_destroy(source); }                          \
        static void destroy(Offer* offer) { prefix##_offer_v1_destroy(offer); }                              \
    };
LUMO_DATA_CONTROL_NAMES(ExtNames, ext_data_control)
LUMO_DATA_CONTROL_NAMES(WlrNames, zwlr_data_control)
#undef LUMO_DATA_CONTROL_NAMES

using Selection = WaylandDataControl::Selection;

template <typename P> class ProtocolOf final : public WaylandDataControl::Protocol {
public:
    // `primaryVersion`: the first version of the manager that carries the primary selection.
    static std::unique_ptr<ProtocolOf> bind(WaylandConnection& connection, WaylandDataControl* owner,
                                            Selection selection, quint32 primaryVersion)
    {
        wl_seat* seat = connection.seat();
        auto* manager =
            static_cast<typename P::Manager*>(connection.bind(P::managerInterface(), primaryVersion));
        const bool carries =
            manager && (selection == Selection::clipboard ||
                        wl_proxy_get_version(reinterpret_cast<wl_proxy*>(manager)) >= primaryVersion);
        if (!seat || !carries) {
            if (manager) {
                P::destroy(manager);
            }
            return nullptr;
        }
        return std::unique_ptr<ProtocolOf>(new ProtocolOf(manager, P::device(manager, seat), owner));
    }

    ~ProtocolOf() override
    {
        P::destroy(m_device);
        P::destroy(m_manager);
    }

    QString name() const override { return QString::fromLatin1(P::managerInterface()->name); }

    void* createSource(const QStringList& mimeTypes, wl_event_queue* queue,
                       WaylandSourceServer* server) override
    {
        // Made through a wrapper on the queue, so that no event of the source can come anywhere else.
        auto* manager = static_cast<typename P::Manager*>(wl_proxy_create_wrapper(m_manager));
        wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(manager), queue);
        typename P::Source* source = P::source(manager);
        wl_proxy_wrapper_destroy(manager);
        P::listen(source, &sourceListener, server);
        for (const QString& type : mimeTypes) {
            P::offer(source, type.toUtf8().constData());
        }
        return source;
    }
    void destroySource(void* source) override { P::destroy(static_cast<typename P::Source*>(source)); }
    void setSelection(Selection selection, void* source) override
    {
        if (selection == Selection::primary) {
            P::setPrimarySelection(m_device, static_cast<typename P::Source*>(source));
        } else {
            P::setSelection(m_device, static_cast<typename P::Source*>(source));
        }
    }
    void receive(void* offer, const QString& mimeType, int fd) override
    {
        P::receive(static_cast<typename P::Offer*>(offer), mimeType.toUtf8().constData(), fd);
    }
    void destroyOffer(void* offer) override { P::destroy(static_cast<typename P::Offer*>(offer)); }

private:
    ProtocolOf(typename P::Manager* manager, typename P::Device* device, WaylandDataControl* owner)
        : m_manager(manager)
        , m_device(device)
        , m_owner(owner)
    {
        P::listen(m_device, &deviceListener, m_owner);
    }

    static void onDataOffer(void* data, typename P::Device*, typename P::Offer* offer)
    {
        P::listen(offer, &offerListener, data);
    }
    static void onSelection(void* data, typename P::Device*, typename P::Offer* offer)
    {
        selected(data, Selection::clipboard, offer);
    }
    static void onFinished(void* data, typename P::Device*) { finished(data); }
    static void onPrimarySelection(void* data, typename P::Device*, typename P::Offer* offer)
    {
        selected(data, Selection::primary, offer);
    }
    static void onOffer(void* data, typename P::Offer* offer, const char* mimeType)
    {
        offered(data, offer, mimeType);
    }
    static void onSend(void* data, typename P::Source* source, const char* mimeType, int32_t fd)
    {
        sendRequested(data, source, mimeType, fd);
    }
    static void onCancelled(void* data, typename P::Source* source) { cancelled(data, source); }

    static constexpr typename P::DeviceListener deviceListener{&onDataOffer, &onSelection, &onFinished,
                                                               &onPrimarySelection};
    static constexpr typename P::OfferListener offerListener{&onOffer};
    static constexpr typename P::SourceListener sourceListener{&onSend, &onCancelled};

    typename P::Manager* m_manager;
    typename P::Device* m_device;
    WaylandDataControl* m_owner;
};

} // namespace

WaylandDataControl::WaylandDataControl(WaylandConnection& connection, Selection selection, QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_which(selection)
{
    if (auto ext = ProtocolOf<ExtNames>::bind(connection, this, selection, 1)) {
        m_protocol = std::move(ext);
    } else {
        m_protocol = ProtocolOf<WlrNames>::bind(connection, this, selection, 2);
    }
    if (WaylandEventThread* events = m_protocol ? connection.eventThread() : nullptr) {
        m_events = events;
        m_server = std::make_unique<WaylandSourceServer>(events->context());
        connect(m_server.get(), &WaylandSourceServer::delivered, this, &WaylandDataControl::handleDelivered);
        connect(m_server.get(), &WaylandSourceServer::cancelled, this, &WaylandDataControl::handleCancelled);
    } else {
        m_protocol.reset();
    }
    // The device announces the clipboard as it is now.
    m_connection.roundtrip();
}

WaylandDataControl::~WaylandDataControl()
{
    if (m_protocol) {
        dropSelection();
        dropOwnSource();
        m_protocol.reset();
        m_connection.flush();
    }
}

QString WaylandDataControl::protocolName() const
{
    return m_protocol ? m_protocol->name() : QString();
}

bool WaylandDataControl::catchUp()
{
    if (!m_protocol || !m_connection.roundtrip()) {
        return false;
    }
    // The roundtrip has had the source's events handled on the event thread: a copy by someone else made
    // before now has taken the clipboard from us by now, whether its signal has come or not.
    if (m_ownSource && m_server->isCancelled(m_ownSource)) {
        handleCancelled(m_ownSerial);
    }
    return true;
}

QStringList WaylandDataControl::offeredTypes() const
{
    QStringList types;
    if (!m_protocol || m_ownSource || !m_selection) {
        return types;
    }
    for (const QString& type : m_offers.value(m_selection)) {
        if (type.contains(u'/') && !types.contains(type)) {
            types.append(type);
        }
    }
    return types;
}

std::optional<WaylandDataControl::Formats> WaylandDataControl::ownFormats() const
{
    return m_ownSource ? std::optional(m_served) : std::nullopt;
}

int WaylandDataControl::receive(const QString& mimeType)
{
    if (!m_protocol || !m_selection) {
        return -1;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
    m_protocol->receive(m_selection, mimeType, pipeEnds[1]);
    m_connection.flush();
    // The request carries its own copy of the write end: ours must go, or the read never ends.
    ::close(pipeEnds[1]);
    return pipeEnds[0];
}

bool WaylandDataControl::set(const Formats& formats)
{
    if (!m_protocol || !m_connection.isOpen()) {
        return false;
    }
    QStringList types;
    for (const auto& format : formats) {
        types.append(format.first);
    }
    void* source = m_protocol->createSource(types, m_events->queue(), m_server.get());
    const quint64 serial = m_server->add(source, formats);
    m_protocol->setSelection(m_which, source);
    dropOwnSource();
    m_ownSource = source;
    m_ownSerial = serial;
    m_served = formats;
    m_connection.flush();
    return true;
}

bool WaylandDataControl::ownsClipboard()
{
    catchUp();
    return m_ownSource != nullptr;
}

void WaylandDataControl::clearOwn()
{
    if (!m_protocol || !m_ownSource) {
        return;
    }
    m_protocol->setSelection(m_which, nullptr);
    dropOwnSource();
    m_connection.flush();
}

void WaylandDataControl::dropOwnSource()
{
    if (m_ownSource) {
        m_server->remove(m_ownSource);
        m_protocol->destroySource(std::exchange(m_ownSource, nullptr));
    }
    m_ownSerial = 0;
    m_served.clear();
}

void WaylandDataControl::handleOffer(void* offer, const QString& mimeType)
{
    m_offers[offer].append(mimeType);
}

void WaylandDataControl::handleSelection(Selection selection, void* offer)
{
    // The other selection is not this object's: its offers are let go.
    if (selection != m_which) {
        if (offer) {
            dropOffer(offer);
        }
        return;
    }
    dropSelection();
    m_selection = offer;
    // Offers announced but never made the clipboard are of no use any more.
    for (auto other = m_offers.begin(); other != m_offers.end();) {
        if (other.key() != offer) {
            m_protocol->destroyOffer(other.key());
            other = m_offers.erase(other);
        } else {
            ++other;
        }
    }
    Q_EMIT selectionChanged();
}

void WaylandDataControl::dropOffer(void* offer)
{
    m_protocol->destroyOffer(offer);
    m_offers.remove(offer);
}

void WaylandDataControl::dropSelection()
{
    if (m_selection) {
        m_protocol->destroyOffer(m_selection);
        m_offers.remove(m_selection);
        m_selection = nullptr;
    }
}

void WaylandDataControl::handleDelivered(quint64 serial, const QString& mimeType)
{
    if (m_ownSource && serial == m_ownSerial) {
        Q_EMIT dataDelivered(mimeType);
    }
}

void WaylandDataControl::handleCancelled(quint64 serial)
{
    if (m_ownSource && serial == m_ownSerial) {
        dropOwnSource();
        Q_EMIT ownershipLost();
    }
}

void WaylandDataControl::handleFinished()
{
    // The compositor has let go of the device (its seat went away): nothing can be read or set any more.
    dropSelection();
    for (auto offer = m_offers.begin(); offer != m_offers.end(); ++offer) {
        m_protocol->destroyOffer(offer.key());
    }
    m_offers.clear();
    dropOwnSource();
    m_protocol.reset();
}

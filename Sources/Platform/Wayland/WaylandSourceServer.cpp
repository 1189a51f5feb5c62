#include "Platform/Wayland/WaylandSourceServer.h"

#include "Platform/Wayland/PipeWriter.h"

#include <QMutexLocker>
#include <QThread>

#include <optional>

WaylandSourceServer::WaylandSourceServer(QObject* context, QObject* parent)
    : QObject(parent)
    , m_writes(new QObject)
{
    m_writes->moveToThread(context->thread());
}

WaylandSourceServer::~WaylandSourceServer()
{
    // On the event thread, after whatever it is handling: no write reports to this object afterwards.
    QMetaObject::invokeMethod(
        m_writes, [writes = m_writes] { delete writes; }, Qt::BlockingQueuedConnection);
}

quint64 WaylandSourceServer::add(void* source, Formats formats)
{
    const QMutexLocker lock(&m_mutex);
    const quint64 serial = ++m_lastSerial;
    m_sources.insert(source, Source{serial, std::move(formats), false});
    return serial;
}

void WaylandSourceServer::remove(void* source)
{
    const QMutexLocker lock(&m_mutex);
    m_sources.remove(source);
}

bool WaylandSourceServer::isCancelled(void* source) const
{
    const QMutexLocker lock(&m_mutex);
    return m_sources.value(source).cancelled;
}

void WaylandSourceServer::send(void* source, const QString& mimeType, int fd)
{
    std::optional<quint64> offered;
    QByteArray data;
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_sources.constFind(source);
        if (found != m_sources.cend()) {
            for (const auto& [type, bytes] : found->formats) {
                if (type == mimeType) {
                    offered = found->serial;
                    data = bytes;
                    break;
                }
            }
        }
    }
    // A format the source does not offer gets nothing, and is no delivery.
    PipeWriter::start(fd, data, m_writes, [this, offered, mimeType](bool complete) {
        if (offered && complete) {
            Q_EMIT delivered(*offered, mimeType);
        }
    });
}

void WaylandSourceServer::cancel(void* source)
{
    quint64 serial = 0;
    {
        const QMutexLocker lock(&m_mutex);
        const auto found = m_sources.find(source);
        if (found == m_sources.end()) {
            return;
        }
        found->cancelled = true;
        serial = found->serial;
    }
    Q_EMIT cancelled(serial);
}

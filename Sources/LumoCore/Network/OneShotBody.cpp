#include "Network/OneShotBody.h"

#include <cstring>

OneShotBody::OneShotBody(QByteArray data, QObject* parent)
    : QIODevice(parent)
    , m_data(std::move(data))
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const
{
    return m_data.size() - m_position + QIODevice::bytesAvailable();
}

QByteArray OneShotBody::readShared()
{
    QByteArray rest = m_data.sliced(m_position);
    m_position = m_data.size();
    return rest;
}

qint64 OneShotBody::readData(char* data, qint64 maxSize)
{
    if (m_position == m_data.size()) {
        return -1; // the end of a sequential device
    }
    const qint64 count = std::min<qint64>(maxSize, m_data.size() - m_position);
    std::memcpy(data, m_data.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}

qint64 OneShotBody::writeData(const char*, qint64)
{
    return -1;
}

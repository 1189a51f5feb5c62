#include "Backends/Upload/KeptBodyBuffer.h"

KeptBodyBuffer& KeptBodyBuffer::shared()
{
    static KeptBodyBuffer buffer;
    return buffer;
}

QByteArray KeptBodyBuffer::fill(qsizetype size, const std::function<void(char* destination)>& write)
{
    // Only a buffer that no request holds may be written over; resizing within its capacity keeps its memory.
    if (m_kept.isDetached() && m_kept.capacity() >= size) {
        m_kept.resize(size);
        write(m_kept.data());
        return m_kept;
    }
    QByteArray body(size, Qt::Uninitialized);
    write(body.data());
    m_kept = size <= keptLimit ? body : QByteArray();
    return body;
}

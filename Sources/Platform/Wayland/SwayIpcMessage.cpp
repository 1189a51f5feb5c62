#include "Platform/Wayland/SwayIpcMessage.h"

#include <cstring>

namespace {
const QByteArray magic = QByteArrayLiteral("i3-ipc");
constexpr qsizetype headerSize = 14;
} // namespace

namespace SwayIpcMessage {

QByteArray request(quint32 type, const QByteArray& payload)
{
    const quint32 header[2]{quint32(payload.size()), type};
    QByteArray message = magic;
    message.append(reinterpret_cast<const char*>(header), sizeof header);
    message.append(payload);
    return message;
}

Taken take(QByteArray& buffer, Message& message)
{
    if (!buffer.startsWith(magic.left(buffer.size()))) {
        return Taken::corrupt;
    }
    if (buffer.size() < headerSize) {
        return Taken::incomplete;
    }
    quint32 header[2]{};
    std::memcpy(header, buffer.constData() + magic.size(), sizeof header);
    if (qint64(header[0]) > maximumPayload) {
        return Taken::tooLarge;
    }
    if (buffer.size() < headerSize + qsizetype(header[0])) {
        return Taken::incomplete;
    }
    message.type = header[1];
    message.payload = buffer.mid(headerSize, header[0]);
    buffer.remove(0, headerSize + header[0]);
    return Taken::message;
}

} // namespace SwayIpcMessage

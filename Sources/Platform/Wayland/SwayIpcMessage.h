#pragma once

#include <QByteArray>
#include <QtGlobal>

// The framing of sway's IPC socket, which is i3's too: "i3-ipc", the payload's length and the message's type
// as two 32-bit numbers in the host's byte order, then the payload (JSON). Events carry the type's high bit.
namespace SwayIpcMessage {

constexpr quint32 subscribe = 2;
constexpr quint32 getTree = 4;
constexpr quint32 getConfig = 9;
constexpr quint32 workspaceEvent = 0x80000000;
constexpr quint32 windowEvent = 0x80000003;
constexpr quint32 bindingEvent = 0x80000005;
constexpr quint32 barStateUpdateEvent = 0x80000014;

// The longest payload taken: a window tree of hundreds of windows is a few hundred KiB, an event far less.
// A length beyond it is no message sway sends, and is not waited for.
constexpr qsizetype maximumPayload = 16 * 1024 * 1024;

struct Message {
    quint32 type = 0;
    QByteArray payload;
};

QByteArray request(quint32 type, const QByteArray& payload = {});

enum class Taken { message, incomplete, corrupt, tooLarge };
// Takes the first whole message off the front of `buffer` into `message`. What the socket sent that is no
// message at all (`corrupt`), or a length beyond maximumPayload (`tooLarge`), leaves nothing further to read
// on that socket.
Taken take(QByteArray& buffer, Message& message);

} // namespace SwayIpcMessage

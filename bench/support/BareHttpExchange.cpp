#include "BareHttpExchange.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

BareHttpExchange::BareHttpExchange(const QUrl& server)
    : m_server(server)
{
}

BareHttpExchange::~BareHttpExchange()
{
    closeConnection();
}

bool BareHttpExchange::connectIfNeeded()
{
    if (m_socket >= 0) {
        return true;
    }
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(m_server.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;
    if (m_socket < 0 || ::setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0 ||
        ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closeConnection();
        return false;
    }
    return true;
}

void BareHttpExchange::closeConnection()
{
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

std::optional<QByteArray> BareHttpExchange::post(const QByteArray& path, const QByteArray& contentType,
                                                 const QByteArray& body)
{
    if (!connectIfNeeded()) {
        return std::nullopt;
    }
    const QByteArray request = "POST " + path +
                               " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_server.port()) +
                               "\r\nContent-Type: " + contentType +
                               "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t written =
            ::send(m_socket, request.constData() + sent, size_t(request.size() - sent), 0);
        if (written <= 0) {
            closeConnection();
            return std::nullopt;
        }
        sent += written;
    }
    QByteArray answer;
    char buffer[16384];
    qsizetype headEnd = -1;
    qint64 length = -1;
    while (headEnd < 0 || answer.size() < headEnd + 4 + length) {
        const ssize_t read = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (read <= 0) {
            closeConnection();
            return std::nullopt;
        }
        answer.append(buffer, read);
        if (headEnd < 0 && (headEnd = answer.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = answer.left(headEnd).toLower();
            const qsizetype at = head.indexOf("content-length:");
            length = at < 0 ? 0 : head.mid(at + 15).split('\r').value(0).trimmed().toLongLong();
        }
    }
    return answer.mid(headEnd + 4, length);
}

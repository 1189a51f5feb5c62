#include "LeanHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// One kept-alive connection: the header bytes of the request being read, then how much body is left.
struct Connection {
    int fd = -1;
    std::string header; // capacity kept across requests
    long long bodyLeft = 0;
    bool readingBody = false;
};

long long contentLength(std::string_view header)
{
    constexpr std::string_view name = "content-length:";
    for (size_t start = 0; start < header.size();) {
        const size_t end = std::min(header.find("\r\n", start), header.size());
        const std::string_view line = header.substr(start, end - start);
        if (line.size() > name.size() &&
            std::equal(name.begin(), name.end(), line.begin(),
                       [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b + 32) : b); })) {
            return std::atoll(std::string(line.substr(name.size())).c_str());
        }
        start = end + 2;
    }
    return 0;
}

class Sink {
public:
    Sink(int listener, const QByteArray& body)
        : m_listener(listener)
        , m_response("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                     std::to_string(body.size()) + "\r\n\r\n" + body.toStdString())
        , m_scratch(256 * 1024)
    {
    }

    [[noreturn]] void run()
    {
        std::vector<pollfd> watched;
        for (;;) {
            watched.assign(1, pollfd{m_listener, POLLIN, 0});
            for (const Connection& connection : m_connections) {
                watched.push_back(pollfd{connection.fd, POLLIN, 0});
            }
            if (poll(watched.data(), watched.size(), -1) < 0) {
                continue;
            }
            for (size_t index = watched.size() - 1; index > 0; --index) {
                if (watched[index].revents != 0 && !serve(m_connections[index - 1])) {
                    close(m_connections[index - 1].fd);
                    m_connections.erase(m_connections.begin() + long(index - 1));
                }
            }
            if (watched[0].revents & POLLIN) {
                const int fd = accept(m_listener, nullptr, nullptr);
                if (fd >= 0) {
                    const int on = 1;
                    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    m_connections.push_back(Connection{fd, {}, 0, false});
                    m_connections.back().header.reserve(16 * 1024);
                }
            }
        }
    }

private:
    // Reads what has arrived; false when the peer closed the connection.
    bool serve(Connection& connection)
    {
        const ssize_t count = read(connection.fd, m_scratch.data(), m_scratch.size());
        if (count <= 0) {
            return false;
        }
        // Acknowledge at once: a delayed acknowledgement holds back the client's last segment for 40 ms
        // whenever its small tail waits behind Nagle's algorithm, which would swamp every figure.
        const int on = 1;
        setsockopt(connection.fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        std::string_view bytes(m_scratch.data(), size_t(count));
        while (!bytes.empty()) {
            if (connection.readingBody) {
                const auto taken = size_t(std::min<long long>(connection.bodyLeft, (long long)bytes.size()));
                connection.bodyLeft -= (long long)taken;
                bytes.remove_prefix(taken);
            } else {
                const size_t before = connection.header.size();
                connection.header.append(bytes);
                const size_t end = connection.header.find(kHeaderEnd, before < 3 ? 0 : before - 3);
                if (end == std::string::npos) {
                    return true;
                }
                const size_t headerSize = end + kHeaderEnd.size();
                bytes.remove_prefix(headerSize - before);
                connection.bodyLeft = contentLength(std::string_view(connection.header).substr(0, end));
                connection.readingBody = true;
                connection.header.clear();
            }
            if (connection.readingBody && connection.bodyLeft == 0) {
                connection.readingBody = false;
                if (write(connection.fd, m_response.data(), m_response.size()) !=
                    ssize_t(m_response.size())) {
                    return false;
                }
            }
        }
        return true;
    }

    int m_listener;
    std::string m_response;
    std::vector<char> m_scratch;
    std::vector<Connection> m_connections;
};

int listenOnLoopback(quint16& port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("lean HTTP server");
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}
} // namespace

LeanHttpServer::LeanHttpServer(const QByteArray& responseBody)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        std::perror("lean HTTP server");
        return;
    }
    m_child = fork();
    if (m_child == 0) {
        // The sink goes with the benchmark, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(pipeEnds[0]);
        quint16 port = 0;
        const int listener = listenOnLoopback(port);
        const bool told = write(pipeEnds[1], &port, sizeof port) == sizeof port;
        close(pipeEnds[1]);
        if (listener < 0 || !told) {
            _exit(1);
        }
        Sink(listener, responseBody).run();
    }
    close(pipeEnds[1]);
    if (m_child < 0 || read(pipeEnds[0], &m_port, sizeof m_port) != sizeof m_port) {
        m_port = 0;
    }
    close(pipeEnds[0]);
}

LeanHttpServer::~LeanHttpServer()
{
    if (m_child > 0) {
        kill(m_child, SIGTERM);
        waitpid(m_child, nullptr, 0);
    }
}

QUrl LeanHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

#include "Network/CurlTransfer.h"

#include "AnswerTooLargeError.h"
#include "Network/CurlFunctions.h"
#include "Network/CurlMulti.h"
#include "Network/HttpSession.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

static_assert(CURL_ERROR_SIZE <= 256, "CurlTransfer's error text holds CURL_ERROR_SIZE bytes");

struct CurlTransferCallbacks {
    static size_t header(char* data, size_t size, size_t count, void* transfer)
    {
        return static_cast<CurlTransfer*>(transfer)->receiveHeader(data, size * count);
    }
    static size_t body(char* data, size_t size, size_t count, void* transfer)
    {
        return static_cast<CurlTransfer*>(transfer)->receiveBody(data, size * count);
    }
    static int progress(void* transfer, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
    {
        static_cast<CurlTransfer*>(transfer)->noteProgress(qint64(received) + qint64(sent));
        return 0;
    }
    static int beforeRequest(void* transfer, char* peerAddress, char* localAddress, int peerPort,
                             int localPort)
    {
        return static_cast<CurlTransfer*>(transfer)->beforeRequest(peerAddress, localAddress, peerPort,
                                                                   localPort)
                   ? CURL_PREREQFUNC_OK
                   : CURL_PREREQFUNC_ABORT;
    }
};

namespace {
// Headers that describe the connection or the body's framing are libcurl's to write, for HTTP/1.1 and
// HTTP/2 alike.
bool isOwnHeader(const QByteArray& name)
{
    for (const char* own : {"Host", "Content-Length", "Connection", "Transfer-Encoding", "Expect"}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

bool hasHeader(const HttpHeaders& headers, const char* wanted)
{
    return std::any_of(headers.cbegin(), headers.cend(), [wanted](const auto& header) {
        return header.first.compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

curl_slist* headerList(const HttpRequest& request, bool withBody)
{
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) {
        if (!isOwnHeader(name)) {
            // "Name;" is how libcurl sends a header with an empty value ("Name:" would remove it). libcurl
            // copies the line: it is put together on the stack.
            QVarLengthArray<char, 512> line;
            line.append(name.constData(), name.size());
            if (value.isEmpty()) {
                line.append(';');
            } else {
                line.append(": ", 2);
                line.append(value.constData(), value.size());
            }
            line.append('\0');
            list = curlFunctions().slistAppend(list, line.constData());
        }
    }
    // A large body follows its head at once: no waiting for a "100 Continue" that many servers never send.
    list = curlFunctions().slistAppend(list, "Expect:");
    if (withBody && !hasHeader(request.headers, "Content-Type")) {
        // libcurl would announce a form; the body goes as the caller gave it.
        list = curlFunctions().slistAppend(list, "Content-Type:");
    }
    return list;
}

// A host that is this machine: it is never reached through a proxy.
bool isLoopback(const QString& host)
{
    QHostAddress address;
    if (address.setAddress(host)) {
        return address.isLoopback();
    }
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive);
}

// What a transfer needs of its URL: the bytes libcurl reads, whether the host is this machine, and whether
// the connection carries TLS.
struct UrlFacts {
    QUrl url;
    QByteArray encoded;
    bool loopback = false;
    bool overTls = false;
};

// The facts of `url`, worked out again only when it is not the URL of the request before: a dictation's
// uploads, like most of a session's requests, go to one URL over and over. Main thread only, like the
// transfers.
const UrlFacts& factsOf(const QUrl& url)
{
    static UrlFacts last;
    if (last.encoded.isEmpty() || last.url != url) {
        last.url = url;
        last.encoded = url.toEncoded();
        last.loopback = isLoopback(url.host());
        last.overTls = url.scheme() == QLatin1String("https");
    }
    return last;
}

// The status code of a status line ("HTTP/1.1 200 OK"): its second word, 0 when there is none.
int statusOf(QByteArrayView line)
{
    const qsizetype start = line.indexOf(' ') + 1;
    if (start == 0) {
        return 0;
    }
    const qsizetype end = line.indexOf(' ', start);
    return line.sliced(start, (end < 0 ? line.size() : end) - start).toInt();
}

// The segments carrying data that the kernel has received on a TCP connection so far; none when it cannot
// say. Its count of bytes received would not do: it counts the FIN of a clean close as a byte.
std::optional<quint32> dataSegmentsReceived(int socket)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (socket < 0 || getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_data_segs_in) + sizeof info.tcpi_data_segs_in) {
        return std::nullopt;
    }
    return info.tcpi_data_segs_in;
}

TransportError transportErrorFor(CURLcode result, long osError, const char* errorText)
{
    using Kind = TransportError::Kind;
    // libcurl's own wording of the failure: it names the certificate problem or the proxy, never a header.
    const QString detail =
        QString::fromUtf8(*errorText != '\0' ? errorText : curlFunctions().easyStrerror(result)).trimmed();
    switch (result) {
    case CURLE_RECV_ERROR:
        // libcurl reports a chunk it cannot read like a connection that broke; only its words tell them
        // apart.
        return TransportError(QByteArrayView(errorText).contains("chunked-encoding")
                                  ? Kind::badServerResponse
                                  : Kind::networkConnectionLost);
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    // The request's scheme was checked before it went out: what libcurl does not support here is the answer's
    // protocol (no HTTP status line at all).
    case CURLE_UNSUPPORTED_PROTOCOL:
    // libcurl's own limit on the length of a header line ends the transfer with this code.
    case CURLE_OUT_OF_MEMORY:
        return TransportError(Kind::badServerResponse);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return TransportError(Kind::cannotFindHost);
    case CURLE_COULDNT_CONNECT:
        return TransportError(osError == ENETUNREACH || osError == ENETDOWN ? Kind::notConnectedToInternet
                                                                            : Kind::cannotConnectToHost);
    case CURLE_OPERATION_TIMEDOUT:
        return TransportError(Kind::timedOut);
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2_STREAM:
        return TransportError(Kind::networkConnectionLost);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
        return TransportError(Kind::secureConnectionFailed, detail);
    case CURLE_URL_MALFORMAT:
        return TransportError(Kind::unsupportedURL);
    case CURLE_TOO_MANY_REDIRECTS:
        return TransportError(Kind::tooManyRedirects);
    default:
        return TransportError(Kind::other, detail);
    }
}
} // namespace

CurlTransfer::CurlTransfer(const HttpRequest& request, HttpSession& session)
    : m_request(request)
    , m_session(&session)
    , m_profile(profileOf(request))
    , m_overTls(factsOf(request.url).overTls)
{
    const CurlHandlePool::Taken taken = session.handles().take(m_profile);
    if (!taken.handle) {
        throw TransportError(TransportError::Kind::other, QStringLiteral("out of memory"));
    }
    m_handle = taken.handle;
    if (!taken.configured) {
        setProfileOptions(session.share());
    }
    setRequestOptions();
}

CurlHandlePool::Profile CurlTransfer::profileOf(const HttpRequest& request)
{
    CurlHandlePool::Profile profile;
    profile.namesAgent = !hasHeader(request.headers, "User-Agent");
    profile.direct = factsOf(request.url).loopback;
    profile.method = request.method;
    profile.withBody = !((request.method == "GET" || request.method == "HEAD") && request.body.isEmpty());
#ifdef LUMO_TEST_HOOKS
    profile.authority = qgetenv("LUMO_TLS_CA_FILE");
#endif
    return profile;
}

void CurlTransfer::setProfileOptions(void* share)
{
    const CurlFunctions& curl = curlFunctions();
    CURL* handle = m_handle;
    curl.easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl.easySetopt(handle, CURLOPT_TCP_NODELAY, 1L);
    curl.easySetopt(handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_2TLS));
    curl.easySetopt(handle, CURLOPT_SHARE, share);
    // The session's cookies live in its share, in memory only.
    curl.easySetopt(handle, CURLOPT_COOKIEFILE, "");
    curl.easySetopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl.easySetopt(handle, CURLOPT_HEADERFUNCTION, &CurlTransferCallbacks::header);
    curl.easySetopt(handle, CURLOPT_WRITEFUNCTION, &CurlTransferCallbacks::body);
    curl.easySetopt(handle, CURLOPT_XFERINFOFUNCTION, &CurlTransferCallbacks::progress);
    curl.easySetopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl.easySetopt(handle, CURLOPT_PREREQFUNCTION, &CurlTransferCallbacks::beforeRequest);
    if (m_profile.namesAgent) {
        // Some front ends turn away requests without one.
        curl.easySetopt(handle, CURLOPT_USERAGENT, "Mozilla/5.0");
    }
    if (m_profile.direct) {
        // A server on this machine (a local model, a custom endpoint) is reached directly, whatever the
        // environment's proxy and no_proxy say: its requests and their keys never pass through the proxy.
        curl.easySetopt(handle, CURLOPT_PROXY, "");
    }
    if (!m_profile.withBody) {
        curl.easySetopt(handle, m_profile.method == "HEAD" ? CURLOPT_NOBODY : CURLOPT_HTTPGET, 1L);
    } else if (m_profile.method != "POST") {
        curl.easySetopt(handle, CURLOPT_CUSTOMREQUEST, m_profile.method.constData());
    }
    if (!m_profile.authority.isEmpty()) {
        // A test's loopback TLS server has a certificate from an authority the test made: that authority
        // alone is trusted then, never the system's.
        curl.easySetopt(handle, CURLOPT_CAINFO, m_profile.authority.constData());
        curl.easySetopt(handle, CURLOPT_CAPATH, nullptr);
    }
}

void CurlTransfer::setRequestOptions()
{
    const CurlFunctions& curl = curlFunctions();
    CURL* handle = m_handle;
    const HttpRequest& request = m_request;
    m_headers = headerList(request, m_profile.withBody);
    curl.easySetopt(handle, CURLOPT_PRIVATE, this);
    curl.easySetopt(handle, CURLOPT_ERRORBUFFER, m_errorText.data());
    curl.easySetopt(handle, CURLOPT_URL, factsOf(request.url).encoded.constData());
    curl.easySetopt(handle, CURLOPT_HTTPHEADER, static_cast<curl_slist*>(m_headers));
    curl.easySetopt(handle, CURLOPT_HEADERDATA, this);
    curl.easySetopt(handle, CURLOPT_WRITEDATA, this);
    curl.easySetopt(handle, CURLOPT_XFERINFODATA, this);
    curl.easySetopt(handle, CURLOPT_PREREQDATA, this);
    if (m_profile.withBody) {
        // Read where it lies: m_request holds the bytes until the transfer is gone. A recording goes out in a
        // few large writes rather than libcurl's default 64 KiB pieces, each of which costs a turn of the
        // event loop.
        curl.easySetopt(handle, CURLOPT_UPLOAD_BUFFERSIZE,
                        long(std::clamp<qsizetype>(request.body.size(), 64 * 1024, 512 * 1024)));
        curl.easySetopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl.easySetopt(handle, CURLOPT_POSTFIELDS, request.body.constData());
    }
}

CurlTransfer::~CurlTransfer()
{
    const CurlFunctions& curl = curlFunctions();
    leaveMulti();
    if (m_session) {
        // A kept handle holds nothing that libcurl would read or write in this transfer's memory: the next
        // request sets its own.
        curl.easySetopt(m_handle, CURLOPT_ERRORBUFFER, nullptr);
        curl.easySetopt(m_handle, CURLOPT_HTTPHEADER, nullptr);
        if (m_profile.withBody) {
            curl.easySetopt(m_handle, CURLOPT_POSTFIELDS, nullptr);
        }
        m_session->handles().giveBack(m_handle, m_profile);
    } else {
        curl.easyCleanup(m_handle);
    }
    curl.slistFreeAll(static_cast<curl_slist*>(m_headers));
}

bool CurlTransfer::isRunning() const
{
    return m_multi != nullptr;
}

void CurlTransfer::started(CurlMulti& multi)
{
    m_multi = &multi;
    m_sinceActivity.start();
}

std::chrono::milliseconds CurlTransfer::idleTimeLeft() const
{
    return m_request.timeout - std::chrono::milliseconds(m_sinceActivity.elapsed());
}

void CurlTransfer::stop()
{
    leaveMulti();
    endLater();
}

void CurlTransfer::leaveMulti()
{
    if (!m_multi) {
        return;
    }
    // libcurl closes the connection of a transfer taken out unfinished. An orderly close would first send
    // whatever the socket still holds, megabytes of an upload; a reset drops it. A connection that carries
    // other requests too (HTTP/2) stays open for them, and is reset when it closes.
    if (m_socket >= 0) {
        const linger immediately{1, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
    }
    m_multi->remove(*this);
}

void CurlTransfer::ended(int result)
{
    m_multi = nullptr;
    m_result = result;
    m_ended = true;
}

void CurlTransfer::abandoned()
{
    m_multi = nullptr;
    // The share goes with the session; this handle must not point at it any more.
    curlFunctions().easySetopt(m_handle, CURLOPT_SHARE, nullptr);
    endLater();
}

void CurlTransfer::endLater()
{
    if (std::exchange(m_ended, true)) {
        return;
    }
    if (const std::coroutine_handle<> caller = takeCaller()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [caller] { caller.resume(); }, Qt::QueuedConnection);
    }
}

void CurlTransfer::connectionClosing(int socket)
{
    if (socket != m_socket) {
        return;
    }
    // Inside TLS the kernel sees TLS's own records as data too: the close_notify that comes before a clean
    // close, HTTP/2's GOAWAY. There only what libcurl handed over tells.
    const bool nothingCame =
        m_overTls || (m_segmentsBefore && dataSegmentsReceived(socket) == m_segmentsBefore);
    m_closedUnanswered = !m_answerBegan && nothingCame;
    m_socket = -1;
}

bool CurlTransfer::beforeRequest(const char* peerAddress, const char* localAddress, int peerPort,
                                 int localPort)
{
    if (++m_attempts > 1 && !(m_attempts == 2 && m_closedUnanswered)) {
        m_resendRefused = true;
        return false;
    }
    m_closedUnanswered = false;
    m_answerBegan = false;
    m_socket = m_multi ? m_multi->socketBetween(localAddress, localPort, peerAddress, peerPort) : -1;
    m_segmentsBefore = dataSegmentsReceived(m_socket);
    return true;
}

HttpResponse CurlTransfer::takeResponse()
{
    if (m_tooLarge) {
        throw AnswerTooLargeError(AnswerTooLargeError::Kind::httpBody, m_request.maximumBodyBytes);
    }
    if (m_malformed) {
        throw TransportError(TransportError::Kind::badServerResponse);
    }
    if (m_resendRefused) {
        throw TransportError(TransportError::Kind::networkConnectionLost);
    }
    if (!m_result) {
        throw TransportError(TransportError::Kind::other, QStringLiteral("the network layer has shut down"));
    }
    const auto result = CURLcode(*m_result);
    if (result != CURLE_OK) {
        long osError = 0;
        curlFunctions().easyGetinfo(m_handle, CURLINFO_OS_ERRNO, &osError);
        throw transportErrorFor(result, osError, m_errorText.data());
    }
    if (m_response.status == 0) {
        throw TransportError(TransportError::Kind::other, QStringLiteral("the answer had no HTTP status"));
    }
    return std::move(m_response);
}

size_t CurlTransfer::receiveHeader(const char* data, size_t size)
{
    m_answerBegan = true;
    m_headerBytes += qint64(size);
    if (m_headerBytes > maximumHeaderBytes) {
        m_malformed = true;
        return 0; // libcurl ends the transfer at this line
    }
    const QByteArrayView line = QByteArrayView(data, qsizetype(size)).trimmed();
    if (line.startsWith("HTTP/")) {
        // Each response starts afresh: an interim one (1xx) is followed by the one that answers.
        m_response.headers.clear();
        m_response.status = statusOf(line);
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        m_response.headers.append(
            {line.first(colon).trimmed().toByteArray(), line.sliced(colon + 1).trimmed().toByteArray()});
    }
    m_sinceActivity.start();
    return size;
}

size_t CurlTransfer::receiveBody(const char* data, size_t size)
{
    const auto count = qsizetype(size);
    m_answerBegan = true;
    m_sinceActivity.start();
    if (m_request.receiveBody) {
        m_request.receiveBody(m_response.status, QByteArrayView(data, count));
        return size;
    }
    if (m_response.body.size() + count > m_request.maximumBodyBytes) {
        m_tooLarge = true;
        return 0; // libcurl ends the transfer at this piece
    }
    m_response.body.append(data, count);
    return size;
}

void CurlTransfer::noteProgress(qint64 moved)
{
    if (moved != m_moved) {
        m_moved = moved;
        m_sinceActivity.start();
    }
}

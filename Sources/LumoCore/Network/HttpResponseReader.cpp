#include "Network/HttpResponseReader.h"

namespace {
// A status line and headers longer than this are no answer of a provider.
constexpr qsizetype maximumHeadBytes = 64 * 1024;
constexpr QByteArrayView lineEnd = "\r\n";
constexpr QByteArrayView headEnd = "\r\n\r\n";
} // namespace

HttpResponseReader::HttpResponseReader(bool toHeadRequest)
    : m_toHeadRequest(toHeadRequest)
{
}

QByteArray HttpResponseReader::append(const QByteArray& bytes)
{
    QByteArray body;
    if (m_state == State::failed) {
        return body;
    }
    m_pending.append(bytes);
    while (m_state == State::head) {
        if (!readHead()) {
            return body;
        }
    }
    if (m_state == State::body) {
        readBody(body);
    }
    if (m_state == State::done && !m_pending.isEmpty()) {
        fail(QStringLiteral("the server sent more than one response"));
    }
    return body;
}

void HttpResponseReader::endOfConnection()
{
    if (m_state == State::body && m_untilClose) {
        m_state = State::done;
    } else if (m_state == State::head || m_state == State::body) {
        fail(QStringLiteral("the connection ended before the response did"));
    }
}

bool HttpResponseReader::readHead()
{
    const qsizetype end = m_pending.indexOf(headEnd);
    if (end < 0) {
        if (m_pending.size() > maximumHeadBytes) {
            fail(QStringLiteral("the response headers are too long"));
        }
        return false;
    }
    const QByteArray head = m_pending.left(end);
    m_pending.remove(0, end + headEnd.size());
    if (!readStatusAndHeaders(head)) {
        return false;
    }
    // An interim answer (100 Continue, 102 Processing, 103 Early Hints) is followed by the real one; any
    // other status is the answer, as Qt's own layer takes it.
    if (m_status == 100 || m_status == 102 || m_status == 103) {
        m_status = 0;
        m_headers.clear();
        return true;
    }
    QList<QByteArray> lengths;
    for (const auto& [name, value] : std::as_const(m_headers)) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
            lengths.append(value.trimmed());
        }
    }
    if (m_toHeadRequest || m_status < 200 || m_status == 204 || m_status == 304) {
        m_state = State::done;
        return true;
    }
    if (hasToken("Transfer-Encoding", "chunked")) {
        m_chunked = true;
    } else if (!lengths.isEmpty()) {
        bool ok = lengths.count(lengths.constFirst()) == lengths.size();
        m_contentLength = ok ? lengths.constFirst().toLongLong(&ok) : -1;
        if (!ok || m_contentLength < 0) {
            fail(QStringLiteral("the response has an invalid Content-Length"));
            return false;
        }
        m_bodyLeft = m_contentLength;
    } else {
        m_untilClose = true;
    }
    m_state = !m_chunked && !m_untilClose && m_bodyLeft == 0 ? State::done : State::body;
    return true;
}

bool HttpResponseReader::readStatusAndHeaders(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = statusLine.split(' ');
    bool ok = false;
    const int status = parts.value(1).toInt(&ok);
    if (!statusLine.startsWith("HTTP/1.") || parts.size() < 2 || !ok || status < 100 || status > 999) {
        fail(QStringLiteral("the server's answer is not HTTP"));
        return false;
    }
    m_version = parts.value(0);
    m_status = status;
    m_reason = statusLine.mid(parts.value(0).size() + parts.value(1).size() + 2);
    m_headers.clear();
    for (qsizetype index = 1; index < lines.size(); ++index) {
        QByteArray line = lines.at(index);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        if (line.isEmpty()) {
            continue;
        }
        if ((line.startsWith(' ') || line.startsWith('\t')) && !m_headers.isEmpty()) {
            // An old-style continuation line belongs to the header before it.
            m_headers.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            fail(QStringLiteral("the response has a malformed header"));
            return false;
        }
        m_headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

void HttpResponseReader::readBody(QByteArray& body)
{
    if (m_untilClose) {
        body.append(m_pending);
        m_pending.clear();
        return;
    }
    if (m_chunked) {
        while (readChunked(body)) {
        }
        return;
    }
    const qsizetype take = qsizetype(std::min<qint64>(m_bodyLeft, m_pending.size()));
    body.append(m_pending.constData(), take);
    m_pending.remove(0, take);
    m_bodyLeft -= take;
    if (m_bodyLeft == 0) {
        m_state = State::done;
    }
}

// Reads one step of chunked coding (a size line, chunk data with its line end, or a trailer line); false
// when it needs more bytes or the body is done.
bool HttpResponseReader::readChunked(QByteArray& body)
{
    if (m_chunkLeft > 0) {
        const qsizetype take = qsizetype(std::min<qint64>(m_chunkLeft, m_pending.size()));
        body.append(m_pending.constData(), take);
        m_pending.remove(0, take);
        m_chunkLeft -= take;
        if (m_chunkLeft > 0) {
            return false;
        }
        // The chunk's own line end is read with the next size line.
        m_chunkLeft = -1;
    }
    const qsizetype end = m_pending.indexOf(lineEnd);
    if (end < 0) {
        if (m_pending.size() > maximumHeadBytes) {
            fail(QStringLiteral("the response has a malformed chunk"));
        }
        return false;
    }
    const QByteArray line = m_pending.left(end);
    m_pending.remove(0, end + lineEnd.size());
    if (m_chunkLeft < 0) {
        m_chunkLeft = 0;
        if (!line.isEmpty()) {
            fail(QStringLiteral("the response has a malformed chunk"));
            return false;
        }
        return true;
    }
    if (m_inTrailer) {
        if (line.isEmpty()) {
            m_state = State::done;
            return false;
        }
        return true;
    }
    bool ok = false;
    const qint64 size = line.split(';').value(0).trimmed().toLongLong(&ok, 16);
    if (!ok || size < 0) {
        fail(QStringLiteral("the response has a malformed chunk"));
        return false;
    }
    if (size == 0) {
        m_inTrailer = true;
    } else {
        m_chunkLeft = size;
    }
    return true;
}

bool HttpResponseReader::hasToken(const QByteArray& header, const QByteArray& token) const
{
    for (const auto& [name, value] : m_headers) {
        if (name.compare(header, Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const QByteArray& part : value.split(',')) {
            if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
    }
    return false;
}

bool HttpResponseReader::keepsConnection() const
{
    if (m_state != State::done || m_untilClose) {
        return false;
    }
    return m_version == "HTTP/1.1" ? !hasToken("Connection", "close") : hasToken("Connection", "keep-alive");
}

void HttpResponseReader::fail(const QString& problem)
{
    m_state = State::failed;
    m_problem = problem;
    m_pending.clear();
}

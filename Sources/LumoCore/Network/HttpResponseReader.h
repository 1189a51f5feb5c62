#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Reads one HTTP/1.1 response from the bytes of a connection as they arrive: the status line and headers
// (interim 100, 102 and 103 answers skipped), then the body framed by Content-Length, by chunked transfer
// coding, or by the end of the connection. Nothing of the body is kept: each call hands over the body bytes
// it decoded.
class HttpResponseReader {
public:
    enum class State { head, body, done, failed };

    // A response to HEAD has no body whatever its headers say.
    explicit HttpResponseReader(bool toHeadRequest = false);

    // Takes the next bytes of the connection; returns the body bytes they held. Bytes after the end of the
    // response are an error (the server must not send a second answer).
    QByteArray append(const QByteArray& bytes);
    // The connection has ended: a body that runs to the end of the connection is complete, anything else
    // that is not done is cut short.
    void endOfConnection();

    State state() const { return m_state; }
    bool headComplete() const { return m_state != State::head && m_status != 0; }
    // Why the response could not be read (state failed).
    const QString& problem() const { return m_problem; }

    int status() const { return m_status; }
    const QByteArray& reasonPhrase() const { return m_reason; }
    const QList<QPair<QByteArray, QByteArray>>& headers() const { return m_headers; }
    // The body's announced length, or -1 when it is chunked or runs to the end of the connection.
    qint64 contentLength() const { return m_contentLength; }
    // Whether the connection may carry another request once this response is done.
    bool keepsConnection() const;

private:
    bool readHead();
    bool readStatusAndHeaders(const QByteArray& head);
    void readBody(QByteArray& body);
    bool readChunked(QByteArray& body);
    bool hasToken(const QByteArray& header, const QByteArray& token) const;
    void fail(const QString& problem);

    bool m_toHeadRequest;
    State m_state = State::head;
    QString m_problem;
    QByteArray m_pending;
    int m_status = 0;
    QByteArray m_version;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    qint64 m_contentLength = -1;
    bool m_chunked = false;
    bool m_untilClose = false;
    qint64 m_bodyLeft = 0;
    // Chunked coding: the bytes left in the current chunk, and whether the trailer section is being read.
    qint64 m_chunkLeft = 0;
    bool m_inTrailer = false;
};

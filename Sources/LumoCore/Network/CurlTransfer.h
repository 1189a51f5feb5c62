#pragma once

#include "Foundation/Completion.h"
#include "Network/HttpClient.h"

#include <QHostAddress>

#include <array>
#include <functional>
#include <optional>

class CurlMulti;

// One HTTP exchange on a libcurl easy handle, without redirects: the request as HttpRequest gives it, and the
// response's status, headers and body taken as they arrive. The body is counted there, so one that grows past
// the request's limit ends the transfer at that byte, and so are the headers (maximumHeaderBytes). The
// request body is handed to libcurl where it lies, never copied, and kept until the transfer is destroyed.
//
// libcurl sends a request again by itself when its kept connection failed before an answer it could read;
// but it cannot see an answer that broke off inside its status line. So each attempt notes what its
// connection had received before the request went out, and a resend is allowed once, and only when that
// connection then closed with nothing more received: not a byte of an answer came.
//
// A CurlMulti runs it; done() settles when it ended, however it ended. Main thread only.
class CurlTransfer {
public:
    // `share` is the session's libcurl share handle (cookies, TLS sessions, name look-ups).
    CurlTransfer(const HttpRequest& request, void* share);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Called whenever bytes move either way (request sent, answer received): the idle limit starts again.
    std::function<void()> onActivity;

    // The most of an answer's headers that is read, interim answers included: far more than any provider
    // sends, far less than would grow memory.
    static constexpr qint64 maximumHeaderBytes = 64 * 1024;

    bool isRunning() const;
    const Completion<bool>& done() const { return m_done; }
    // Ends a running transfer now and resets its connection: what the socket still held of the request (an
    // upload's audio) is dropped, not sent after the caller gave up on it. done() settles.
    void stop();

    // The response once done() settled. Throws TransportError when no complete response came, and
    // AnswerTooLargeError when the body went past its limit.
    HttpResponse takeResponse();

private:
    friend class CurlMulti;
    friend struct CurlTransferCallbacks;

    void* handle() const { return m_handle; }
    void started(CurlMulti& multi) { m_multi = &multi; }
    // From the multi: libcurl ended the transfer with `result` (a CURLcode).
    void ended(int result);
    // From the multi: it is going away with the transfer unfinished.
    void abandoned();
    // From the multi: the connection on `socket` is being closed.
    void connectionClosing(int socket);
    // Takes a running transfer out of its multi, resetting its connection.
    void leaveMulti();

    // libcurl is about to send the request (again) on the connection whose local end is `local`; false
    // refuses a resend.
    bool beforeRequest(const QHostAddress& local, int localPort);
    size_t receiveHeader(const char* data, size_t size);
    size_t receiveBody(const char* data, size_t size);
    void noteProgress(qint64 moved);

    HttpRequest m_request;
    void* m_handle = nullptr;
    void* m_headers = nullptr;
    CurlMulti* m_multi = nullptr; // while running; the multi tells the transfer when it goes
    Completion<bool> m_done;
    HttpResponse m_response;
    qint64 m_moved = 0;
    bool m_tooLarge = false;
    qint64 m_headerBytes = 0;
    bool m_malformed = false;
    // The requests sent so far, the socket of the last one and what that connection had received before it.
    int m_attempts = 0;
    int m_socket = -1;
    std::optional<quint64> m_receivedBefore;
    // The last attempt's connection closed without a byte received after its request.
    bool m_closedUnanswered = false;
    bool m_resendRefused = false;
    std::optional<int> m_result;
    std::array<char, 256> m_errorText{};
};

#pragma once

#include "Network/CurlHandlePool.h"
#include "Network/HttpClient.h"

#include <QElapsedTimer>
#include <QPointer>

#include <array>
#include <chrono>
#include <coroutine>
#include <functional>
#include <optional>

class CurlMulti;

// One HTTP exchange on a libcurl easy handle, without redirects: the request as HttpRequest gives it, and the
// response's status, headers and body taken as they arrive. The body is counted there, so one that grows past
// the request's limit ends the transfer at that byte, and so are the headers (maximumHeaderBytes). The
// request body is handed to libcurl where it lies, never copied, and kept until the transfer is destroyed.
// The easy handle comes from the session's pool (see CurlHandlePool) and goes back to it when the transfer is
// destroyed.
//
// libcurl sends a request again by itself when its kept connection failed before an answer it could read;
// but it cannot see an answer that broke off inside its status line. So a resend is allowed once, and only
// when the connection of the attempt before closed without a byte of an answer: libcurl handed over nothing
// of it (no header line, an interim answer's neither, no piece of body), and, on a connection without TLS,
// the kernel received no segment with data after the request went out, which would be bytes that libcurl
// keeps back, as a status line cut short; the FIN of a clean close carries none. Inside TLS the kernel's
// counts cannot tell an answer from TLS's own records, so there only what libcurl handed over decides.
//
// A CurlMulti runs it; `co_await transfer.ended()` goes on when it ended, however it ended. Main thread only.
class CurlTransfer {
public:
    // Throws TransportError when the session has no handle to give (libcurl is missing or out of memory).
    CurlTransfer(const HttpRequest& request, HttpSession& session);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // Called when the request's timeout passed without a byte moving either way (connecting, sending, the
    // first byte of the answer, each later piece), from the multi's timer: never inside libcurl.
    std::function<void()> onIdle;

    // The most of an answer's headers that is read, interim answers included: far more than any provider
    // sends, far less than would grow memory.
    static constexpr qint64 maximumHeaderBytes = 64 * 1024;

    bool isRunning() const;
    // Ends a running transfer now and resets its connection: what the socket still held of the request (an
    // upload's audio) is dropped, not sent after the caller gave up on it. The caller goes on at the event
    // loop's next turn, as what stops a transfer is usually an object of the caller's own frame.
    void stop();

    // What `co_await` on ended() waits for: the end of the transfer. A transfer that libcurl ends lets its
    // caller go on at once, from the multi, once libcurl and the multi are done with it.
    class Ending {
    public:
        explicit Ending(CurlTransfer& transfer)
            : m_transfer(transfer)
        {
        }
        bool await_ready() const { return m_transfer.m_ended; }
        void await_suspend(std::coroutine_handle<> caller) { m_transfer.m_caller = caller; }
        void await_resume() const {}

    private:
        CurlTransfer& m_transfer;
    };
    [[nodiscard]] Ending ended() { return Ending(*this); }

    // The response once the transfer ended. Throws TransportError when no complete response came, and
    // AnswerTooLargeError when the body went past its limit.
    HttpResponse takeResponse();

private:
    friend class CurlMulti;
    friend struct CurlTransferCallbacks;

    void* handle() const { return m_handle; }
    // What is left of the request's timeout since bytes last moved; zero or less once it ran out.
    std::chrono::milliseconds idleTimeLeft() const;
    static CurlHandlePool::Profile profileOf(const HttpRequest& request);
    // The options of the request's profile, on a handle reset to libcurl's defaults.
    void setProfileOptions(void* share);
    // The options every request sets anew: its URL, headers and body, and this transfer for the callbacks.
    void setRequestOptions();
    void started(CurlMulti& multi);
    // From the multi: libcurl ended the transfer with `result` (a CURLcode). The multi then takes the caller
    // and lets it go on.
    void ended(int result);
    std::coroutine_handle<> takeCaller() { return std::exchange(m_caller, {}); }
    // From the multi: it is going away with the transfer unfinished.
    void abandoned();
    // The transfer is over; its caller goes on at the event loop's next turn.
    void endLater();
    // From the multi: the connection on `socket` is being closed.
    void connectionClosing(int socket);
    // Takes a running transfer out of its multi, resetting its connection.
    void leaveMulti();

    // libcurl is about to send the request (again) on the connection between these ends; false refuses a
    // resend.
    bool beforeRequest(const char* peerAddress, const char* localAddress, int peerPort, int localPort);
    size_t receiveHeader(const char* data, size_t size);
    size_t receiveBody(const char* data, size_t size);
    void noteProgress(qint64 moved);

    HttpRequest m_request;
    QPointer<HttpSession> m_session; // takes the handle back
    CurlHandlePool::Profile m_profile;
    void* m_handle = nullptr;
    void* m_headers = nullptr;
    CurlMulti* m_multi = nullptr; // while running; the multi tells the transfer when it goes
    QElapsedTimer m_sinceActivity;
    bool m_ended = false;
    std::coroutine_handle<> m_caller;
    HttpResponse m_response;
    qint64 m_moved = 0;
    bool m_tooLarge = false;
    qint64 m_headerBytes = 0;
    bool m_malformed = false;
    bool m_overTls = false;
    // The requests sent so far, the socket of the last one and the segments with data that connection had
    // received before it.
    int m_attempts = 0;
    int m_socket = -1;
    std::optional<quint32> m_segmentsBefore;
    // libcurl handed over part of the last attempt's answer.
    bool m_answerBegan = false;
    // The last attempt's connection closed without a byte of an answer.
    bool m_closedUnanswered = false;
    bool m_resendRefused = false;
    std::optional<int> m_result;
    std::array<char, 256> m_errorText{};
};

#pragma once

#include "Foundation/Completion.h"
#include "Network/HttpClient.h"

#include <array>
#include <functional>
#include <optional>

class CurlMulti;

// One HTTP exchange on a libcurl easy handle, without redirects: the request as HttpRequest gives it, and the
// response's status, headers and body taken as they arrive. The body is counted there, so one that grows past
// the request's limit ends the transfer at that byte. The request body is handed to libcurl where it lies,
// never copied, and kept until the transfer is destroyed; libcurl sends it again by itself only when a kept
// connection turned out closed before any byte of the answer came (its resend rule for reused connections).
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

    bool isRunning() const;
    const Completion<bool>& done() const { return m_done; }
    // Ends a running transfer now and closes its connection; done() settles.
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
    std::optional<int> m_result;
    std::array<char, 256> m_errorText{};
};

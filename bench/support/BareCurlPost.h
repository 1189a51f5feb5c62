#pragma once

#include <QByteArray>
#include <QUrl>

// The bare baseline on the HTTP library the engines build on: one libcurl easy handle, kept between requests
// with its connection, each POST sent with curl_easy_perform (which blocks) and its answer read into a
// buffer. It sets what Lumo's client sets for a request with a body and that shapes the exchange (the upload
// buffer of the body's size up to 512 KiB, no delay on small writes, no "Expect: 100-continue", the same
// protocols, encodings, user agent and cookie engine), so what a request costs over it is what Lumo's client
// adds: the event loop, the coroutine and the response's parsing.
class BareCurlPost {
public:
    BareCurlPost();
    ~BareCurlPost();
    BareCurlPost(const BareCurlPost&) = delete;
    BareCurlPost& operator=(const BareCurlPost&) = delete;

    // POSTs `body` with the two headers; answers whether a 200 came back.
    bool post(const QUrl& url, const QByteArray& contentType, const QByteArray& authorization,
              const QByteArray& body);
    // The body of the last answer.
    const QByteArray& answer() const { return m_answer; }

private:
    void* m_handle = nullptr;
    QByteArray m_answer;
};
